// The conversation course end to end, on the compiled bundle: start-up, lesson choices, the
// line-by-line advance with its pauses, the transport controls and the main screen's controls.
#include <set>

#include "course_driver.h"

namespace course_test {
namespace {

const std::vector<std::string> kTracks = {"/mysound", "/mysound2", "/mysound3"};

bool isCueFrame(Course& c, const std::string& track, int frame) {
    const auto& cues = c.clip(track).symbol().frameSet("cue");
    return std::binary_search(cues.begin(), cues.end(), frame);
}

// Lets the current line speak to its cue frame; returns the track it spoke on.
std::string speakToCue(Course& c, const std::string& track) {
    c.tickUntil([&] { return !c.playing(track); }, 24 * 40, track + " reaches its cue frame");
    EXPECT_TRUE(isCueFrame(c, track, c.frame(track))) << track << " stopped on " << c.frame(track);
    return track;
}

TEST(CourseStartUp, OpensSilentlyOnTheWelcomeScreen) {
    Course c;
    std::set<std::string> heard;
    c.tickUntil(
        [&] {
            for (const auto& s : c.sounding()) heard.insert(s);
            return !c.playing("/");
        },
        400, "the opening ends");
    EXPECT_TRUE(heard.empty()) << "sounded at launch: " << *heard.begin();
    EXPECT_EQ(c.frame("/"), 203);
    EXPECT_EQ(c.frame("txtcon"), 327);
    EXPECT_EQ(c.frame("lessontitel"), 15);
    EXPECT_EQ(c.frame("timerr/delaytime"), 1);
    EXPECT_FALSE(c.playing("timerr/delaytime"));
    for (const auto& t : kTracks) {
        EXPECT_EQ(c.frame(t), 1) << t;
        EXPECT_FALSE(c.playing(t)) << t;
    }
    for (const char* hidden : {"timerr", "movieClip_5", "movieClip_6", "orangecolor", "witecolor", "bluecolor"})
        EXPECT_FALSE(c.clip(hidden).visible()) << hidden;
    EXPECT_EQ(c.services().displayMode, engine::DisplayMode::FullScreenInteractive);
    EXPECT_TRUE(c.services().keepAwake);
}

struct LessonCase {
    int lesson;
    int firstLine;
    std::string track;
    std::string cueLabel;
    std::string picture;
};

void PrintTo(const LessonCase& l, std::ostream* os) { *os << "lesson " << l.lesson; }

class LessonChoice : public testing::TestWithParam<LessonCase> {};

TEST_P(LessonChoice, MovesTextTitlePictureAndWordsAndStartsTheFirstLine) {
    const LessonCase& l = GetParam();
    Course c;
    c.open();
    c.chooseLesson(l.lesson);
    EXPECT_EQ(c.frame("txtcon"), l.firstLine);
    EXPECT_EQ(c.frame("lessontitel"), l.lesson);
    EXPECT_EQ(c.label("conver1"), l.picture);
    EXPECT_EQ(c.label("voc"), "textls" + std::to_string(l.lesson));
    EXPECT_EQ(c.label(l.track), l.cueLabel);
    EXPECT_TRUE(c.playing(l.track));
    c.tick();
    EXPECT_EQ(c.sounding(), std::vector<std::string>{l.track});
    EXPECT_FALSE(c.playing("timerr/delaytime"));
}

INSTANTIATE_TEST_SUITE_P(Course, LessonChoice,
                         testing::Values(LessonCase{1, 1, "/mysound", "mm1", "L1"},
                                         LessonCase{4, 83, "/mysound", "s83", "L4"},
                                         LessonCase{7, 170, "/mysound2", "s170", "l7"},
                                         LessonCase{8, 191, "/mysound2", "sx191", "l8"},
                                         LessonCase{10, 252, "/mysound3", "s253", "l10"}),
                         [](const auto& info) { return "lesson" + std::to_string(info.param.lesson); });

TEST(CourseLessons, ChoosingTheLessonAlreadyStartedRestartsNothing) {
    Course c;
    c.open();
    c.chooseLesson(3);
    c.tick(10);
    int spoken = c.frame("mysound");
    c.chooseLesson(3);
    EXPECT_EQ(c.frame("txtcon"), 61);
    EXPECT_EQ(c.frame("mysound"), spoken);  // not sent back to its label
    EXPECT_TRUE(c.playing("mysound"));
}

TEST(CourseLessons, ALessonOnAnotherTrackStopsTheTracksOfTheTable) {
    Course c;
    c.open();
    c.chooseLesson(9);  // line 215 on mysound2
    c.tick(5);
    c.chooseLesson(10);  // stops mysound and mysound2
    EXPECT_FALSE(c.playing("mysound2"));
    EXPECT_TRUE(c.playing("mysound3"));
    c.chooseLesson(2);  // stops mysound2 only: mysound3 plays on
    EXPECT_TRUE(c.playing("mysound3"));
    EXPECT_TRUE(c.playing("mysound"));
}

struct DelayCase {
    std::string setting;
    int endFrame;
    double seconds;  // about how long the pause lasts
};

void PrintTo(const DelayCase& d, std::ostream* os) { *os << "setting " << d.setting; }

class DelayRun : public testing::TestWithParam<DelayCase> {};

TEST_P(DelayRun, EachPauseEndsOnItsFrameAndAdvancesOneLine) {
    const DelayCase& d = GetParam();
    Course c;
    c.open();
    c.setDelay(d.setting);
    c.chooseLesson(1);
    speakToCue(c, "/mysound");
    EXPECT_EQ(c.label("timerr/delaytime"), d.setting);
    EXPECT_TRUE(c.playing("timerr/delaytime"));
    int pause = c.tickUntilFrame("timerr/delaytime", d.endFrame, 24 * 10);
    EXPECT_NEAR(pause / 24.0, d.seconds, 0.75) << d.setting;
    EXPECT_EQ(c.frame("txtcon"), 1);  // the advance comes at the next tick
    c.tick();
    EXPECT_EQ(c.frame("txtcon"), 2);
    EXPECT_FALSE(c.playing("txtcon"));
    EXPECT_EQ(c.label("mysound"), "s2");
}

INSTANTIATE_TEST_SUITE_P(Course, DelayRun,
                         testing::Values(DelayCase{"t1", 25, 1}, DelayCase{"t2", 97, 3}, DelayCase{"t3", 215, 5},
                                         DelayCase{"t4", 385, 7}),
                         [](const auto& info) { return info.param.setting; });

TEST(CourseDelay, TheSettingIsReadAtTheCue) {
    Course c;
    c.open();
    c.chooseLesson(1);
    c.tick(3);
    c.setDelay("t4");  // changed while line 1 is spoken: line 1's pause is t4's
    speakToCue(c, "/mysound");
    EXPECT_EQ(c.label("timerr/delaytime"), "t4");
    c.setDelay("t2");  // during the pause: the running pause keeps its length
    c.tickUntilFrame("timerr/delaytime", 385, 24 * 10);
}

// Next on line 145 while it still sounds starts line 146 on the other track; line 145's cue
// then starts a pause, and line 146's cue restarts it, so only the later pause advances.
TEST(CourseDelay, ACueDuringARunningPauseRestartsIt) {
    Course c;
    c.open();
    c.setDelay("t4");
    c.chooseLesson(6);
    c.clickTimes("nextb", 6);  // line 145
    c.tick(2);
    EXPECT_TRUE(c.click("nextb"));  // line 146 on mysound2; mysound speaks on
    const int label = c.clip("timerr/delaytime").symbol().frameOfLabel("t4");
    int restarts = 0, last = c.frame("timerr/delaytime");
    c.tickUntil(
        [&] {
            int now = c.frame("timerr/delaytime");
            if (now == label && last > label) ++restarts;
            last = now;
            return !c.playing("mysound") && !c.playing("mysound2");
        },
        24 * 40, "both lines reach their cues");
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(c.frame("txtcon"), 146);
    c.tickUntil([&] { return c.frame("txtcon") == 147; }, 24 * 10, "the advance to line 147");
}

TEST(CourseTransport, NextAndPreviousAtTheEndsAndAcrossTrackBoundaries) {
    Course c;
    c.open();
    c.chooseLesson(1);
    EXPECT_TRUE(c.click("prevb"));  // on line 1: stays, runs nothing
    EXPECT_EQ(c.frame("txtcon"), 1);
    EXPECT_EQ(c.label("mysound"), "mm1");

    c.chooseLesson(6);  // line 139
    c.clickTimes("nextb", 6);  // line 145, on mysound
    EXPECT_EQ(c.frame("txtcon"), 145);
    c.tick(5);
    EXPECT_TRUE(c.click("nextb"));  // line 146 on mysound2 while 145 still sounds
    c.tick();
    EXPECT_TRUE(c.sounds("/mysound"));
    EXPECT_TRUE(c.sounds("/mysound2"));
    EXPECT_EQ(c.label("mysound2"), "");  // moved on from "s146" while speaking
    EXPECT_TRUE(c.click("prevb"));  // back to 145, its narration from its label
    EXPECT_EQ(c.label("mysound"), "s145");
    EXPECT_EQ(c.frame("lessontitel"), 6);

    c.chooseLesson(9);  // line 215 on mysound2
    c.clickTimes("nextb", 18);  // line 233, first on mysound3, label one higher
    EXPECT_EQ(c.frame("txtcon"), 233);
    EXPECT_EQ(c.label("mysound3"), "s234");
    EXPECT_TRUE(c.click("prevb"));
    EXPECT_EQ(c.label("mysound2"), "s232");

    c.chooseLesson(10);
    c.clickTimes("nextb", 44);
    EXPECT_EQ(c.frame("txtcon"), 296);
    EXPECT_EQ(c.label("mysound3"), "s297");
    EXPECT_TRUE(c.click("nextb"));  // frame 297 starts nothing
    EXPECT_EQ(c.frame("txtcon"), 297);
    EXPECT_EQ(c.frame("lessontitel"), 10);
}

TEST(CourseTransport, PauseStopAndPlayInEachTrackState) {
    Course c;
    c.open();
    c.chooseLesson(2);  // line 28 on mysound
    c.tick(10);
    EXPECT_TRUE(c.click("puseb"));  // halted inside the stretch
    int halted = c.frame("mysound");
    EXPECT_FALSE(c.playing("mysound"));
    c.tick(5);
    EXPECT_EQ(c.frame("mysound"), halted);
    EXPECT_TRUE(c.click("playb"));  // resumes where it stopped
    c.tick();
    EXPECT_EQ(c.frame("mysound"), halted + 1);
    EXPECT_EQ(c.frame("txtcon"), 28);

    EXPECT_TRUE(c.click("stopb"));  // all tracks rest on frame 1
    for (const auto& t : kTracks) EXPECT_EQ(c.frame(t), 1) << t;
    EXPECT_EQ(c.frame("txtcon"), 28);
    EXPECT_TRUE(c.click("playb"));  // from the top of mysound: lesson 1, line 1
    c.tick();                       // mysound enters frame 2, whose hook starts line 1
    EXPECT_EQ(c.frame("txtcon"), 1);
    EXPECT_EQ(c.frame("lessontitel"), 1);
    EXPECT_EQ(c.label("mysound"), "mm1");

    // Lesson 8 lies on mysound2: Pause, then Play resumes that line's own track.
    c.chooseLesson(8);
    c.tick(10);
    EXPECT_TRUE(c.click("puseb"));
    int halted2 = c.frame("mysound2");
    EXPECT_TRUE(c.click("playb"));
    EXPECT_EQ(c.frame("txtcon"), 191);
    EXPECT_TRUE(c.playing("mysound2"));
    c.tick();
    EXPECT_EQ(c.frame("mysound2"), halted2 + 1);
}

TEST(CourseTransport, TheLastLineWrapsIntoLessonOne) {
    Course c;
    c.open();
    c.setDelay("t1");
    c.chooseLesson(10);
    c.clickTimes("nextb", 44);  // line 296
    speakToCue(c, "/mysound3");
    // The pause ends, txtcon plays through the frames after the last line and wraps.
    c.tickUntil([&] { return c.frame("txtcon") == 1; }, 24 * 30, "txtcon wraps to line 1");
    EXPECT_EQ(c.frame("lessontitel"), 1);
    EXPECT_EQ(c.label("mysound"), "mm1");
    EXPECT_TRUE(c.playing("mysound"));
}

TEST(CourseMainScreen, SectionButtonsHaltTheNarrationAndAboutDoesNot) {
    for (const char* section : {"a1", "quizee", "vocabulary", "record"}) {
        SCOPED_TRACE(section);
        Course c;
        c.open();
        c.chooseLesson(1);
        c.tick(5);
        EXPECT_TRUE(c.click(section));
        for (const auto& t : kTracks) EXPECT_FALSE(c.playing(t)) << t;
        EXPECT_EQ(c.frame("timerr/delaytime"), 1);
        EXPECT_EQ(c.frame("txtcon"), 1);
    }
    Course c;
    c.open();
    c.chooseLesson(1);
    EXPECT_TRUE(c.click("about"));
    c.tick();
    EXPECT_TRUE(c.playing("mysound"));
    EXPECT_TRUE(c.sounds("/mysound"));
}

// The website link shows from root frame 150 but is wired on 203; the delay arrows can be
// shown with the clock early but are wired on 83. Clicks that reach them before do nothing.
TEST(CourseMainScreen, ControlsDoNothingBeforeTheirWiringFrame) {
    Course c;
    c.tickUntilFrame("/", 70, 100);
    EXPECT_TRUE(c.click("clock"));
    ASSERT_TRUE(c.clip("movieClip_5").visible());
    const int setting = c.frame("timerr");
    EXPECT_TRUE(c.click("movieClip_5"));
    EXPECT_EQ(c.frame("timerr"), setting);
    c.tickUntilFrame("/", 170, 120);
    EXPECT_TRUE(c.click("website"));
    EXPECT_TRUE(c.services().openedUrls.empty());
    c.open();
    EXPECT_TRUE(c.click("movieClip_5"));
    EXPECT_EQ(c.frame("timerr"), setting + 1);
    EXPECT_TRUE(c.click("website"));
    EXPECT_EQ(c.services().openedUrls.size(), 1u);
}

TEST(CourseMainScreen, BackKeyIsCancelledAndExitLeavesWithZero) {
    Course c;
    c.open();
    engine::KeyEvent back;
    back.key = engine::Key::Back;
    EXPECT_TRUE(c.engine().keyDown(back));
    engine::KeyEvent other;
    other.key = engine::Key::Escape;
    EXPECT_FALSE(c.engine().keyDown(other));
    EXPECT_FALSE(c.services().exitCode);
    EXPECT_TRUE(c.click("exitb"));
    EXPECT_EQ(c.services().exitCode, 0);
}

TEST(CourseMainScreen, VolumeZeroSilencesTheNarration) {
    Course c;
    c.open();
    c.chooseLesson(1);
    c.tick(3);
    engine::Slider* slider = c.clip("volumc/sc").slider();
    ASSERT_TRUE(slider);
    // Drag the thumb to the start of the track.
    engine::Matrix world = c.clip("volumc/sc").worldMatrix();
    c.engine().pointerMove(world.apply({slider->thumbX(), 0}));
    c.engine().pointerDown();
    c.engine().pointerMove(world.apply({-50, 0}));
    c.engine().pointerUp();
    EXPECT_EQ(c.engine().mixer().transform().volume, 0);
    size_t before = c.host().audio().size();
    c.tick(24);
    ASSERT_TRUE(c.sounds("/mysound"));
    const auto& audio = c.host().audio();
    EXPECT_TRUE(std::all_of(audio.begin() + long(before), audio.end(), [](float v) { return v == 0; }));
}

TEST(CourseMainScreen, SwatchesTintTheTextAsTabled) {
    struct Swatch {
        const char* name;
        engine::ColorTransform tint;
    };
    const Swatch swatches[] = {
        {"orangecolor", {{0.996f, 0.478f, 0.082f, 1}, {0, 0, 0, 0}}},
        {"bluecolor", {{16711680, 1, 1, 1}, {0, 0, 0, 0}}},
        {"witecolor", {{10, 10, 10, 1}, {0, 0, 0, 0}}},
    };
    Course c;
    c.open();
    EXPECT_FALSE(c.click("orangecolor"));  // hidden: takes no clicks
    EXPECT_TRUE(c.clip("txtcon").tint().isIdentity());
    EXPECT_TRUE(c.click("color"));
    for (const Swatch& s : swatches) {
        EXPECT_TRUE(c.click(s.name)) << s.name;
        EXPECT_EQ(c.clip("txtcon").tint(), s.tint) << s.name;
    }
    EXPECT_TRUE(c.click("color"));
    EXPECT_FALSE(c.clip("orangecolor").visible());
    EXPECT_EQ(c.clip("txtcon").tint(), swatches[2].tint);  // the colour chosen stays
}

}  // namespace
}  // namespace course_test
