// The conversation on the compiled bundle: what the logic relies on is where the course's
// content puts it. Start-up, the lesson choices, the delay runs, Next and Previous across the
// compiled tracks' boundaries, the wrap after the last line and the main screen's controls as
// the content lays them out. How the logic behaves in every state is proven on the fixture
// (tests/shell, tests/conversation); these tests do not repeat it.
#include <set>

#include "conversation/line_table.h"
#include "course_driver.h"
#include "course_facts.h"
#include "course_fixture.h"
#include "shell/main_timeline.h"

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

// The lesson's first line, from the content's lesson files; the track and cue label the logic
// addresses it by; the picture label the content gives the lesson's scene.
struct LessonCase {
    int lesson;
    std::string picture;
};

void PrintTo(const LessonCase& l, std::ostream* os) { *os << "lesson " << l.lesson; }

class LessonChoice : public testing::TestWithParam<LessonCase> {};

TEST_P(LessonChoice, MovesTextTitlePictureAndWordsAndStartsTheFirstLine) {
    const LessonCase& l = GetParam();
    const int firstLine = course_facts::lesson(l.lesson).firstLine;
    const std::string track = "/" + std::string(conversation::trackName(conversation::trackOfLine(firstLine)));
    Course c;
    c.open();
    c.chooseLesson(l.lesson);
    EXPECT_EQ(c.frame("txtcon"), firstLine);
    EXPECT_EQ(c.frame("lessontitel"), l.lesson);
    EXPECT_EQ(c.label("conver1"), l.picture);
    EXPECT_EQ(c.label("voc"), "textls" + std::to_string(l.lesson));
    EXPECT_EQ(c.label(track), conversation::cueLabelOf(firstLine));
    EXPECT_TRUE(c.playing(track));
    c.tick();
    EXPECT_EQ(c.sounding(), std::vector<std::string>{track});
    EXPECT_FALSE(c.playing("timerr/delaytime"));
}

INSTANTIATE_TEST_SUITE_P(Course, LessonChoice,
                         testing::Values(LessonCase{1, "L1"}, LessonCase{4, "L4"}, LessonCase{7, "l7"},
                                         LessonCase{8, "l8"}, LessonCase{10, "l10"}),
                         [](const auto& info) { return "lesson" + std::to_string(info.param.lesson); });

// Each setting's pause, about 1, 3, 5 and 7 seconds, ends on the frame of the compiled
// `delaytime` that the fixture's run ends on too.
class DelayRun : public testing::TestWithParam<fixture::DelayRun> {};

TEST_P(DelayRun, EachPauseEndsOnItsFrameAndAdvancesOneLine) {
    const fixture::DelayRun& d = GetParam();
    const double seconds = 2 * (d.setting[1] - '1') + 1;  // t1 to t4: 1, 3, 5 and 7 seconds
    Course c;
    c.open();
    c.setDelay(d.setting);
    c.chooseLesson(1);
    speakToCue(c, "/mysound");
    EXPECT_EQ(c.label("timerr/delaytime"), d.setting);
    EXPECT_TRUE(c.playing("timerr/delaytime"));
    int pause = c.tickUntilFrame("timerr/delaytime", d.endFrame, 24 * 10);
    EXPECT_NEAR(pause / 24.0, seconds, 0.75) << d.setting;
    EXPECT_EQ(c.frame("txtcon"), 1);  // the advance comes at the next tick
    c.tick();
    EXPECT_EQ(c.frame("txtcon"), 2);
    EXPECT_FALSE(c.playing("txtcon"));
    EXPECT_EQ(c.label("mysound"), conversation::cueLabelOf(2));
}

INSTANTIATE_TEST_SUITE_P(Course, DelayRun, testing::ValuesIn(fixture::delayRuns()),
                         [](const auto& info) { return info.param.setting; });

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

// The compiled swatches are reached where the content puts them, and each gives the text the
// tint the logic tables for it (the fixture proves what each tint does to a pixel).
TEST(CourseMainScreen, SwatchesTintTheText) {
    Course c;
    c.open();
    EXPECT_FALSE(c.click("orangecolor"));  // hidden: takes no clicks
    EXPECT_TRUE(c.clip("txtcon").tint().isIdentity());
    EXPECT_TRUE(c.click("color"));
    for (const auto& s : shell::MainTimeline::kSwatches) {
        const std::string name(s.name);
        EXPECT_TRUE(c.click(name)) << name;
        EXPECT_EQ(c.clip("txtcon").tint(), s.tint) << name;
    }
    EXPECT_TRUE(c.click("color"));
    EXPECT_FALSE(c.clip("orangecolor").visible());
    EXPECT_EQ(c.clip("txtcon").tint(), shell::MainTimeline::kSwatches.back().tint);  // the colour chosen stays
}

}  // namespace
}  // namespace course_test
