// The grammar section of the compiled course, driven as a learner would: clicks at the centre
// of what a control draws, through the main screen's grammar button. That the compiled tracks
// carry the cue frames and segment labels the decks rely on, `coursec --check` proves on the
// same bundle (ctest's coursec_check_course).
#include <gtest/gtest.h>

#include <algorithm>

#include "course_driver.h"
#include "grammar_fixture.h"

namespace {

using course_test::Course;
using grammar_test::deckPath;
using grammar_test::trackPath;

// Open the section, open topic 1 with tab 6, start it, let a cue turn the slide, step, exit.
TEST(GrammarOnTheCourse, TopicOneNarratesTurnsAndExits) {
    Course c;
    c.tick(210);
    EXPECT_TRUE(c.click("a1"));
    c.tick(150);
    EXPECT_TRUE(c.click("grammar/grammer/movieClip_6"));
    c.tick(20);
    ASSERT_EQ(c.label("grammar/grammer/movieClip_6"), "g2");
    ASSERT_EQ(c.frame(grammar_test::stagePath(1)), 11);

    EXPECT_TRUE(c.click(deckPath(1) + "/startg"));
    EXPECT_EQ(c.frame(deckPath(1)), 2);
    EXPECT_EQ(c.frame(trackPath("l1")), 2);
    c.tick(5);
    EXPECT_TRUE(c.sounds("/grammar/Gsoundg/l1"));

    // Three frames before the compiled track's first slide cue: the cue turns the slide.
    engine::Clip& track = c.clip(trackPath("l1"));
    track.gotoAndPlay(track.symbol().frameSet("cue").front() - 3);
    c.tick(3);
    EXPECT_EQ(c.frame(deckPath(1)), 3);
    EXPECT_EQ(c.label(trackPath("l1")), "l2");

    EXPECT_TRUE(c.click(deckPath(1) + "/nextgarmar6"));
    EXPECT_EQ(c.frame(deckPath(1)), 4);
    EXPECT_EQ(c.label(trackPath("l1")), "l3");

    c.tick(60);  // the exit holder has wired `exitg` long since
    EXPECT_TRUE(c.click("grammar/grammer/exitholder/exitg"));
    EXPECT_EQ(c.frame(trackPath("l1")), 1);
    EXPECT_FALSE(c.playing(trackPath("l1")));
    EXPECT_EQ(c.frame("grammar/grammer"), 1);
    EXPECT_TRUE(c.clip("grammar/grammer").children().empty());
}

}  // namespace
