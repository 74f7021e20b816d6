// The lesson menu's choices and the title clip that keeps the picture in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "course_facts.h"
#include "course_fixture.h"

namespace {

using fixture::Course;

// True only while the track still stands on the label's own frame, so call it before any tick
// carries the track past its cue.
bool speaksFrom(Course& c, const char* track, const std::string& label) {
    engine::Clip& t = c.clip(track);
    return t.playing() && t.currentFrame() == t.symbol().frameOfLabel(label);
}

TEST(LessonChoice, EachLessonMovesConversationTitlePictureAndVocabularyTogether) {
    struct Case {
        int lesson;
        // Labels are compared exactly, including case: the pictures run from "L1" to "L6" and then
        // from "l7" to "l10".
        const char *track, *cue, *picture;
    };
    const Case cases[] = {
        {1, "mysound", "mm1", "L1"},       {2, "mysound", "s28", "L2"},   {3, "mysound", "s61", "L3"},
        {4, "mysound", "s83", "L4"},       {5, "mysound", "s116", "L5"},  {6, "mysound", "s139", "L6"},
        {7, "mysound2", "s170", "l7"},     {8, "mysound2", "sx191", "l8"}, {9, "mysound2", "s215", "l9"},
        {10, "mysound3", "s253", "l10"},
    };
    // One course goes through all ten lessons, so each choice is made from the lesson before it,
    // including the moves to another track at lessons 7 and 10.
    Course c;
    c.start();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lesson);
        const int firstLine = course_facts::lesson(k.lesson).firstLine;
        c.chooseLesson(k.lesson);
        EXPECT_EQ(c.line(), firstLine);
        EXPECT_FALSE(c.clip("txtcon").playing());
        EXPECT_EQ(c.clip("lessontitel").currentFrame(), k.lesson);
        EXPECT_EQ(c.clip("conver1").currentLabel(), k.picture);
        EXPECT_EQ(c.clip("voc").currentLabel(), "textls" + std::to_string(k.lesson));
        EXPECT_TRUE(speaksFrom(c, k.track, k.cue));
        EXPECT_EQ(c.clip("persons").currentLabel(), fixture::portraitOf(firstLine));
        // Frame 1 is where the delay clip rests when no pause is running.
        EXPECT_EQ(c.clip("timerr/delaytime").currentFrame(), 1);
    }
}

// The tracks a lesson does not start on stop where they stand; `mysound3` is never stopped.
TEST(LessonChoice, StopsOnlyTheTracksOfItsRow) {
    struct Case {
        int lesson;
        std::string starts;
        // A track in neither `starts` nor `stopped` is expected to keep playing, as `mysound3`
        // does when lesson 1 is chosen.
        std::vector<std::string> stopped;
    };
    const Case cases[] = {{1, "mysound", {"mysound2"}},
                          {6, "mysound", {"mysound2"}},
                          {7, "mysound2", {"mysound"}},
                          {9, "mysound2", {"mysound"}},
                          {10, "mysound3", {"mysound", "mysound2"}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lesson);
        // A new course for each row, so no lesson or track state left by the previous row affects
        // the result.
        Course c;
        c.start();
        // Sets every track playing from a known frame, so a stop shows in `playing()` and an
        // unwanted move shows as a frame other than 30.
        for (const char* track : {"mysound", "mysound2", "mysound3"}) c.clip(track).gotoAndPlay(30);
        c.chooseLesson(k.lesson);
        for (const std::string track : {"mysound", "mysound2", "mysound3"}) {
            SCOPED_TRACE(track);
            const bool stopped = std::find(k.stopped.begin(), k.stopped.end(), track) != k.stopped.end();
            EXPECT_EQ(c.clip(track).playing(), !stopped);
            // The starting track is left out because the choice moves it to its cue. No tick has
            // passed, so even a track still playing must stand at 30.
            if (track != k.starts) {
                EXPECT_EQ(c.clip(track).currentFrame(), 30);
            }
        }
    }
}

TEST(LessonChoice, ChoosingTheLessonAlreadyStoodOnRestartsNothingButCancelsThePause) {
    Course c;
    c.start();
    c.setDelay("t4");
    c.chooseLesson(7);
    c.tick(20);
    // Twenty ticks have carried the track past its cue, so a restart would show as a different
    // frame. Nothing ticks between here and the comparison, which can therefore be exact.
    const int spoken = c.clip("mysound2").currentFrame();
    c.clip("timerr/delaytime").gotoAndPlay("t4");  // as if a cue had started a pause
    c.chooseLesson(7);
    EXPECT_EQ(c.clip("mysound2").currentFrame(), spoken);
    EXPECT_TRUE(c.clip("mysound2").playing());
    EXPECT_EQ(c.clip("timerr/delaytime").currentFrame(), 1);
}

TEST(LessonChoice, LessonSevenWhileLessonEightSpeaksMovesTheSameTrackToLessonSeven) {
    Course c;
    c.start();
    // Lessons 7 and 8 share `mysound2`, so a track that is already playing must not be taken to
    // mean that the chosen lesson is already under way.
    c.chooseLesson(8);
    c.tick(10);
    c.chooseLesson(7);
    EXPECT_TRUE(speaksFrom(c, "mysound2", "s170"));
}

TEST(LessonChoice, HoverPlaysTheLessonButtonAndAClickDoesNot) {
    Course c;
    c.start();
    engine::Clip& button = c.clip("lessonmenu/lesson3");
    EXPECT_TRUE(button.handCursor());
    // Stopping the button before each step makes `playing()` show what that step alone did. Both
    // entering and leaving with the pointer start it.
    button.stop();
    c.pointerTo("lessonmenu/lesson3");
    EXPECT_TRUE(button.playing());
    button.stop();
    c.pointerAway();
    EXPECT_TRUE(button.playing());
    button.stop();
    c.click("lessonmenu/lesson3");  // the pointer comes in again: that plays it, the click not
    button.stop();
    // The pointer is already over the button, so this press and release come without a new entry
    // and show the click's effect alone.
    c.engine().pointerDown();
    c.engine().pointerUp();
    EXPECT_FALSE(button.playing());
    EXPECT_EQ(c.line(), 61);
}

TEST(Titles, RunningOnIntoTheNextLessonMovesTitleAndPictureButNotTheVocabularyPage) {
    Course c;
    c.start();
    c.setDelay("t1");
    c.chooseLesson(1);
    c.clip("txtcon").gotoAndStop(27);
    ASSERT_GE(c.ticksUntil([&] { return c.line() == 28; }), 0);
    EXPECT_EQ(c.clip("lessontitel").currentFrame(), 2);
    EXPECT_EQ(c.clip("conver1").currentLabel(), "L2");
    // Still the page set by choosing lesson 1: running on changes the title, picture and portrait
    // but not this clip.
    EXPECT_EQ(c.clip("voc").currentLabel(), "textls1");
    EXPECT_EQ(c.clip("persons").currentLabel(), fixture::portraitOf(28));
}

// Stepping back into lesson 1 brings its picture back too, not only its title.
TEST(Titles, SteppingBackIntoLessonOneSetsItsPicture) {
    Course c;
    c.start();
    c.chooseLesson(2);
    c.click("prevb");
    EXPECT_EQ(c.line(), 27);
    EXPECT_EQ(c.clip("lessontitel").currentFrame(), 1);
    EXPECT_EQ(c.clip("conver1").currentLabel(), "L1");
}

// The fixture creates `conver1` before `lessontitel`, so the title's creation could reach it.
TEST(Titles, TheTitleClipsCreationLeavesThePictureAlone) {
    Course c;
    // Starts the engine directly and chooses no lesson, so the frame read next is what creation
    // alone left.
    c.engine().start();
    EXPECT_EQ(c.clip("conver1").currentFrame(), 1);
}

}  // namespace
