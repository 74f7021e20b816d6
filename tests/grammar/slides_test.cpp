// Grammar slides and narration: the decks, their tracks and the stages that hold them.
#include <gtest/gtest.h>

#include <algorithm>

#include "grammar_fixture.h"

namespace {

using grammar_test::deckPath;
using grammar_test::labelFrame;
using grammar_test::Section;
using grammar_test::stagePath;
using grammar_test::trackPath;

struct Topic {
    int number;
    std::string track;
    int lastSlideFrame;
};
const Topic kTopics[] = {{1, "l1", 9}, {2, "l2", 4}, {3, "l3", 4}, {4, "l4p1", 4}, {5, "l5", 4}, {6, "l6", 7}};

void expectSilent(Section& s, const std::string& track) {
    EXPECT_EQ(s.frame(trackPath(track)), 1) << track;
    EXPECT_FALSE(s.playing(trackPath(track))) << track;
}

// An open topic on its start screen, tracks at rest.
Section& openedOn(Section& s, int topic) {
    s.openToClosedTabs();
    s.openTopic(topic);
    EXPECT_EQ(s.frame(stagePath(topic)), 11);
    EXPECT_EQ(s.frame(deckPath(topic)), 1);
    return s;
}

void PrintTo(const Topic& t, std::ostream* os) { *os << "topic " << t.number; }

class NarratedRun : public ::testing::TestWithParam<Topic> {};

// Left alone after `startg`, the narration turns every slide exactly at its cue, runs straight
// on into the next segment, and stops on the final stop frame with the deck on the last slide.
// The two spare tracks of topic 4 never move.
TEST_P(NarratedRun, NarrationTurnsTheSlidesAtItsCuesAndStopsAtTheEnd) {
    const Topic& t = GetParam();
    const auto& facts = grammar_test::trackFacts(t.track);
    Section s;
    openedOn(s, t.number);
    s.click(deckPath(t.number) + "/startg");
    EXPECT_EQ(s.frame(deckPath(t.number)), 2);
    EXPECT_EQ(s.frame(trackPath(t.track)), 2);
    EXPECT_TRUE(s.playing(trackPath(t.track)));

    std::vector<int> turnedOn;  // track frames standing after each tick that turned a slide
    int slide = 2;
    for (int i = 0; i < facts.end + 10; ++i) {
        s.tick();
        if (s.frame(deckPath(t.number)) != slide) {
            EXPECT_EQ(s.frame(deckPath(t.number)), slide + 1);
            slide = s.frame(deckPath(t.number));
            turnedOn.push_back(s.frame(trackPath(t.track)));
            EXPECT_TRUE(s.playing(trackPath(t.track)));
        }
        if (t.number == 4) {
            ASSERT_EQ(s.frame(trackPath("l4p2")) + s.frame(trackPath("l4p3")), 2) << "at tick " << i;
            ASSERT_FALSE(s.playing(trackPath("l4p2")) || s.playing(trackPath("l4p3")));
        }
    }
    std::vector<int> labelFrames;
    for (const std::string& label : facts.labels) labelFrames.push_back(labelFrame(t.track, label));
    EXPECT_EQ(turnedOn, labelFrames);
    EXPECT_EQ(s.frame(deckPath(t.number)), t.lastSlideFrame);
    EXPECT_EQ(s.frame(trackPath(t.track)), facts.end);
    EXPECT_FALSE(s.playing(trackPath(t.track)));
}
INSTANTIATE_TEST_SUITE_P(Topics, NarratedRun, ::testing::ValuesIn(kTopics));

struct StepCase {
    int topic;
    std::string track;
    int fromFrame;               // deck frame reached by startg and Next clicks
    std::string control;         // then one click on this
    int deckFrame;               // where the deck stands afterwards
    std::string segment;         // the segment label the track plays from ("" = frame 2)
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << "topic " << c.topic << " frame " << c.fromFrame << " " << c.control;
}

class Step : public ::testing::TestWithParam<StepCase> {};

// Every step enters a slide whose action restarts the narration at that slide's segment.
TEST_P(Step, StepButtonsMoveOneSlideAndRestartItsNarration) {
    const StepCase& c = GetParam();
    Section s;
    openedOn(s, c.topic);
    s.click(deckPath(c.topic) + "/startg");
    while (s.frame(deckPath(c.topic)) < c.fromFrame) s.click(deckPath(c.topic) + "/nextgarmar6");
    s.tick(20);
    s.click(deckPath(c.topic) + "/" + c.control);
    EXPECT_EQ(s.frame(deckPath(c.topic)), c.deckFrame);
    EXPECT_FALSE(s.playing(deckPath(c.topic)));
    EXPECT_EQ(s.frame(trackPath(c.track)), c.segment.empty() ? 2 : labelFrame(c.track, c.segment));
    EXPECT_TRUE(s.playing(trackPath(c.track)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Step,
    ::testing::Values(StepCase{1, "l1", 4, "Prevgarmar6", 3, "l2"}, StepCase{1, "l1", 4, "nextgarmar6", 5, "l4"},
                      StepCase{1, "l1", 3, "Prevgarmar6", 2, ""}, StepCase{1, "l1", 8, "nextgarmar6", 9, "l8"},
                      StepCase{2, "l2", 2, "nextgarmar6", 3, "l1"}, StepCase{4, "l4p1", 4, "Prevgarmar6", 3, "l1"},
                      StepCase{5, "l5", 3, "nextgarmar6", 4, "l2"}, StepCase{6, "l6", 7, "Prevgarmar6", 6, "l4"},
                      StepCase{6, "l6", 6, "nextgarmar6", 7, "gg"}, StepCase{3, "l3", 3, "nextgarmar6", 4, "l2"}));

// Next on the last slide stays put and runs nothing: the narration goes on where it was.
TEST(Slides, NextOnTheLastSlideDoesNothing) {
    Section s;
    openedOn(s, 6);
    s.click(deckPath(6) + "/startg");
    for (int i = 0; i < 5; ++i) s.click(deckPath(6) + "/nextgarmar6");
    ASSERT_EQ(s.frame(deckPath(6)), 7);
    s.tick(40);
    const int spoken = s.frame(trackPath("l6"));
    s.click(deckPath(6) + "/nextgarmar6");
    EXPECT_EQ(s.frame(deckPath(6)), 7);
    EXPECT_EQ(s.frame(trackPath("l6")), spoken);
    EXPECT_TRUE(s.playing(trackPath("l6")));
    s.click(deckPath(6) + "/Prevgarmar6");
    EXPECT_EQ(s.frame(deckPath(6)), 6);
}

// Opening a second topic silences the first, whose deck keeps its slide; closing the second
// silences again; the first's next step starts the narration of the slide entered.
TEST(Slides, SecondTopicSilencesTheFirstWhichKeepsItsSlide) {
    Section s;
    openedOn(s, 1);
    s.click(deckPath(1) + "/startg");
    s.click(deckPath(1) + "/nextgarmar6");
    s.tick(50);
    ASSERT_TRUE(s.playing(trackPath("l1")));

    s.openTopic(2);  // tab 5: tabs 5 and 6 open
    expectSilent(s, "l1");
    EXPECT_EQ(s.frame(deckPath(1)), 3);
    s.click(deckPath(2) + "/startg");
    ASSERT_TRUE(s.playing(trackPath("l2")));

    s.clickClose(5);
    s.settle();
    expectSilent(s, "l2");
    expectSilent(s, "l1");
    EXPECT_EQ(s.frame(stagePath(2)), 1);
    EXPECT_EQ(s.frame(stagePath(1)), 11);
    EXPECT_EQ(s.frame(deckPath(1)), 3);

    s.click(deckPath(1) + "/nextgarmar6");
    EXPECT_EQ(s.frame(deckPath(1)), 4);
    EXPECT_EQ(s.frame(trackPath("l1")), labelFrame("l1", "l3"));
    EXPECT_TRUE(s.playing(trackPath("l1")));
}

// Closing a narrating topic silences it and puts the deck back on its start screen, from which
// `startg` works again after reopening. Both reset frames (12 and 13) are covered.
TEST(Slides, ClosingAStageSilencesItAndReopensOnTheStartScreen) {
    for (const Topic& t : {kTopics[0], kTopics[3], kTopics[5]}) {
        SCOPED_TRACE(t.number);
        Section s;
        openedOn(s, t.number);
        s.click(deckPath(t.number) + "/startg");
        s.click(deckPath(t.number) + "/nextgarmar6");
        s.tick(10);
        s.clickClose(7 - t.number);
        s.tick(3);  // the stage's closing run shows the deck's start screen
        EXPECT_EQ(s.frame(stagePath(t.number)), 15);
        EXPECT_EQ(s.frame(deckPath(t.number)), 1);
        s.settle();
        expectSilent(s, t.track);
        EXPECT_EQ(s.frame(stagePath(t.number)), 1);
        EXPECT_FALSE(s.playing(stagePath(t.number)));

        s.openTopic(t.number);
        EXPECT_EQ(s.frame(deckPath(t.number)), 1);
        expectSilent(s, t.track);
        s.click(deckPath(t.number) + "/startg");
        EXPECT_EQ(s.frame(deckPath(t.number)), 2);
        EXPECT_EQ(s.frame(trackPath(t.track)), 2);
    }
}

// A board tab click on tab 4 opens three stages, each silencing every grammar track as it
// opens; the tracks that sound stop where nothing restarts them.
TEST(Slides, OpeningAnyStageSilencesEveryTrack) {
    Section s;
    s.openToClosedTabs();
    for (const auto& t : grammar_test::trackFacts()) s.clip(trackPath(t.instance)).gotoAndPlay(5);
    s.log.clear();
    s.clickTab(4);
    s.tick();  // tabs 4 to 6 enter frame 142 and open stages 3, 2 and 1
    for (const auto& t : grammar_test::trackFacts()) expectSilent(s, t.instance);
    std::vector<std::string> opened = s.logOf({"stageg1", "stageg2", "stageg3", "stageg4"});
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (std::vector<std::string>{"stageg1:2", "stageg2:2", "stageg3:2"}));
}

}  // namespace
