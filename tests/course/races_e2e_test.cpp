// The edges of runs on the compiled course, as course-sim scripts: clicks and keys in the
// frame a run starts or ends, double clicks, and input that is no number. Each case once let
// the course reach a state the learner could not leave: a narration speaking on with its
// section closed, a line that advanced after Pause, a panel that let a click through to the
// main screen beneath it, a volume lost for good.
#include <gtest/gtest.h>

#include <string>

#include "course_sim.h"

using course_test::Sim;

namespace {

const char* const kOpening = "tick 210\n";

// The narration streams sounding now, as JSON text.
std::string streams(Sim& s) { return s.one("sound")["streams"].dump(); }

// The frame a pause ends in: the delay run's end frame has told `txtcon` to play, and the next
// tick would enter the following line. A control pressed then wins as in any other frame:
// the conversation stays on its line and falls silent.
struct PauseEnd {
    int lesson;
    const char* control;
};

void PrintTo(const PauseEnd& p, std::ostream* os) { *os << p.control << " in lesson " << p.lesson; }

class AtThePausesEnd : public testing::TestWithParam<PauseEnd> {};

TEST_P(AtThePausesEnd, StopPauseAndTheSectionsHoldTheLine) {
    Sim s;
    s.run(std::string(kOpening) + "click l1/lesson" + std::to_string(GetParam().lesson) +
          "\ntickuntil timerr/delaytime frame 25 4000\n");
    const int line = s.one("state txtcon")["frame"];
    s.run(std::string("click ") + GetParam().control + "\ntick 3\n");
    EXPECT_EQ(s.one("state txtcon")["frame"], line);
    EXPECT_EQ(streams(s), "[]");
    s.run("tick 48\n");
    EXPECT_EQ(s.one("state txtcon")["frame"], line) << "nothing advances until the learner acts";
}

INSTANTIATE_TEST_SUITE_P(Controls, AtThePausesEnd,
                         testing::Values(PauseEnd{1, "puseb"}, PauseEnd{1, "stopb"}, PauseEnd{1, "a1"},
                                         PauseEnd{1, "quizee"}, PauseEnd{1, "vocabulary"}, PauseEnd{1, "record"},
                                         PauseEnd{8, "puseb"}, PauseEnd{8, "stopb"}),
                         [](const auto& info) {
                             return std::string(info.param.control) + "_in_lesson_" + std::to_string(info.param.lesson);
                         });

// Scripts that check themselves with `expect`: a panel covers the main screen from its first
// opening frame until its closing run has ended, and a closing topic stage takes no click.
struct Race {
    const char* name;
    const char* script;
};

const Race kRaces[] = {
    {"space_one_tick_after_the_quiz_opens_does_not_resume_the_line",
     "click l1/lesson1\ntick 30\nclick quizee\ntick 1\nkey space\ntick 5\nexpect mysound playing false\n"},
    {"play_at_once_after_the_recorder_opens_does_not_resume_the_line",
     "click l1/lesson1\ntick 30\nclick record\nclick playb\ntick 5\nexpect mysound playing false\n"},
    {"a_second_click_on_the_quiz_button_leaves_the_quiz_opening",
     "click quizee\ntick 1\nclick quizee\ntickuntil quizehome frame 15 40\n"},
    {"the_about_panel_covers_its_opener_on_its_last_closing_frame",
     "click about\ntickuntil aboutt frame 17 40\nclick aboutt/exitt3\ntickuntil aboutt frame 28 40\nclick about\n"
     "tick 2\nexpect aboutt frame 1\n"},
    {"the_vocabulary_page_covers_the_main_screen_as_it_starts_to_open",
     "click l1/lesson1\ntick 30\nclick vocabulary\ntick 1\nclick playb\ntick 5\nexpect mysound playing false\n"},
    {"start_on_a_closing_topic_stage_starts_no_narration",
     "click a1\ntickuntil grammar/grammer frame 365 400\nclick grammar/grammer/movieClip_6/but6/button_6\n"
     "tickuntil grammar/grammer/stageg/stageg1 frame 11 60\nclick grammar/grammer/movieClip_6/movieClip_7\ntick 2\n"
     "click grammar/grammer/stageg/stageg1/gramar1/startg\ntick 30\nexpect grammar/grammer/stageg/stageg1 frame 1\n"
     "expect grammar/Gsoundg/l1 playing false\n"},
};

void PrintTo(const Race& r, std::ostream* os) { *os << r.name; }

class RunEdge : public testing::TestWithParam<Race> {};

TEST_P(RunEdge, LeavesTheCourseWhereTheLearnerCanGoOn) {
    Sim s;
    s.run(std::string(kOpening) + GetParam().script);
}

INSTANTIATE_TEST_SUITE_P(Races, RunEdge, testing::ValuesIn(kRaces), [](const auto& info) { return std::string(info.param.name); });

// The grammar section closes at once, so its exit's second click would land on the main
// screen's exit beneath it: a double click reaches only what its first click reached.
TEST(DoubleClick, OnTheGrammarExitDoesNotLeaveTheCourse) {
    Sim s;
    s.run(std::string(kOpening) + "click a1\ntickuntil grammar/grammer/exitholder frame 52 400\n"
                                  "click grammar/grammer/exitholder/exitg\ndown\nup\ntick 3\nexpect grammar/grammer frame 1\n");
    EXPECT_FALSE(s.host().services().exitCode.has_value());
    // Half a second later a click there is a click of its own, and leaves the course.
    s.run("tick 12\ndown\nup\n");
    EXPECT_TRUE(s.host().services().exitCode.has_value());
}

// A pointer position or a drag that is no number moves nothing: the volume stays as it was.
TEST(NotANumber, PointerAndDragAreDropped) {
    Sim s;
    s.run(std::string(kOpening) + "drag volumc/sc 0.5\ndrag volumc/sc nan\npoint nan 100\npoint 100 inf\n");
    EXPECT_DOUBLE_EQ(s.one("sound")["volume"].get<double>(), 0.5);
    s.run("drag volumc/sc 0.25\n");
    EXPECT_DOUBLE_EQ(s.one("sound")["volume"].get<double>(), 0.25);
}

}  // namespace
