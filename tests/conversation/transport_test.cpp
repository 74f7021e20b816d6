// The transport controls in every track state, Next and Previous at the ends and across the
// track boundaries, and the delay setting's clock and arrows.
#include <gtest/gtest.h>

#include "course_fixture.h"

namespace {

using fixture::Course;

bool delayResting(Course& c) {
    engine::Clip& d = c.clip("timerr/delaytime");
    return d.currentFrame() == 1 && !d.playing();
}

// Starts the conversation on `line` as a lesson choice or a step would.
void standOn(Course& c, int line) {
    c.start();
    c.setDelay("t4");
    c.chooseLesson(line <= 145 ? 1 : line <= 232 ? 7 : 10);
    c.clip("txtcon").gotoAndStop(line);
}

// One line on each track. On lines 146 to 296, `mysound` has rested on frame 1 since launch.
const int kLines[] = {10, 180, 260};

TEST(Play, WhileSpeakingTheNarrationGoesOn) {
    for (int line : kLines) {
        SCOPED_TRACE(line);
        Course c;
        standOn(c, line);
        c.tick(5);
        c.clip("timerr/delaytime").gotoAndPlay("t2");
        c.click("playb");
        EXPECT_TRUE(delayResting(c));
        c.tick();
        EXPECT_EQ(c.clip(fixture::layoutOf(line).name).currentFrame(), fixture::cueLabelFrame(line) + 6);
        EXPECT_EQ(c.line(), line);
    }
}

// Pause halts the line's track where it stands and nothing advances; Play resumes the line on
// its own track, never jumping to lesson 1 through `mysound`.
TEST(Play, AfterPauseTheLineResumesOnItsOwnTrack) {
    for (int line : kLines) {
        SCOPED_TRACE(line);
        Course c;
        standOn(c, line);
        c.tick(7);
        c.click("puseb");
        engine::Clip& track = c.clip(fixture::layoutOf(line).name);
        const int halted = track.currentFrame();
        EXPECT_FALSE(track.playing());
        c.tick(400);
        EXPECT_EQ(c.line(), line);
        EXPECT_EQ(track.currentFrame(), halted);

        c.click("playb");
        EXPECT_TRUE(track.playing());
        EXPECT_EQ(track.currentFrame(), halted);
        EXPECT_EQ(c.line(), line);
        if (line > 145) {
            EXPECT_EQ(c.clip("mysound").currentFrame(), 1);
        }
        c.runToCueOf(line);
        EXPECT_GE(c.ticksUntil([&] { return c.line() == line + 1; }, 100), 0);
    }
}

TEST(Play, OnAFinishedLineCancelsThePauseAndPlaysTheStretchThatFollows) {
    for (int line : kLines) {
        SCOPED_TRACE(line);
        Course c;
        standOn(c, line);
        c.runToCueOf(line);
        engine::Clip& track = c.clip(fixture::layoutOf(line).name);
        c.click("playb");
        EXPECT_TRUE(delayResting(c));
        c.tick();
        EXPECT_EQ(track.currentFrame(), fixture::cueFrameOfLine(line) + 1);
        EXPECT_EQ(c.line(), line);
        c.runToCueOf(line + 1);  // the following stretch's cue starts a pause as any cue does
        EXPECT_GE(c.ticksUntil([&] { return c.line() == line + 1; }, 100), 0);
    }
}

TEST(Play, AfterStopTheConversationStartsOverAtLineOne) {
    for (int line : kLines) {
        SCOPED_TRACE(line);
        Course c;
        standOn(c, line);
        c.tick(7);
        c.clip("timerr/delaytime").gotoAndPlay("t2");
        c.click("stopb");
        for (const char* t : {"mysound", "mysound2", "mysound3"}) {
            EXPECT_EQ(c.clip(t).currentFrame(), 1) << t;
            EXPECT_FALSE(c.clip(t).playing()) << t;
        }
        EXPECT_TRUE(delayResting(c));
        EXPECT_EQ(c.line(), line);
        c.tick(400);
        EXPECT_EQ(c.line(), line);

        c.click("playb");
        c.tick();  // `mysound` enters frame 2: its start hook sends `txtcon` to line 1
        EXPECT_EQ(c.line(), 1);
        EXPECT_EQ(c.clip("lessontitel").currentFrame(), 1);
        EXPECT_TRUE(c.speaksFromCueLabel(1));
    }
}

TEST(Play, OnTheStartScreenStartsLessonOne) {
    Course c;
    c.start();
    c.click("playb");
    c.tick();
    EXPECT_EQ(c.line(), 1);
    EXPECT_TRUE(c.speaksFromCueLabel(1));
}

TEST(Play, FromFrameOneWithTheConversationOnLineOneRunsNoLineAction) {
    Course c;
    standOn(c, 1);
    c.click("stopb");
    c.click("playb");
    c.tick(2);
    EXPECT_EQ(c.clip("mysound").currentFrame(), 3);  // played on from frame 2, not sent to "mm1"
    EXPECT_EQ(c.line(), 1);
}

TEST(Steps, PreviousOnLineOneStaysAndCancelsThePause) {
    Course c;
    standOn(c, 1);
    c.runToCueOf(1);
    c.click("prevb");
    EXPECT_EQ(c.line(), 1);
    EXPECT_EQ(c.clip("mysound").currentFrame(), fixture::cueFrameOfLine(1));  // not restarted
    EXPECT_TRUE(delayResting(c));
    c.tick(200);
    EXPECT_EQ(c.line(), 1);
}

TEST(Steps, NextAfterLine296StartsNothingAndStopsAtTheLastFrame) {
    Course c;
    standOn(c, 296);
    c.tick(3);
    const std::string portrait = c.clip("persons").currentLabel();
    c.click("nextb");
    EXPECT_EQ(c.line(), 297);
    EXPECT_EQ(c.clip("mysound3").currentFrame(), fixture::cueLabelFrame(296) + 3);
    EXPECT_EQ(c.clip("persons").currentLabel(), portrait);
    EXPECT_EQ(c.clip("lessontitel").currentFrame(), 10);
    for (int i = 0; i < 40; ++i) c.click("nextb");
    EXPECT_EQ(c.line(), 327);
}

TEST(Steps, PreviousFromTheStartScreenStartsNothingUntilLine296) {
    Course c;
    c.start();
    for (int frame = 326; frame > 296; --frame) {
        c.click("prevb");
        ASSERT_EQ(c.line(), frame);
    }
    EXPECT_FALSE(c.clip("mysound3").playing());
    c.click("prevb");
    EXPECT_EQ(c.line(), 296);
    EXPECT_TRUE(c.speaksFromCueLabel(296));
}

// The old line's track plays on to its cue while the new line starts on its own track.
TEST(Steps, AcrossTheTrackBoundariesBothTracksSound) {
    struct Case {
        int from;
        const char* control;
        int to;
    };
    const Case cases[] = {{145, "nextb", 146}, {146, "prevb", 145}, {232, "nextb", 233}, {233, "prevb", 232}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.from);
        Course c;
        standOn(c, k.from);
        c.tick(4);
        c.click(k.control);
        EXPECT_EQ(c.line(), k.to);
        EXPECT_TRUE(c.speaksFromCueLabel(k.to));
        EXPECT_TRUE(c.clip(fixture::layoutOf(k.from).name).playing());
        EXPECT_EQ(c.clip(fixture::layoutOf(k.from).name).currentFrame(), fixture::cueLabelFrame(k.from) + 4);
    }
}

TEST(Steps, SteppingBackIntoTheLastLineOfALessonSetsItsTitleAndRestartsIt) {
    Course c;
    standOn(c, 61);
    c.click("prevb");
    EXPECT_EQ(c.line(), 60);
    EXPECT_EQ(c.clip("lessontitel").currentFrame(), 2);
    EXPECT_TRUE(c.speaksFromCueLabel(60));
}

TEST(DelaySetting, ClockShowsAndHidesTheArrowsAndTheArrowsStepTheSetting) {
    Course c;
    c.start();
    c.click("movieClip_5");  // hidden: takes no click
    EXPECT_EQ(c.clip("timerr").currentFrame(), 1);
    c.click("clock");
    for (const char* name : {"movieClip_5", "movieClip_6", "timerr"}) EXPECT_TRUE(c.clip(name).visible()) << name;
    c.click("movieClip_6");  // on frame 1: stays
    EXPECT_EQ(c.clip("timerr").currentLabel(), "t1");
    c.click("movieClip_5");
    c.click("movieClip_5");
    EXPECT_EQ(c.clip("timerr").currentLabel(), "t3");
    for (int i = 0; i < 5; ++i) c.click("movieClip_5");
    EXPECT_EQ(c.clip("timerr").currentFrame(), c.clip("timerr").totalFrames());
    c.click("clock");
    for (const char* name : {"movieClip_5", "movieClip_6", "timerr"}) EXPECT_FALSE(c.clip(name).visible()) << name;
}

TEST(DelaySetting, HidingTheSettingDuringAPauseDoesNotStopIt) {
    Course c;
    c.start();
    c.click("clock");
    c.setDelay("t1");
    c.chooseLesson(1);
    c.runToCueOf(1);
    c.click("clock");
    EXPECT_FALSE(c.clip("timerr").visible());
    EXPECT_GE(c.ticksUntil([&] { return c.line() == 2; }, 30), 0);
}

}  // namespace
