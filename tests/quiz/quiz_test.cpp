// The quiz: the panel's opening and closing, paging, exact checking and showing the answer.
#include <gtest/gtest.h>

#include <string>

#include "quiz_screen.h"

namespace {

using quiz_test::kCourseAnswers;
using quiz_test::Layout;
using quiz_test::Screen;

// ---- the panel ------------------------------------------------------------------------------

TEST(QuizPanel, RestsOnFrameTwoOpensOnFifteenAndClosesBackToTwo) {
    Screen s;
    EXPECT_EQ(s.panel().currentFrame(), 2);
    EXPECT_FALSE(s.panel().playing());

    s.click("quizee");
    EXPECT_EQ(s.ticksUntilPanelStops(), 13);  // frames 3 to 15
    EXPECT_EQ(s.panel().currentFrame(), 15);
    EXPECT_TRUE(s.clip("quizehome/exitt3").handCursor());
    EXPECT_EQ(s.page(), 1);  // the first opening shows page 1, unmarked
    EXPECT_EQ(s.mark(), "n");

    s.click("quizehome/exitt3");
    EXPECT_EQ(s.panel().currentFrame(), 17);  // frame 16 is never entered
    EXPECT_EQ(s.ticksUntilPanelStops(), 11 + 2);  // 18 to 28, then 1 and 2
    EXPECT_EQ(s.panel().currentFrame(), 2);
    EXPECT_FALSE(s.exists("quizehome/levelqiz"));
}

// The quiz button sends a panel that stands anywhere but on frame 2 straight to rest.
TEST(QuizPanel, QuizButtonWhileOpeningOpenOrClosingDropsThePanelToRest) {
    struct Case {
        const char* moment;
        int ticksAfterOpening;
        int ticksAfterExit;  // -1: no exit click
    };
    const Case cases[] = {{"opening", 5, -1}, {"open", 20, -1}, {"closing", 20, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.moment);
        Screen s;
        s.click("quizee");
        s.tick(k.ticksAfterOpening);
        if (k.ticksAfterExit >= 0) {
            s.click("quizehome/exitt3");
            s.tick(k.ticksAfterExit);
        }
        s.click("quizee");
        EXPECT_EQ(s.panel().currentFrame(), 2);
        EXPECT_FALSE(s.panel().playing());
        s.tick(5);
        EXPECT_EQ(s.panel().currentFrame(), 2);

        s.openQuiz();  // the next press opens it again
    }
}

TEST(QuizPanel, ReopeningStartsAFreshQuizAndTheExitStillClosesOnce) {
    Screen s;
    s.openQuiz();
    s.goToPage(3);
    s.type(3, "are you going");
    s.closeQuiz();

    s.openQuiz();
    EXPECT_EQ(s.page(), 1);
    EXPECT_EQ(s.mark(), "n");
    s.goToPage(3);
    EXPECT_EQ(s.text("input_txt3"), "");

    s.click("quizehome/exitt3");
    s.tick(1);
    EXPECT_EQ(s.panel().currentFrame(), 18);  // one play: one frame a tick
    EXPECT_GE(s.ticksUntilPanelStops(), 0);
    EXPECT_EQ(s.panel().currentFrame(), 2);
}

// Where the content keeps `levelqiz` while the panel is closed, the quiz goes on where it was,
// and the page buttons wired at its creation still serve.
TEST(QuizPanel, ALastingPageClipKeepsPageEntryAndPageButtons) {
    Layout lasting;
    lasting.lastingPages = true;
    Screen s(lasting);
    s.openQuiz();
    s.goToPage(3);
    s.type(3, "are you going");
    s.closeQuiz();

    s.openQuiz();
    EXPECT_EQ(s.page(), 3);
    EXPECT_EQ(s.text("input_txt3"), "are you going");
    s.check(3);
    EXPECT_EQ(s.mark(), "c");
    s.next();
    EXPECT_EQ(s.page(), 4);
    s.previous();
    EXPECT_EQ(s.page(), 3);
}

// The exit control plays on pointer-enter and on every pointer-out, including the one that
// comes when the pointer crosses onto the control's own interactive part.
TEST(QuizPanel, ExitPlaysOnPointerEnterAndOnEveryPointerOut) {
    Screen s;
    s.openQuiz();
    engine::Clip& exit = s.clip("quizehome/exitt3");

    exit.stop();
    s.pointerTo(quiz_test::kExitBody);
    EXPECT_TRUE(exit.playing()) << "pointer-enter";
    exit.stop();
    s.pointerTo(quiz_test::kExitPart);
    EXPECT_TRUE(exit.playing()) << "pointer-out on crossing onto its part";
    exit.stop();
    s.pointerAway();
    EXPECT_TRUE(exit.playing()) << "pointer-out on leaving";
    EXPECT_EQ(s.panel().currentFrame(), 15);
}

// ---- checking ------------------------------------------------------------------------------

TEST(QuizCheck, EntriesAreJudgedExactlyAsTyped) {
    struct Case {
        int item;
        std::string typed;
        std::string mark;
    };
    const Case cases[] = {
        {1, "leaves", "c"},
        {1, "", "w"},
        {1, "Leaves", "w"},
        {1, " leaves", "w"},
        {1, "leaves ", "w"},
        {1, "leaves.", "w"},
        {3, "are you going", "c"},
        {3, "are  you going", "w"},
        {5, "didn't feel", "c"},
        {5, "didn\u2019t feel", "w"},  // the typographic apostrophe
        {5, "didnt feel", "w"},
        {6, "is going to", "c"},
        {7, "is going to", "c"},
        {13, "Would", "c"},
        {13, "would", "w"},
        {13, "WOULD", "w"},
        {21, "have you ever been", "c"},
    };
    Screen s;
    s.openQuiz();
    for (const Case& k : cases) {
        SCOPED_TRACE("item " + std::to_string(k.item) + ": '" + k.typed + "'");
        s.goToPage(k.item);
        s.type(k.item, k.typed);
        ASSERT_EQ(s.text("input_txt" + std::to_string(k.item)), k.typed);
        s.check(k.item);
        EXPECT_EQ(s.mark(), k.mark);
        EXPECT_EQ(s.text("input_txt" + std::to_string(k.item)), k.typed);  // the check changes no text
    }
}

TEST(QuizCheck, EachCheckJudgesTheEntryAsItThenStands) {
    Screen s;
    s.openQuiz();
    s.goToPage(2);
    s.type(2, "is wait");
    s.check(2);
    EXPECT_EQ(s.mark(), "w");
    s.type(2, "is waiting");
    s.check(2);
    EXPECT_EQ(s.mark(), "c");
    s.check(2);
    EXPECT_EQ(s.mark(), "c");
}

TEST(QuizCheck, ShowAnswerFillsTheAnswerFieldButTheCheckStillJudgesTheEntry) {
    Screen s;
    s.openQuiz();
    s.goToPage(20);
    s.type(20, "should take umbrella");
    s.check(20);
    ASSERT_EQ(s.mark(), "w");

    s.showAnswer(20);
    EXPECT_EQ(s.text("c20"), "should take an umbrella");
    EXPECT_EQ(s.mark(), "n");
    EXPECT_EQ(s.text("input_txt20"), "should take umbrella");

    s.check(20);
    EXPECT_EQ(s.mark(), "w");
    s.showAnswer(20);  // shown again: replaced, not appended
    EXPECT_EQ(s.text("c20"), "should take an umbrella");
}

// Every item, on its own page, with its own controls: its course answer marks "c", and its
// show-answer control shows exactly that answer. Page 11 carries no item.
TEST(QuizCheck, EveryItemAcceptsItsAnswerOnItsOwnPage) {
    Screen s;
    s.openQuiz();
    for (int page = 1; page <= 21; ++page) {
        SCOPED_TRACE(page);
        s.goToPage(page);
        ASSERT_EQ(s.page(), page);
        EXPECT_EQ(s.mark(), "n");
        auto answer = kCourseAnswers.find(page);
        if (answer == kCourseAnswers.end()) {
            EXPECT_EQ(page, 11);
            continue;
        }
        const std::string n = std::to_string(page);
        s.showAnswer(page);
        EXPECT_EQ(s.text("c" + n), answer->second);
        s.type(page, answer->second);
        s.check(page);
        EXPECT_EQ(s.mark(), "c");
    }
}

// The logic knows no answer of its own: it takes each one from its page.
TEST(QuizCheck, TheAnswerIsTheOneThePageHandsOver) {
    Layout layout;
    layout.answers[4] = "ate";
    Screen s(layout);
    s.openQuiz();
    s.goToPage(4);
    s.type(4, "had");
    s.check(4);
    EXPECT_EQ(s.mark(), "w");
    s.type(4, "ate");
    s.check(4);
    EXPECT_EQ(s.mark(), "c");
}

// A page that hands over no answer leaves its item with none: not even an empty entry is
// right, and showing the answer shows nothing.
TEST(QuizCheck, AnItemWithoutAnAnswerIsNeverRight) {
    Layout layout;
    layout.answers.erase(2);
    Screen s(layout);
    s.openQuiz();
    s.goToPage(2);
    s.check(2);
    EXPECT_EQ(s.mark(), "w");
    s.showAnswer(2);
    EXPECT_EQ(s.text("c2"), "");
    EXPECT_EQ(s.mark(), "n");
}

// ---- paging --------------------------------------------------------------------------------

TEST(QuizPaging, EnteringAPageClearsTheMark) {
    Screen s;
    s.openQuiz();
    s.goToPage(8);
    s.type(8, "was walking");
    s.check(8);
    ASSERT_EQ(s.mark(), "c");
    s.next();
    EXPECT_EQ(s.page(), 9);
    EXPECT_EQ(s.mark(), "n");
    s.check(9);
    ASSERT_EQ(s.mark(), "w");
    s.previous();
    EXPECT_EQ(s.page(), 8);
    EXPECT_EQ(s.mark(), "n");
}

TEST(QuizPaging, SteppingPastEitherEndKeepsPageAndMark) {
    Screen s;
    s.openQuiz();
    s.check(1);
    ASSERT_EQ(s.mark(), "w");
    EXPECT_FALSE(s.exists("quizehome/levelqiz/prevp"));  // page 1 offers no way back ...
    s.pages().prevFrame();                                // ... and a step back stays put
    EXPECT_EQ(s.page(), 1);
    EXPECT_EQ(s.mark(), "w");

    s.goToPage(21);
    s.type(21, "have you ever been");
    s.check(21);
    ASSERT_EQ(s.mark(), "c");
    s.next();
    EXPECT_EQ(s.page(), 21);
    EXPECT_EQ(s.mark(), "c");
    EXPECT_FALSE(s.pages().playing());
}

TEST(QuizPaging, PageElevenHasNoItemAndStaysOnScreen) {
    Screen s;
    s.openQuiz();
    s.goToPage(10);
    s.type(10, "was having a shower");
    s.check(10);
    ASSERT_EQ(s.mark(), "c");

    s.next();
    EXPECT_EQ(s.page(), 11);
    EXPECT_EQ(s.mark(), "n");
    for (const char* name : {"input_txt11", "s11", "ca11", "c11"})
        EXPECT_FALSE(s.exists(std::string("quizehome/levelqiz/") + name)) << name;
    s.tick(30);
    EXPECT_EQ(s.page(), 11);  // a step left it stopped

    s.next();
    EXPECT_EQ(s.page(), 12);
    s.previous();
    s.previous();
    EXPECT_EQ(s.page(), 10);
}

}  // namespace
