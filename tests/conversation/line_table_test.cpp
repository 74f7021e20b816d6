// The line table's rules: tracks, cue labels with their three exceptions, title lines and the
// portrait labels handed over by the content.
#include <gtest/gtest.h>

#include <vector>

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

TEST(LineTable, NineteenTitleLinesEachSetTheirOwnLesson) {
    const std::vector<int> expected{1, 27, 28, 60, 61, 82, 83, 115, 116, 138, 139, 169, 170, 190, 191, 214, 215, 251, 252};
    std::vector<int> titleLines;
    for (const auto& r : buildLineTable({})) {
        if (r.title == conversation::kNoTitle) continue;
        titleLines.push_back(r.line);
        EXPECT_EQ(r.title, r.lesson) << r.line;
    }
    EXPECT_EQ(titleLines, expected);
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
