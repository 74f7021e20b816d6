// The vocabulary pages: opening, closing and the page following the lesson chosen last.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "vocabulary_screen.h"

namespace {

using vocabulary_test::kSegments;
using vocabulary_test::Screen;
using vocabulary_test::Segment;

TEST(VocabularyPages, FreshStartOpensAndClosesLessonOnesPage) {
    Screen s;
    EXPECT_EQ(s.voc().currentFrame(), 1);
    EXPECT_FALSE(s.voc().playing());
    EXPECT_FALSE(s.exists("voc/exitt"));

    s.openPage();
    EXPECT_EQ(s.voc().currentFrame(), 15);
    ASSERT_TRUE(s.exists("voc/exitt"));
    EXPECT_TRUE(s.clip("voc/exitt").handCursor());

    s.closePage();
    EXPECT_EQ(s.voc().currentFrame(), 1);
    EXPECT_EQ(s.voc().currentLabel(), "textls1");
    EXPECT_FALSE(s.exists("voc/exitt"));
}

// For every lesson: the choice rests `voc` on its label; the button plays exactly the opening
// run into the open frame; the exit plays the closing run and the return frame sends `voc` back
// to the same label. `voc` never reaches the frame after the last segment.
TEST(VocabularyPages, EachLessonOpensItsOwnPageAndClosesIntoItsOwnLabel) {
    Screen s;
    for (const Segment& seg : kSegments) {
        SCOPED_TRACE(seg.label);
        s.chooseLesson(seg.lesson);
        EXPECT_EQ(s.voc().currentFrame(), seg.labelFrame);
        EXPECT_FALSE(s.voc().playing());

        s.openVocabulary();
        EXPECT_EQ(s.ticksUntilVocStops(), seg.openFrame - seg.labelFrame);
        EXPECT_EQ(s.voc().currentFrame(), seg.openFrame);

        s.click("voc/exitt");
        int highest = s.voc().currentFrame();
        while (s.voc().playing()) {
            s.tick();
            highest = std::max(highest, s.voc().currentFrame());
        }
        EXPECT_EQ(highest, seg.returnFrame - 1);  // the return frame is left at once
        EXPECT_EQ(s.voc().currentFrame(), seg.labelFrame);
        EXPECT_EQ(s.voc().currentLabel(), seg.label);

        s.openPage();  // a second opening shows the same lesson's page
        EXPECT_EQ(s.voc().currentFrame(), seg.openFrame);
        s.closePage();
        EXPECT_EQ(s.voc().currentFrame(), seg.labelFrame);
    }
}

TEST(VocabularyPages, ChoosingALessonWhilePageIsOpenOpeningOrClosingDropsItAtOnce) {
    struct Case {
        const char* moment;
        int ticksAfterOpen;
        int ticksAfterExit;  // -1: no exit click
    };
    const Case cases[] = {{"open", 100, -1}, {"opening", 5, -1}, {"closing", 100, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.moment);
        Screen s;
        s.chooseLesson(8);
        s.openVocabulary();
        s.tick(k.ticksAfterOpen);
        if (k.ticksAfterExit >= 0) {
            s.click("voc/exitt");
            s.tick(k.ticksAfterExit);
        }
        ASSERT_TRUE(s.voc().playing() || s.voc().currentFrame() == 210);

        s.chooseLesson(3);
        EXPECT_EQ(s.voc().currentFrame(), 55);
        EXPECT_FALSE(s.voc().playing());
        EXPECT_FALSE(s.exists("voc/exitt"));
        s.tick(30);
        EXPECT_EQ(s.voc().currentFrame(), 55);  // no closing run follows

        s.openPage();
        EXPECT_EQ(s.voc().currentFrame(), 70);
    }
}

TEST(VocabularyPages, VocabularyButtonClosesAnOpenPageAndChangesNothingWhilePlaying) {
    Screen s;
    s.chooseLesson(6);
    s.openPage();
    s.openVocabulary();  // while open: closes like the exit control
    EXPECT_GE(s.ticksUntilVocStops(), 0);
    EXPECT_EQ(s.voc().currentFrame(), 139);

    s.openVocabulary();
    s.tick(3);
    s.openVocabulary();  // while opening: plays on unchanged
    EXPECT_EQ(s.ticksUntilVocStops(), 15 - 3);
    EXPECT_EQ(s.voc().currentFrame(), 154);

    s.click("voc/exitt");
    s.tick(2);
    s.openVocabulary();  // while closing: plays on unchanged
    EXPECT_GE(s.ticksUntilVocStops(), 0);
    EXPECT_EQ(s.voc().currentFrame(), 139);
}

// After pages of several lessons have been opened, one exit click closes the page once, into
// its own label, not into the label of a page opened earlier.
TEST(VocabularyPages, AfterSeveralLessonsTheExitClosesIntoTheCurrentLesson) {
    Screen s;
    for (int lesson : {2, 9, 4}) {
        s.chooseLesson(lesson);
        s.openPage();
    }
    ASSERT_EQ(s.voc().currentFrame(), 98);
    s.click("voc/exitt");
    s.tick(1);
    EXPECT_EQ(s.voc().currentFrame(), 99);  // one play: one frame a tick
    EXPECT_GE(s.ticksUntilVocStops(), 0);
    EXPECT_EQ(s.voc().currentLabel(), "textls4");
}

// The exit control is a hover toggle on pointer-enter and pointer-out. Pointer-out also comes
// when the pointer crosses from `exitt` onto its own interactive part, where no pointer-leave
// comes, so that crossing plays it too.
TEST(VocabularyPages, ExitPlaysOnPointerEnterAndOnEveryPointerOut) {
    Screen s;
    s.openPage();
    engine::Clip& exit = s.clip("voc/exitt");

    exit.stop();
    s.pointerTo(vocabulary_test::kExitBody);
    EXPECT_TRUE(exit.playing()) << "pointer-enter";

    exit.stop();
    s.pointerTo(vocabulary_test::kExitPart);
    EXPECT_TRUE(exit.playing()) << "pointer-out on crossing onto its part";

    exit.stop();
    s.pointerTo(vocabulary_test::kExitBody);
    EXPECT_TRUE(exit.playing()) << "pointer-out of the part reaches exitt";

    exit.stop();
    s.pointerAway();
    EXPECT_TRUE(exit.playing()) << "pointer-out on leaving";
    EXPECT_EQ(s.voc().currentFrame(), 15);  // hovering never closes the page
}

// The page follows the lesson menu only: a conversation that runs on into the next lesson
// leaves `voc` on the page of the lesson chosen last.
TEST(VocabularyPages, ConversationRunningOnDoesNotMoveThePage) {
    Screen s;
    s.chooseLesson(5);
    s.engine().find("txtcon")->gotoAndStop("l6");  // the conversation reaches lesson 6
    s.openPage();
    EXPECT_EQ(s.voc().currentFrame(), 126);
}

}  // namespace
