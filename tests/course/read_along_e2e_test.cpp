// Read along on the compiled course: the conversation line lights the word whose span holds the
// position of its narration, through pause, resume, next, previous and a lesson change; the
// switch turns it off and on; a grammar caption changes on its track's segment boundaries.
#include <gtest/gtest.h>

#include "course_driver.h"

namespace {

using course_test::Course;

struct Heard {
    std::string sound;
    int ms = -1;
};

// Where the narration of `track` stands: its sound and the milliseconds into it.
Heard heardOn(Course& c, const std::string& track) {
    engine::Clip& t = c.clip(track);
    for (const auto& sp : t.symbol().sounds)
        if (t.playing() && t.currentFrame() >= sp.frame) {
            const int ms = (t.currentFrame() - sp.frame) * 1000 / 24;
            if (sp.soundRef->source && ms < sp.soundRef->source->frames() * 1000 / engine::kSampleRate) return {sp.sound, ms};
        }
    return {};
}

// The bytes lit in the first text that reads along in `mode`, and what it shows.
std::pair<std::string, std::string> shown(Course& c, engine::ReadAlong::Mode mode) {
    for (const auto& i : c.engine().displayList().items) {
        if (i.kind != engine::DrawItem::Kind::Text || i.placement->text.readAlong.mode != mode) continue;
        const std::string& text = mode == engine::ReadAlong::Mode::Caption ? i.text : i.placement->text.text;
        return {text, text.substr(size_t(i.litFrom), size_t(i.litTo - i.litFrom))};
    }
    return {"", ""};
}
std::string lit(Course& c) { return shown(c, engine::ReadAlong::Mode::Words).second; }

// Ticks `after` ticks, then until the narration on `track` stands in the middle of a word at
// least three frames long, and returns that word.
std::string tickToMidWord(Course& c, const std::string& track, int after = 0) {
    c.tick(after);
    for (int n = 0; n < 600; ++n) {
        c.tick();
        const Heard h = heardOn(c, track);
        if (h.sound.empty()) continue;
        const auto& words = c.engine().library().sounds.at(h.sound).words;
        for (const auto& w : words->sentences.front().words)
            if (w.end - w.start >= 125 && h.ms >= w.start + 42 && h.ms < w.end - 42)
                return words->sentences.front().text.substr(w.from, w.to - w.from);
    }
    ADD_FAILURE() << "no long word heard on " << track;
    return "";
}

// The word lit at a tick in the middle of a word heard on `track` is that word.
void expectLitMidWord(Course& c, const std::string& track, const std::string& what, int after = 0) {
    const std::string heard = tickToMidWord(c, track, after);
    EXPECT_FALSE(heard.empty()) << what;
    EXPECT_EQ(lit(c), heard) << what;
}

TEST(ReadAlong, TheLineLightsTheWordHeardThroughTheTransport) {
    Course c;
    c.open();
    c.chooseLesson(2);
    expectLitMidWord(c, "mysound", "lesson 2, line 28");
    expectLitMidWord(c, "mysound", "a later word of line 28", 12);
    ASSERT_TRUE(c.click("puseb"));
    c.tick();
    EXPECT_EQ(lit(c), "") << "paused, the line looks as without read along";
    ASSERT_TRUE(c.click("playb"));
    expectLitMidWord(c, "mysound", "resumed");
    ASSERT_TRUE(c.click("nextb"));
    EXPECT_EQ(c.frame("txtcon"), 29);
    expectLitMidWord(c, "mysound", "next line");
    ASSERT_TRUE(c.click("prevb"));
    expectLitMidWord(c, "mysound", "previous line again");
    c.chooseLesson(8);
    expectLitMidWord(c, "mysound2", "lesson 8, on the second track");
}

TEST(ReadAlong, TheSwitchTurnsItOffAndOn) {
    Course c;
    c.open();
    c.chooseLesson(3);
    expectLitMidWord(c, "mysound", "lesson 3");
    ASSERT_TRUE(c.click("readalong"));
    EXPECT_FALSE(c.engine().readAlong());
    EXPECT_EQ(c.frame("readalong"), 2) << "the switch shows it off";
    EXPECT_EQ(lit(c), "");
    c.tick(10);
    EXPECT_EQ(lit(c), "");
    ASSERT_TRUE(c.click("readalong"));
    EXPECT_EQ(c.frame("readalong"), 1);
    expectLitMidWord(c, "mysound", "on again");
}

// Topic 2's track `l2` ends segment 1 on its first cue frame and starts segment 2 on the next.
TEST(ReadAlong, TheCaptionChangesOnTheSegmentBoundary) {
    Course c;
    c.open();
    ASSERT_TRUE(c.click("a1"));
    c.tick(380);
    ASSERT_TRUE(c.click("grammar/grammer/movieClip_5/but1/button_5"));
    c.tick(30);
    ASSERT_TRUE(c.click("grammar/grammer/stageg/stageg2/gramar2/startg"));
    const std::string track = "grammar/Gsoundg/l2";
    const int cue = c.clip(track).symbol().frameSet("cue").front();
    c.tickUntil([&] { return c.frame(track) >= cue - 1; }, 2000, "segment 1's end");
    const auto& sounds = c.engine().library().sounds;
    const std::string before = shown(c, engine::ReadAlong::Mode::Caption).first;
    const auto& first = sounds.at("g_l2_1").words->sentences;
    EXPECT_TRUE(before.empty() || before.ends_with(first.back().text)) << before;
    c.tickUntil([&] { return c.frame(track) >= cue + 1 + 24; }, 30, "segment 2");
    const auto& second = sounds.at("g_l2_2").words->sentences.front();
    const auto caption = shown(c, engine::ReadAlong::Mode::Caption);
    EXPECT_EQ(caption.first, second.text) << "segment 2's first sentence, under slide 2";
    EXPECT_EQ(c.frame("grammar/grammer/stageg/stageg2/gramar2"), 3);
}

}  // namespace
