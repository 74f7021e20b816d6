// The line table's rules: tracks, cue labels with their three exceptions, title lines and the
// portrait labels handed over by the content.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "course_facts.h"

#include "conversation/line_table.h"

namespace {

using conversation::buildLineTable;
using conversation::Track;

TEST(LineTable, TracksAndCueLabelsFollowTheRulesWithTheirThreeExceptions) {
    struct Case {
        int line;
        Track track;
        const char* cue;
    };
    const Case cases[] = {
        {1, Track::Mysound, "mm1"},     {2, Track::Mysound, "s2"},       {111, Track::Mysound, "s111"},
        {112, Track::Mysound, "ss112"}, {113, Track::Mysound, "s113"},   {145, Track::Mysound, "s145"},
        {146, Track::Mysound2, "s146"}, {190, Track::Mysound2, "s190"},  {191, Track::Mysound2, "sx191"},
        {192, Track::Mysound2, "s192"}, {232, Track::Mysound2, "s232"},  {233, Track::Mysound3, "s234"},
        {252, Track::Mysound3, "s253"}, {296, Track::Mysound3, "s297"},
    };
    const auto table = buildLineTable({});
    ASSERT_EQ(table.size(), 296u);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        const auto& r = table[size_t(k.line - 1)];
        EXPECT_EQ(r.line, k.line);
        EXPECT_EQ(r.track, k.track);
        EXPECT_EQ(r.cueLabel, k.cue);
    }
}

// The title lines are the content's, each sets its own lesson, and the logic's lessons hold the
// lines the content's lesson files give them.
TEST(LineTable, NineteenTitleLinesEachSetTheirOwnLesson) {
    const std::set<int>& expected = course_facts::titleLines();
    ASSERT_EQ(expected.size(), 19u);
    std::set<int> titleLines;
    for (const auto& r : buildLineTable({})) {
        if (r.title == conversation::kNoTitle) continue;
        titleLines.insert(r.line);
        EXPECT_EQ(r.title, r.lesson) << r.line;
    }
    EXPECT_EQ(titleLines, expected);
    for (const course_facts::Lesson& l : course_facts::lessons()) {
        EXPECT_EQ(conversation::kLessons[size_t(l.number - 1)].firstLine, l.firstLine) << "lesson " << l.number;
        EXPECT_EQ(conversation::kLessons[size_t(l.number - 1)].lastLine, l.lastLine) << "lesson " << l.number;
    }
}

TEST(LineTable, PortraitLabelsComeFromTheContentsPortraitSets) {
    const auto table = buildLineTable({
        {"portrait:l1tom", {1, 3}},
        {"portrait:nophoto", {2, 400}},  // a frame beyond the lines is ignored
        {"cue", {4}},                    // other frame sets are not portraits
    });
    EXPECT_EQ(table[0].portraitLabel, "l1tom");
    EXPECT_EQ(table[1].portraitLabel, "nophoto");
    EXPECT_EQ(table[2].portraitLabel, "l1tom");
    EXPECT_EQ(table[3].portraitLabel, "");
}

}  // namespace
