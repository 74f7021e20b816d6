// The player: entering frames, go-to and step, wrapping, labels, creation and discard.
#include <gtest/gtest.h>

#include "fixture.h"

using engine::Clip;
using engine::ClipRef;
using fixture::Fixture;
using Log = std::vector<std::string>;

namespace {

// A root with one scripted child "t" of five frames; "two" and "L2" label frames 2 and 4.
struct Five : Fixture {
    Five() {
        symbol("root");
        symbol("T", 5).labels = {{"two", 2}, {"L2", 4}};
        child("root", "t", "T");
        track("T");
        start();
    }
    Clip& t() { return *at("t"); }
    // Puts t on `frame` with `playing`, quietly.
    void place(int frame, bool playing) {
        t().gotoAndStop(frame);
        playing ? t().play() : t().stop();
        log.clear();
    }
};

struct MoveCase {
    const char* name;
    int frame;
    bool playing;
    std::function<void(Clip&)> move;
    int endFrame;
    bool endPlaying;
    Log entered;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTest, EntersFramesAndSetsPlayState) {
    const MoveCase& c = GetParam();
    Five f;
    f.place(c.frame, c.playing);
    c.move(f.t());
    EXPECT_EQ(f.t().currentFrame(), c.endFrame);
    EXPECT_EQ(f.t().playing(), c.endPlaying);
    EXPECT_EQ(f.log, c.entered);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Moves, MoveTest, ::testing::Values(
    MoveCase{"GotoAndPlayOtherFrame", 1, false, [](Clip& c) { c.gotoAndPlay(3); }, 3, true, {"t:3"}},
    MoveCase{"GotoAndStopOtherFrame", 1, true, [](Clip& c) { c.gotoAndStop(3); }, 3, false, {"t:3"}},
    // The frame already stood on is not entered again: only the play state changes.
    MoveCase{"GotoAndPlaySameFrame", 3, false, [](Clip& c) { c.gotoAndPlay(3); }, 3, true, {}},
    MoveCase{"GotoAndStopSameFrame", 3, true, [](Clip& c) { c.gotoAndStop(3); }, 3, false, {}},
    MoveCase{"GotoLabel", 1, false, [](Clip& c) { c.gotoAndPlay(std::string("L2")); }, 4, true, {"t:4"}},
    MoveCase{"GotoLabelOfCurrentFrame", 2, true, [](Clip& c) { c.gotoAndStop(std::string("two")); }, 2, false, {}},
    // Labels match exactly, case included; a missing label changes nothing at all.
    MoveCase{"GotoLabelOtherCase", 1, false, [](Clip& c) { c.gotoAndPlay(std::string("l2")); }, 1, false, {}},
    MoveCase{"GotoMissingLabelKeepsPlaying", 3, true, [](Clip& c) { c.gotoAndStop(std::string("nowhere")); }, 3, true, {}},
    MoveCase{"StepForward", 2, true, [](Clip& c) { c.nextFrame(); }, 3, false, {"t:3"}},
    MoveCase{"StepBack", 2, true, [](Clip& c) { c.prevFrame(); }, 1, false, {"t:1"}},
    // Steps at the ends only stop.
    MoveCase{"StepForwardOnLast", 5, true, [](Clip& c) { c.nextFrame(); }, 5, false, {}},
    MoveCase{"StepBackOnFirst", 1, true, [](Clip& c) { c.prevFrame(); }, 1, false, {}},
    MoveCase{"PlayEntersNothing", 3, false, [](Clip& c) { c.play(); }, 3, true, {}},
    MoveCase{"StopEntersNothing", 3, true, [](Clip& c) { c.stop(); }, 3, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct TickCase {
    const char* name;
    int frame;
    bool playing;
    int ticks;
    int endFrame;
    Log entered;
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class TickTest : public ::testing::TestWithParam<TickCase> {};

TEST_P(TickTest, PlaysOnAndWraps) {
    const TickCase& c = GetParam();
    Five f;
    f.place(c.frame, c.playing);
    f.ticks(c.ticks);
    EXPECT_EQ(f.t().currentFrame(), c.endFrame);
    EXPECT_EQ(f.log, c.entered);
}

INSTANTIATE_TEST_SUITE_P(Ticks, TickTest,
                         ::testing::Values(TickCase{"OneFrame", 2, true, 1, 3, {"t:3"}},
                                           TickCase{"ToLast", 3, true, 2, 5, {"t:4", "t:5"}},
                                           // Wrapping enters frame 1 and runs its action.
                                           TickCase{"Wraps", 4, true, 3, 2, {"t:5", "t:1", "t:2"}},
                                           TickCase{"Stopped", 3, false, 4, 3, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Timeline, SingleFrameClipNeverReentersItsFrame) {
    Fixture f;
    f.symbol("root");
    f.symbol("One", 1);
    f.child("root", "one", "One");
    f.track("One");
    f.start();
    EXPECT_EQ(f.log, Log{"one:1"});
    f.ticks(3);
    EXPECT_EQ(f.log, Log{"one:1"});
    EXPECT_TRUE(f.at("one")->playing());
}

TEST(Timeline, LabelIsThatOfExactlyTheCurrentFrame) {
    Fixture f;
    f.symbol("root");
    f.symbol("T", 6).labels = {{"a", 1}, {"L2", 4}};
    f.child("root", "t", "T");
    f.start();
    const char* expected[] = {"a", "", "", "L2", "", ""};
    for (int frame = 1; frame <= 6; ++frame) {
        f.at("t")->gotoAndStop(frame);
        EXPECT_EQ(f.at("t")->currentLabel(), expected[frame - 1]) << "frame " << frame;
    }
}

// The entered frame's action sees the play state the move set, and a stop in it wins.
TEST(Timeline, PlayStateIsSetBeforeTheEnteredFramesAction) {
    struct Case {
        std::function<void(Clip&)> move;
        bool seen;
    };
    const Case cases[] = {{[](Clip& c) { c.gotoAndPlay(3); }, true},
                          {[](Clip& c) { c.gotoAndStop(3); }, false},
                          {[](Clip& c) { c.nextFrame(); }, false}};
    for (const Case& c : cases) {
        Five f;
        std::vector<bool> seen;
        f.actions["T"][3] = [&](Clip& clip) { seen.push_back(clip.playing()); };
        f.place(2, !c.seen);
        c.move(f.t());
        EXPECT_EQ(seen, std::vector<bool>{c.seen});
    }
}

// A panel that rests on frame 2: its frame 2 stops it, frame 1 has no action.
struct RestsOnTwo : Fixture {
    RestsOnTwo() {
        symbol("root");
        symbol("Q", 20);
        child("root", "q", "Q");
        action("Q", 2, [](Clip& c) { c.stop(); });
        start();
    }
    Clip& q() { return *at("q"); }
};

TEST(Timeline, NewClipShowsFrameOneForOneTickThenStopsOnTwo) {
    RestsOnTwo f;
    EXPECT_EQ(f.q().currentFrame(), 1);
    EXPECT_TRUE(f.q().playing());
    f.ticks(3);
    EXPECT_EQ(f.q().currentFrame(), 2);
    EXPECT_FALSE(f.q().playing());
}

TEST(Timeline, GotoAndPlayOntoAFrameThatStopsLeavesTheClipStopped) {
    RestsOnTwo f;
    f.q().gotoAndPlay(10);
    f.q().gotoAndPlay(2);
    EXPECT_EQ(f.q().currentFrame(), 2);
    EXPECT_FALSE(f.q().playing());
    // Resting on frame 2 already, the same request plays on from there.
    f.q().gotoAndPlay(2);
    f.ticks(1);
    EXPECT_EQ(f.q().currentFrame(), 3);
}

// Nested actions: the entered frame's action, and the actions it causes, run before the
// asker takes its next step.
TEST(Timeline, GotoRunsTheEnteredActionsNestedInsideTheAsker) {
    Fixture f;
    f.symbol("root");
    f.symbol("A", 3);
    f.symbol("B", 3);
    f.symbol("C", 3);
    f.child("root", "a", "A");
    f.child("root", "b", "B");
    f.child("root", "c", "C");
    f.action("A", 2, [&](Clip&) {
        f.at("b")->gotoAndStop(3);
        f.log.push_back("a:2 after b");
    });
    f.action("B", 3, [&](Clip&) {
        f.at("c")->gotoAndStop(2);
        f.log.push_back("b:3 after c");
    });
    f.track("C");
    f.start();
    f.log.clear();
    f.at("a")->gotoAndStop(2);
    EXPECT_EQ(f.log, (Log{"a:2", "b:3", "c:2", "b:3 after c", "a:2 after b"}));
}

// A clip told by an action during a tick to play or go to a frame stands where it was told
// for the rest of that tick, whichever order the tick moves the two clips in.
TEST(Timeline, AClipMovedDuringATickDoesNotAlsoMoveOnInThatTick) {
    struct Case {
        const char* name;
        bool targetFirst;
        std::function<void(Clip&)> order;
        int frameAfterTick;
    };
    const Case cases[] = {
        {"play, target first", true, [](Clip& b) { b.play(); }, 1},
        {"play, target last", false, [](Clip& b) { b.play(); }, 1},
        {"goto, target first", true, [](Clip& b) { b.gotoAndPlay(3); }, 3},
        {"goto, target last", false, [](Clip& b) { b.gotoAndPlay(3); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.symbol("root");
        f.symbol("A", 5);
        f.symbol("B", 5);
        if (c.targetFirst) f.child("root", "b", "B");
        f.child("root", "a", "A");
        if (!c.targetFirst) f.child("root", "b", "B");
        f.action("A", 1, [](Clip& a) { a.stop(); });
        f.action("B", 1, [](Clip& b) { b.stop(); });
        f.action("A", 2, [&](Clip&) { c.order(*f.at("b")); });
        f.start();
        f.at("a")->play();
        f.log.clear();
        f.ticks(1);
        EXPECT_EQ(f.at("b")->currentFrame(), c.frameAfterTick);
        EXPECT_TRUE(f.at("b")->playing());
        f.ticks(1);
        EXPECT_EQ(f.at("b")->currentFrame(), c.frameAfterTick + 1);
    }
}

// The exit of a panel that stands open on frame 17: going to 17 and playing runs nothing
// again, the panel plays out, wraps to frame 1 and stops there. Written as a logic class with
// a frame-action table, as the course's classes are.
class Panel : public engine::Logic<Panel> {
public:
    explicit Panel(Clip& c) : Logic(c) {
        action(1, &Panel::rest);
        action(17, &Panel::open);
    }
    void rest() {
        ++rests;
        self().stop();
    }
    void open() {
        ++opens;
        onPointer(child("exit"), engine::PointerKind::Click, "exit", [this] {
            ++exitClicks;
            self().gotoAndPlay(17);
        });
        self().stop();
    }
    static inline int rests = 0, opens = 0, exitClicks = 0;
};

TEST(Timeline, PanelOpenOnItsOpenFrameClosesWithoutRunningItAgain) {
    Panel::rests = Panel::opens = Panel::exitClicks = 0;
    Fixture f;
    f.symbol("root");
    f.symbol("P", 25);
    f.symbol("X");
    f.rect("X", {0, 0, 50, 50});
    f.child("root", "panel", "P");
    f.child("P", "exit", "X", 1, 0, {100, 100});  // stays: wiring runs again on it
    f.registry.add<Panel>("P");
    f.start();
    Clip& panel = *f.at("panel");
    EXPECT_EQ(Panel::rests, 1);

    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        panel.gotoAndPlay(2);
        f.ticks(15);
        EXPECT_EQ(panel.currentFrame(), 17);
        EXPECT_FALSE(panel.playing());
        EXPECT_EQ(Panel::opens, opening);

        f.clickAt({110, 110});
        EXPECT_EQ(Panel::exitClicks, opening);  // one call per click, however often wired
        EXPECT_EQ(Panel::opens, opening);
        EXPECT_TRUE(panel.playing());
        f.ticks(8);
        EXPECT_EQ(panel.currentFrame(), 25);
        f.ticks(1);
        EXPECT_EQ(panel.currentFrame(), 1);
        EXPECT_FALSE(panel.playing());
        EXPECT_EQ(Panel::rests, opening + 1);
    }
}

TEST(Timeline, HandlerRegisteredTwiceIsCalledOnce) {
    Fixture f;
    f.symbol("root");
    f.symbol("X");
    f.rect("X", {0, 0, 10, 10});
    f.child("root", "x", "X");
    f.start();
    int a = 0, b = 0;
    Clip& x = *f.at("x");
    for (int i = 0; i < 2; ++i) x.on(engine::PointerKind::Click, &a, "a", [&](const auto&) { ++a; });
    x.on(engine::PointerKind::Click, &a, "b", [&](const auto&) { ++b; });  // another name: another handler
    f.clickAt({5, 5});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

// Creation and discard: a child "k" placed on frames 2 to 4 of "p".
struct Span : Fixture {
    Span() {
        symbol("root");
        symbol("P", 6);
        symbol("K", 3);
        rect("K", {0, 0, 10, 10});
        child("root", "p", "P");
        child("P", "k", "K", 2, 4);
        action("P", 1, [](Clip& c) { c.stop(); });
        action("P", 2, [this](Clip& p) {
            Clip* k = p.child("k");
            log.push_back(k ? "p:2 sees k on " + std::to_string(k->currentFrame()) : "p:2 sees no k");
        });
        track("K");
        start();
        log.clear();
    }
    Clip& p() { return *at("p"); }
};

TEST(Timeline, ChildIsCreatedOnFrameOnePlayingBeforeItsParentsActionRuns) {
    Span f;
    EXPECT_EQ(f.at("p/k"), nullptr);
    f.p().gotoAndStop(2);
    EXPECT_EQ(f.log, (Log{"k:1", "p:2", "p:2 sees k on 1"}));
    ASSERT_NE(f.at("p/k"), nullptr);
    EXPECT_TRUE(f.at("p/k")->playing());
    f.ticks(1);
    EXPECT_EQ(f.at("p/k")->currentFrame(), 2);
}

TEST(Timeline, ChildLeavingTheSpanIsDiscardedAndComesBackFresh) {
    Span f;
    f.p().gotoAndStop(2);
    Clip* k = f.at("p/k");
    k->gotoAndStop(3);
    k->setVisible(false);
    engine::ColorTransform red;
    red.mul[0] = 2;
    k->setTint(red);
    int clicks = 0;
    k->on(engine::PointerKind::Click, &clicks, "c", [&](const auto&) { ++clicks; });

    f.p().gotoAndStop(4);  // still inside the span: the same clip, its state kept
    EXPECT_EQ(f.at("p/k"), k);
    EXPECT_EQ(k->currentFrame(), 3);

    f.p().gotoAndStop(5);
    EXPECT_EQ(f.at("p/k"), nullptr);
    EXPECT_FALSE(ClipRef(f.at("p/k")));

    f.log.clear();
    f.p().gotoAndStop(3);
    Clip* fresh = f.at("p/k");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(f.log, (Log{"k:1", "p:3"}));
    EXPECT_EQ(fresh->currentFrame(), 1);
    EXPECT_TRUE(fresh->playing());
    EXPECT_TRUE(fresh->visible());
    EXPECT_TRUE(fresh->tint().isIdentity());
    EXPECT_FALSE(fresh->hasPointerHandlers());
    f.clickAt({5, 5});
    EXPECT_EQ(clicks, 0);
}

TEST(Timeline, PlayingParentDiscardsAndRecreatesAsItPassesTheSpan) {
    Span f;
    f.p().play();
    f.ticks(1);  // frame 2: created
    EXPECT_NE(f.at("p/k"), nullptr);
    f.ticks(3);  // frame 5: gone
    EXPECT_EQ(f.at("p/k"), nullptr);
    f.ticks(2);  // frame 1 again: the wrap's action stops p, still without k
    EXPECT_EQ(f.p().currentFrame(), 1);
    EXPECT_EQ(f.at("p/k"), nullptr);
    EXPECT_EQ(f.log, (Log{"k:1", "p:2", "p:2 sees k on 1", "p:3", "k:2", "p:4", "k:3", "p:5", "p:6", "p:1"}));
}

TEST(Timeline, RootsChildrenExistWhenItsFrameOneActionRuns) {
    Fixture f;
    f.symbol("root", 3);
    f.symbol("K", 2);
    f.child("root", "k", "K");
    f.track("K");
    f.action("root", 1, [&](Clip& r) { f.log.push_back(r.child("k") ? "root sees k" : "root sees no k"); });
    f.start();
    EXPECT_EQ(f.log, (Log{"k:1", "root:1", "root sees k"}));
}

TEST(Timeline, HiddenClipGoesOnPlayingAndRunningActions) {
    Five f;
    f.place(1, true);
    f.t().setVisible(false);
    f.ticks(5);
    EXPECT_EQ(f.log, (Log{"t:2", "t:3", "t:4", "t:5", "t:1"}));
    EXPECT_FALSE(f.t().visible());
}

TEST(Timeline, TintIsReplacedWholeAndKeptAcrossFrames) {
    Fixture f;
    f.symbol("root");
    f.symbol("T", 3);
    f.rect("T", {0, 0, 10, 10});
    f.child("root", "t", "T");
    f.start();
    Clip& t = *f.at("t");
    engine::ColorTransform first;
    first.mul[0] = 10;
    first.add[2] = -40;
    t.setTint(first);
    engine::ColorTransform second;
    second.mul[1] = 0.5f;
    t.setTint(second);
    f.ticks(2);
    EXPECT_EQ(t.currentFrame(), 3);
    EXPECT_EQ(t.tint(), second);
    // What is drawn carries exactly that transform.
    auto list = f.engine->displayList();
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].color, second);
}

// A path that names no clip gives a reference on which every step does nothing.
TEST(Timeline, PathNamingNoClipDoesNothing) {
    Span f;
    f.p().gotoAndStop(2);
    for (const char* path : {"nope", "nope/k", "p/nope", "p/nope/deeper", "nope > k", "p/k/nope"}) {
        SCOPED_TRACE(path);
        ClipRef r = f.at(path);
        EXPECT_FALSE(r);
        f.log.clear();
        r.gotoAndPlay(3);
        r.nextFrame();
        r.hide();
        r.child("k").gotoAndStop(2);
        r.on(engine::PointerKind::Click, &f, "x", [](const auto&) {});
        EXPECT_EQ(r.currentFrame(), 0);
        EXPECT_EQ(r.currentLabel(), "");
        EXPECT_TRUE(f.log.empty());
    }
    // Both path forms name the same clip.
    EXPECT_EQ(f.at("p > k"), f.at("p/k"));
    EXPECT_EQ(f.at("/p/k"), f.at("p/k"));
    EXPECT_EQ(f.at("/"), f.engine->root());
    EXPECT_TRUE(f.at("p/k")->visible());
}

}  // namespace

namespace {

// A ClipRef kept past its clip's discard names no clip: operations on it do nothing.
TEST(Timeline, KeptClipRefOfADiscardedClipNamesNothing) {
    fixture::Fixture f;
    f.symbol("root", 2);
    f.symbol("K", 3);
    f.child("root", "k", "K", 1, 1);
    f.action("root", 1, [](engine::Clip& r) { r.stop(); });
    f.start();
    engine::ClipRef kept = f.at("k");
    ASSERT_TRUE(kept);
    f.at("/")->gotoAndStop(2);  // k's span ends; the event's end frees it
    EXPECT_FALSE(kept);
    kept.gotoAndPlay(2);
    EXPECT_EQ(kept.currentFrame(), 0);
    EXPECT_EQ(kept.currentLabel(), "");
}

}  // namespace
