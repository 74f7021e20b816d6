// The grammar topic board: opening and exit of the section, the accordion of the six tabs and
// the hover clips.
#include <gtest/gtest.h>

#include "grammar_fixture.h"

namespace {

using grammar_test::Section;
using grammar_test::stagePath;
using grammar_test::tabPath;

constexpr int kClosed = 141, kOpen = 150;

// Where each tab rests and whether its stage stands open, tab 1 first.
struct Rest {
    int tabFrame[6];
};

void expectRest(Section& s, const Rest& want) {
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("tab " + std::to_string(n));
        EXPECT_EQ(s.frame(tabPath(n)), want.tabFrame[n - 1]);
        EXPECT_FALSE(s.playing(tabPath(n)));
        // Tab n drives the stage of topic 7 - n: open (frame 11) exactly while the tab is.
        EXPECT_EQ(s.frame(stagePath(7 - n)), want.tabFrame[n - 1] == kOpen ? 11 : 1);
    }
}

Rest openFrom(int first) {
    Rest r{};
    for (int n = 1; n <= 6; ++n) r.tabFrame[n - 1] = n >= first ? kOpen : kClosed;
    return r;
}

TEST(Section, ClosedBoardHoldsNothingAndOpeningCreatesTheBoardsChildren) {
    Section s;
    EXPECT_EQ(s.frame(grammar_test::kBoard), 1);
    EXPECT_FALSE(s.playing(grammar_test::kBoard));
    EXPECT_TRUE(s.clip(grammar_test::kBoard).children().empty());

    s.openSection();
    for (int n = 1; n <= 6; ++n) EXPECT_TRUE(s.exists(tabPath(n)));
    EXPECT_TRUE(s.exists(stagePath(1)));
    s.tick(400);
    EXPECT_EQ(s.frame(grammar_test::kBoard), 365);
    EXPECT_FALSE(s.playing(grammar_test::kBoard));
    expectRest(s, openFrom(7));  // all closed, every stage closed
    EXPECT_EQ(s.frame("grammar/grammer/exitholder"), 52);
    // The hover holders end their appearance runs at rest.
    const std::pair<std::string, int> holders[] = {{"but5", 28}, {"but4", 36}, {"but3", 36},
                                                   {"but6", 36}, {"but1", 36}, {"but6", 36}};
    for (int n = 1; n <= 6; ++n) {
        const std::string holder = tabPath(n) + "/" + holders[n - 1].first;
        EXPECT_EQ(s.frame(holder), holders[n - 1].second) << holder;
        EXPECT_FALSE(s.playing(holder)) << holder;
    }
    // The exit holder's frame 43 holds the background on frame 2 while the section is open.
    EXPECT_EQ(s.frame("grammar/grammarbackground"), 2);
    EXPECT_FALSE(s.playing("grammar/grammarbackground"));
}

// During the intro runs every tab is playing already: clicks change nothing.
TEST(Section, ClicksDuringTheIntroChangeNothing) {
    Section s;
    s.openSection();
    s.tick(60);
    for (int n = 1; n <= 6; ++n) s.clickTab(n);
    s.tick(grammar_test::kIntroTicks - 60);
    expectRest(s, openFrom(7));
}

class BoardTabClick : public ::testing::TestWithParam<int> {};

// From all closed, a click on tab N opens tabs N to 6, which open stages 1 to 7 - N.
TEST_P(BoardTabClick, OpensTheClickedTabAndEveryHigherOne) {
    const int tab = GetParam();
    Section s;
    s.openToClosedTabs();
    s.clickTab(tab);
    s.settle();
    expectRest(s, openFrom(tab));
}
INSTANTIATE_TEST_SUITE_P(Tabs, BoardTabClick, ::testing::Range(1, 7));

// Open tabs bounce on frame 151 back to "g2" without reopening their stages; closed lower
// tabs are not touched by a click on a higher one.
TEST(Section, ClickOnAnOpenTabBouncesAndKeepsItOpen) {
    Section s;
    s.openToClosedTabs();
    s.clickTab(3);
    s.settle();
    for (int n = 3; n <= 6; ++n) {
        s.log.clear();
        s.clickTab(n);
        s.tick();
        expectRest(s, openFrom(3));
        EXPECT_TRUE(s.logOf({"stageg1", "stageg2", "stageg3", "stageg4"}).empty()) << "a stage moved";
        s.settle();
        expectRest(s, openFrom(3));
    }
    s.clickTab(2);
    s.settle();
    expectRest(s, openFrom(2));
}

struct CloseCase {
    int openFrom;                          // tabs open before the close
    int closed;                            // tab whose close control is clicked
    int restFrom;                          // tabs open afterwards: restFrom..6
    std::vector<std::string> closingOrder; // tabs entering "g3", then stages entering "g2"
};

class TabClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(TabClose, ClosesTheTabAndEveryOpenLowerOneNearestFirst) {
    const CloseCase& c = GetParam();
    Section s;
    s.openToClosedTabs();
    s.clickTab(c.openFrom);
    s.settle();
    s.log.clear();
    s.clickClose(c.closed);
    std::vector<std::string> entered = s.logOf({"movieClip_1", "movieClip_2", "movieClip_3", "movieClip_4",
                                                "movieClip_5", "movieClip_6", "stageg1", "stageg2", "stageg3",
                                                "stageg4", "stageg5", "stageg6"});
    EXPECT_EQ(entered, c.closingOrder);
    s.settle();
    expectRest(s, openFrom(c.restFrom));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TabClose,
    ::testing::Values(
        CloseCase{1, 3, 4, {"movieClip_3:152", "stageg4:12", "movieClip_2:152", "stageg5:12", "movieClip_1:152", "stageg6:12"}},
        CloseCase{1, 6, 7,
                  {"movieClip_6:152", "stageg1:12", "movieClip_5:152", "stageg2:12", "movieClip_4:152", "stageg3:12",
                   "movieClip_3:152", "stageg4:12", "movieClip_2:152", "stageg5:12", "movieClip_1:152", "stageg6:12"}},
        CloseCase{1, 1, 2, {"movieClip_1:152", "stageg6:12"}},
        // Tabs 1 and 2 are closed already: only tab 4 and the open tab 3 close.
        CloseCase{3, 4, 5, {"movieClip_4:152", "stageg3:12", "movieClip_3:152", "stageg4:12"}}));

// The close control is wired only on "g2": a click on it during the opening run reaches only
// the board tab click.
TEST(Section, CloseControlDuringTheOpeningRunDoesNotClose) {
    Section s;
    s.openToClosedTabs();
    s.clickTab(5);
    s.tick(6);  // tab 5 on frame 147: its close control stands, unwired
    ASSERT_TRUE(s.exists(tabPath(5) + "/movieClip_9"));
    s.clickClose(5);
    s.settle();
    expectRest(s, openFrom(5));
}

// A lower tab still opening when a higher tab closes carries no "g2": it finishes opening.
TEST(Section, LowerTabInItsOpeningRunDoesNotClose) {
    Section s;
    s.openToClosedTabs();
    s.clickTab(4);
    s.settle();
    s.clickTab(3);
    s.tick(3);
    s.clickClose(5);
    s.settle();
    expectRest(s, Rest{{kClosed, kClosed, kOpen, kClosed, kClosed, kOpen}});
}

// A tab closes, rests on "g1" and opens again; tab 1's closing run is one frame longer.
TEST(Section, ClosedTabsReopen) {
    Section s;
    s.openToClosedTabs();
    s.clickTab(1);
    s.settle();
    s.clickClose(6);
    s.tick(8);
    EXPECT_EQ(s.frame(tabPath(1)), 160);
    EXPECT_EQ(s.frame(tabPath(2)), 141);
    s.settle();
    expectRest(s, openFrom(7));
    s.clickTab(2);
    s.settle();
    expectRest(s, openFrom(2));
}

void PrintTo(const CloseCase& c, std::ostream* os) { *os << "open " << c.openFrom << "-6, close " << c.closed; }

struct HoverCase {
    int tab;
    std::string button;  // the holder's push button, below the tab
    std::string close;   // the close control, below the tab
    std::string hover;   // the hover clip, below the tab
    std::string over, out;
};

void PrintTo(const HoverCase& c, std::ostream* os) { *os << "tab " << c.tab; }

class Hover : public ::testing::TestWithParam<HoverCase> {};

// The holder's push button (after its appearance run) and the close control of the open tab
// both send the hover clip to its over label and to its out label.
TEST_P(Hover, ButtonAndCloseControlRunTheHoverClip) {
    const HoverCase& c = GetParam();
    Section s;
    s.openToClosedTabs();
    const std::string hover = tabPath(c.tab) + "/" + c.hover;
    auto expectRun = [&](const std::string& label) {
        EXPECT_EQ(s.label(hover), label);
        EXPECT_TRUE(s.playing(hover));
        s.clip(hover).gotoAndStop(40);
    };
    s.pointerTo(tabPath(c.tab) + "/" + c.button);
    expectRun(c.over);
    s.pointerAway();
    expectRun(c.out);

    s.clickTab(c.tab);
    s.settle();
    const std::string close = tabPath(c.tab) + "/" + c.close;
    s.pointerTo(close);
    expectRun(c.over);
    // Crossing to the close control's own interactive child and back fires out and over again.
    s.pointerTo(close + "/glyph");
    expectRun(c.over);
    s.pointerTo(close);
    expectRun(c.over);
    s.pointerAway();
    expectRun(c.out);
}

INSTANTIATE_TEST_SUITE_P(Tabs, Hover,
                         ::testing::Values(HoverCase{1, "but5/button_1", "movieClip_13", "but5/b1", "b51", "b52"},
                                           HoverCase{2, "but4/button_2", "movieClip_12", "but4/b4", "b41", "b42"},
                                           HoverCase{3, "but3/button_3", "movieClip_11", "but3/bu3", "b51", "b52"},
                                           HoverCase{4, "but6/button_6", "movieClip_10", "but6/bu6", "b41", "b42"},
                                           HoverCase{5, "but1/button_5", "movieClip_9", "but1/bu1", "b51", "b52"},
                                           HoverCase{6, "but6/button_6", "movieClip_7", "but6/bu6", "b41", "b42"}));

// A click on the holder's push button reaches the board tab click through the tab.
TEST(Section, ClickOnTheHolderButtonOpensTheTab) {
    Section s;
    s.openToClosedTabs();
    s.click(tabPath(4) + "/but6/button_6");
    s.settle();
    expectRest(s, openFrom(4));
}

// `exitg` is a hover toggle with a hand cursor whose leave handler listens for pointer-out: it
// plays again at each crossing between it and its own interactive child.
TEST(Section, ExitButtonPlaysAtEnterAndAtEveryPointerOut) {
    Section s;
    s.openToClosedTabs();
    engine::Clip& exit = s.clip(grammar_test::kExit);
    const engine::Point onExit = s.engine().bounds(exit).centre();
    const engine::Point onShine = s.engine().bounds(s.clip(std::string(grammar_test::kExit) + "/shine")).centre();
    const engine::Point away{-500, -500};
    for (engine::Point to : {onExit, onShine, onExit, away}) {
        exit.stop();
        s.engine().pointerMove(to);
        EXPECT_TRUE(exit.playing()) << to.x << "," << to.y;
        if (to.x == onExit.x && to.y == onExit.y) {
            EXPECT_EQ(s.engine().cursor(), engine::Cursor::Hand);
        }
    }
}

// The exit silences the narration at once, plays the background from frame 2 and closes the
// board; the next opening starts afresh.
TEST(Section, ExitSilencesNarrationClosesTheBoardAndReopensAfresh) {
    Section s;
    s.openToClosedTabs();
    s.openTopic(1);
    s.click(grammar_test::deckPath(1) + "/startg");
    s.tick(30);
    ASSERT_TRUE(s.playing(grammar_test::trackPath("l1")));
    s.clip(grammar_test::trackPath("l3")).gotoAndPlay(100);

    s.click(grammar_test::kExit);
    for (const auto& t : grammar_test::trackFacts()) {
        EXPECT_EQ(s.frame(grammar_test::trackPath(t.instance)), 1) << t.instance;
        EXPECT_FALSE(s.playing(grammar_test::trackPath(t.instance))) << t.instance;
    }
    EXPECT_EQ(s.frame("grammar/grammarbackground"), 2);
    EXPECT_TRUE(s.playing("grammar/grammarbackground"));
    EXPECT_EQ(s.frame(grammar_test::kBoard), 1);
    EXPECT_FALSE(s.playing(grammar_test::kBoard));
    EXPECT_TRUE(s.clip(grammar_test::kBoard).children().empty());
    s.tick(5);
    EXPECT_EQ(s.frame(grammar_test::kBoard), 1);

    s.openToClosedTabs();
    expectRest(s, openFrom(7));
    s.openTopic(1);
    EXPECT_EQ(s.frame(grammar_test::deckPath(1)), 1);
}

}  // namespace
