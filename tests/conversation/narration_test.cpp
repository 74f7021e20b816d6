// Line actions, narration cues and the delay runs that advance the conversation.
#include <gtest/gtest.h>

#include <set>

#include "course_facts.h"
#include "course_fixture.h"

namespace {

using fixture::Course;

// Every one of the 296 lines, entered by Next: its own track from its own cue label, its
// portrait, and the title on title lines only.
TEST(LineAction, EveryLineStartsItsNarrationPortraitAndTitle) {
    Course c;
    c.start();
    c.chooseLesson(1);
    for (int line = 1; line <= 296; ++line) {
        SCOPED_TRACE(line);
        if (line > 1) {
            c.clip("lessontitel").gotoAndStop(15);
            c.click("nextb");
        }
        ASSERT_EQ(c.line(), line);
        EXPECT_FALSE(c.clip("txtcon").playing());
        EXPECT_TRUE(c.speaksFromCueLabel(line));
        EXPECT_EQ(c.clip("persons").currentLabel(), fixture::portraitOf(line));
        if (line > 1) {
            EXPECT_EQ(c.clip("lessontitel").currentFrame(), course_facts::titleLines().count(line) ? course_facts::lessonOf(line) : 15);
        }
    }
}

class DelayRuns : public ::testing::TestWithParam<fixture::DelayRun> {};

// The cue stops the track on its cue frame and starts the run of the current setting; the run's
// end lets `txtcon` play into the next line.
TEST_P(DelayRuns, EachSettingPausesForItsOwnRunThenAdvancesOneLine) {
    const fixture::DelayRun& run = GetParam();
    Course c;
    c.start();
    c.setDelay(run.setting);
    c.chooseLesson(1);
    c.runToCueOf(1);
    EXPECT_FALSE(c.clip("mysound").playing());
    EXPECT_TRUE(c.clip("timerr/delaytime").playing());
    const int pause = c.ticksUntil([&] { return c.line() != 1; });
    EXPECT_NEAR(pause, run.endFrame - run.labelFrame, 1);
    EXPECT_EQ(c.line(), 2);
    EXPECT_EQ(c.clip("timerr/delaytime").currentFrame(), run.endFrame);
    EXPECT_TRUE(c.speaksFromCueLabel(2));
}
INSTANTIATE_TEST_SUITE_P(FourSettings, DelayRuns, ::testing::ValuesIn(fixture::delayRuns()),
                         [](const auto& info) { return info.param.setting; });

TEST(Cue, ASettingThatIsNoneOfTheFourLeavesTheConversationWaiting) {
    Course c;
    c.start();
    c.setDelay("");
    c.chooseLesson(1);
    c.runToCueOf(1);
    c.tick(500);
    EXPECT_EQ(c.line(), 1);
    EXPECT_FALSE(c.clip("mysound").playing());
    EXPECT_EQ(c.clip("timerr/delaytime").currentFrame(), 1);
}

TEST(Cue, TheSettingIsReadAtTheCueNotAtTheLineStartNorDuringThePause) {
    Course c;
    c.start();
    c.setDelay("t4");
    c.chooseLesson(1);
    c.tick(20);
    c.setDelay("t1");  // while line 1 is spoken: sets line 1's pause
    c.runToCueOf(1);
    EXPECT_NEAR(c.ticksUntil([&] { return c.line() == 2; }), 15, 1);

    c.runToCueOf(2);
    c.tick(3);
    c.setDelay("t4");  // during line 2's pause: the running pause keeps its length
    EXPECT_NEAR(c.ticksUntil([&] { return c.line() == 3; }), 15 - 3, 1);
}

// Line 145 still sounds when Next starts line 146 on the other track; both cues start the one
// delay run.
void overlapAcrossTheFirstTrackBoundary(Course& c, int ticksLeftOnLine145) {
    c.start();
    c.setDelay("t4");
    c.chooseLesson(6);
    for (int line = 139; line < 145; ++line) c.click("nextb");
    ASSERT_EQ(c.line(), 145);
    const int cue145 = fixture::cueFrameOfLine(145);
    c.ticksUntil([&] { return c.clip("mysound").currentFrame() == cue145 - ticksLeftOnLine145; });
    c.click("nextb");
    ASSERT_EQ(c.line(), 146);
    EXPECT_TRUE(c.clip("mysound").playing());
    EXPECT_TRUE(c.speaksFromCueLabel(146));
}

TEST(Cue, ACueDuringARunningPauseRestartsIt) {
    Course c;
    overlapAcrossTheFirstTrackBoundary(c, 100);
    const int line146Left = fixture::cueFrameOfLine(146) - fixture::cueLabelFrame(146);
    c.tick(100);  // line 145's cue: a t4 run starts (85 ticks)
    EXPECT_FALSE(c.clip("mysound").playing());
    EXPECT_TRUE(c.clip("timerr/delaytime").playing());
    c.tick(90);  // the first run would have ended by now; line 146's cue restarted it
    EXPECT_EQ(c.line(), 146);
    EXPECT_NEAR(c.ticksUntil([&] { return c.line() == 147; }), line146Left + 85 - 190, 1);
}

TEST(Cue, APauseEndingBeforeTheOtherTracksCueAdvancesAndCutsThatLineOff) {
    Course c;
    overlapAcrossTheFirstTrackBoundary(c, 10);
    EXPECT_NEAR(c.ticksUntil([&] { return c.line() == 147; }), 10 + 85, 1);
    EXPECT_TRUE(c.speaksFromCueLabel(147));
}

TEST(Advance, AfterLine296TheConversationRunsOutAndWrapsToLineOne) {
    Course c;
    c.start();
    c.setDelay("t1");
    c.chooseLesson(10);
    c.clip("txtcon").gotoAndStop(296);
    c.runToCueOf(296);
    const int ticks = c.ticksUntil([&] { return c.line() == 1; });
    EXPECT_NEAR(ticks, 15 + (327 - 296), 1);  // the pause, then frames 297 to 327 and the wrap
    EXPECT_FALSE(c.clip("txtcon").playing());
    EXPECT_EQ(c.clip("lessontitel").currentFrame(), 1);
    EXPECT_TRUE(c.speaksFromCueLabel(1));
}

TEST(Tracks, PlayingOnPastTheLastCueWrapsToFrameOneAndRests) {
    Course c;
    c.start();
    engine::Clip& track = c.clip("mysound3");
    track.gotoAndPlay(10731);  // the last cue frame: stopped at once
    EXPECT_FALSE(track.playing());
    track.play();
    c.tick(30);
    EXPECT_EQ(track.currentFrame(), 1);
    EXPECT_FALSE(track.playing());
}

}  // namespace
