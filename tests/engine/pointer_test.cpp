// Pointer events, click delivery, keys and life-cycle notices.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"

using engine::Clip;
using engine::Point;
using engine::PointerKind;
using fixture::Fixture;
using Log = std::vector<std::string>;

namespace {

const PointerKind kAllKinds[] = {PointerKind::Click, PointerKind::Enter, PointerKind::Leave, PointerKind::Over,
                                 PointerKind::Out};

const char* shortName(PointerKind k) {
    switch (k) {
        case PointerKind::Click: return "click";
        case PointerKind::Enter: return "enter";
        case PointerKind::Leave: return "leave";
        case PointerKind::Over: return "over";
        case PointerKind::Out: return "out";
    }
    return "?";
}

// Writes "<clip>.<kind>" for every event of every kind on `c`, with "(<target>)" when the
// event is about another control than the one hearing it.
void listen(Clip& c, Log& log) {
    for (PointerKind k : kAllKinds)
        c.on(k, &log, "listen", [&log, k](const engine::PointerEvent& e) {
            std::string s = e.current->name() + "." + shortName(k);
            if (e.target != e.current) s += "(" + e.target->name() + ")";
            log.push_back(s);
        });
}

// A control "ctl" (200 x 100 at 100,100) holding an interactive child "inner" (50 x 50 at
// 150,125 in design space), and beside them a plain drawing of the root.
struct Nested : Fixture {
    static constexpr Point kOutside{10, 10}, kOnCtl{110, 110}, kOnInner{160, 140};
    Nested() {
        symbol("root");
        symbol("Ctl");
        symbol("Inner");
        rect("root", {0, 0, 50, 50});
        rect("Ctl", {0, 0, 200, 100});
        rect("Inner", {0, 0, 50, 50});
        child("root", "ctl", "Ctl", 1, 0, {100, 100});
        child("Ctl", "inner", "Inner", 1, 0, {50, 25});
        start();
    }
    Clip& ctl() { return *at("ctl"); }
    Clip& inner() { return *at("ctl/inner"); }
};

Log sorted(Log l) {
    std::sort(l.begin(), l.end());
    return l;
}

// Enter and leave concern the control as a whole; over and out fire again at each crossing
// between the control and its interactive child, passing from the child up to the control.
TEST(Pointer, FiveKindsOnAControlHoldingAnInteractiveChild) {
    Nested f;
    Log log;
    listen(f.ctl(), log);
    listen(f.inner(), log);
    struct Step {
        Point to;
        Log events;
    };
    const Step steps[] = {
        {Nested::kOnCtl, {"ctl.enter", "ctl.over"}},
        {Nested::kOnInner, {"ctl.out", "ctl.over(inner)", "inner.enter", "inner.over"}},
        {Nested::kOnCtl, {"ctl.out(inner)", "ctl.over", "inner.leave", "inner.out"}},
        {Nested::kOnInner, {"ctl.out", "ctl.over(inner)", "inner.enter", "inner.over"}},
        {{165, 145}, {}},  // moving within the child changes nothing
        {Nested::kOutside, {"ctl.leave", "ctl.out(inner)", "inner.leave", "inner.out"}},
        {Nested::kOnInner, {"ctl.enter", "ctl.over(inner)", "inner.enter", "inner.over"}},
        {Nested::kOutside, {"ctl.leave", "ctl.out(inner)", "inner.leave", "inner.out"}},
        {Nested::kOnCtl, {"ctl.enter", "ctl.over"}},
        {Nested::kOutside, {"ctl.leave", "ctl.out"}},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++i));
        log.clear();
        f.moveTo(s.to);
        EXPECT_EQ(sorted(log), s.events);
    }
}

// The enclosing control hears enter before its child, and the child leaves first.
TEST(Pointer, EnterGoesOutsideInAndLeaveInsideOut) {
    Nested f;
    Log log;
    for (Clip* c : {&f.ctl(), &f.inner()}) {
        c->on(PointerKind::Enter, &log, "e", [&log](const auto& e) { log.push_back(e.current->name() + ".enter"); });
        c->on(PointerKind::Leave, &log, "l", [&log](const auto& e) { log.push_back(e.current->name() + ".leave"); });
    }
    f.moveTo(Nested::kOnInner);
    f.moveTo(Nested::kOutside);
    EXPECT_EQ(log, (Log{"ctl.enter", "inner.enter", "inner.leave", "ctl.leave"}));
}

// A click runs the innermost control's handlers first, then each enclosing clip's, out to
// the root, passing clips that are no controls of their own.
TEST(Pointer, ClickGoesInnermostFirstThenOutwardToTheRoot) {
    Fixture f;
    f.symbol("root");
    f.symbol("Outer");
    f.symbol("Holder");
    f.symbol("Button");
    f.rect("Outer", {0, 0, 300, 300});
    f.rect("Button", {0, 0, 20, 20});
    f.child("root", "outer", "Outer");
    f.child("Outer", "holder", "Holder", 1, 0, {100, 100});
    f.child("Holder", "button", "Button");
    f.start();
    Log log;
    auto logClick = [&log](Clip& c) {
        c.on(PointerKind::Click, &log, "c", [&log](const engine::PointerEvent& e) {
            log.push_back((e.current->parent() ? e.current->name() : std::string("root")) + "<-" + e.target->name());
        });
    };
    logClick(*f.at("outer/holder/button"));
    logClick(*f.at("outer"));
    logClick(*f.engine->root());

    f.clickAt({105, 105});
    EXPECT_EQ(log, (Log{"button<-button", "outer<-button", "root<-button"}));
    log.clear();
    f.clickAt({50, 50});  // on the outer control only
    EXPECT_EQ(log, (Log{"outer<-outer", "root<-outer"}));
    log.clear();
    f.clickAt({500, 500});  // on nothing
    EXPECT_TRUE(log.empty());
}

// A control above another: shown, it takes the click; hidden, faded or tinted to nothing, or
// with its pointer input off, the click reaches the one beneath.
TEST(Pointer, ControlThatCannotBeSeenOrHasItsPointerOffLetsTheClickReachWhatLiesBeneath) {
    auto alpha = [](float mul, float add = 0) {
        engine::ColorTransform t;
        t.mul[3] = mul;
        t.add[3] = add;
        return t;
    };
    struct Case {
        const char* name;
        std::function<void(Clip&)> change;
        Log clicked;
        float holderAlpha = 1;  // the holder's placed opacity, as a fade-in sets it
    };
    const Case cases[] = {
        {"shown", [](Clip&) {}, {"top"}},
        {"hidden", [](Clip& c) { c.setVisible(false); }, {"beneath"}},
        {"pointer off", [](Clip& c) { c.setPointerEnabled(false); }, {"beneath"}},
        {"parent hidden", [](Clip& c) { c.parent()->setVisible(false); }, {"beneath"}},
        // Only the holder's own input is off: the control it holds still takes the click.
        {"parent pointer off", [](Clip& c) { c.parent()->setPointerEnabled(false); }, {"top"}},
        {"tinted to nothing", [&](Clip& c) { c.setTint(alpha(0)); }, {"beneath"}},
        {"faint but seen", [&](Clip& c) { c.setTint(alpha(0.02f)); }, {"top"}},
        {"alpha offset shows it", [&](Clip& c) { c.setTint(alpha(0, 128)); }, {"top"}},
        {"parent tinted to nothing", [&](Clip& c) { c.parent()->setTint(alpha(0)); }, {"beneath"}},
        {"parent placed at opacity 0", [](Clip&) {}, {"beneath"}, 0},
        {"parent half faded in", [](Clip&) {}, {"top"}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.symbol("root");
        f.symbol("B");
        f.symbol("Holder");
        f.rect("B", {0, 0, 100, 100});
        f.child("root", "beneath", "B");
        f.child("root", "holder", "Holder").keys[0].pose.alpha = c.holderAlpha;
        f.child("Holder", "top", "B");
        f.start();
        Log log;
        for (const char* path : {"beneath", "holder/top"})
            f.at(path)->on(PointerKind::Click, &log, "c", [&log](const auto& e) {
                if (e.current == e.target) log.push_back(e.target->name());
            });
        c.change(*f.at("holder/top"));
        f.clickAt({50, 50});
        EXPECT_EQ(log, c.clicked);
    }
}

// What lies topmost under the pointer takes it, whatever it is: a drawing of the root laid
// above a control covers it, and a control above that drawing is reached again.
TEST(Pointer, TheTopmostDrawingUnderThePointerTakesItEvenAPlainOne) {
    Fixture f;
    f.symbol("B");
    f.rect("B", {0, 0, 100, 100});
    f.symbol("root");
    f.child("root", "under", "B");
    f.rect("root", {0, 0, 50, 100});  // covers the left half of "under"
    f.child("root", "over", "B", 1, 0, {80, 0});
    f.start();
    Log log;
    for (const char* path : {"under", "over"})
        f.at(path)->on(PointerKind::Click, &log, "c", [&log](const auto& e) { log.push_back(e.target->name()); });
    f.clickAt({25, 50});  // the root's drawing
    f.clickAt({60, 50});  // "under" alone
    f.clickAt({90, 50});  // "over", above both
    EXPECT_EQ(log, (Log{"under", "over"}));
}

TEST(Pointer, ClipHiddenUnderThePointerHearsLeaveAtTheNextTick) {
    Nested f;
    Log log;
    listen(f.ctl(), log);
    f.moveTo(Nested::kOnCtl);
    log.clear();
    f.ctl().setVisible(false);
    f.ticks(1);
    EXPECT_EQ(sorted(log), (Log{"ctl.leave", "ctl.out"}));
}

TEST(Pointer, PressAndReleaseOverDifferentControlsIsNoClick) {
    Nested f;
    Log log;
    listen(f.inner(), log);
    f.moveTo(Nested::kOutside);
    f.engine->pointerDown();
    f.moveTo(Nested::kOnInner);
    log.clear();
    f.engine->pointerUp();
    EXPECT_EQ(std::count(log.begin(), log.end(), "inner.click"), 0);
}

TEST(Keys, HandlerCancelsTheDefaultOfTheKeysItWants) {
    Fixture f;
    f.symbol("root");
    f.start();
    std::vector<engine::Key> heard;
    f.engine->keyHandlers().add(&f, "back", [&](engine::KeyEvent& e) {
        heard.push_back(e.key);
        if (e.key == engine::Key::Back) e.preventDefault();
    });
    f.engine->keyHandlers().add(&f, "back", [&](engine::KeyEvent&) { heard.push_back(engine::Key::Other); });
    const std::pair<engine::Key, bool> cases[] = {
        {engine::Key::Back, true}, {engine::Key::Escape, false}, {engine::Key::Enter, false}};
    for (auto [key, cancelled] : cases) EXPECT_EQ(f.engine->keyDown({key}), cancelled);
    EXPECT_EQ(heard, (std::vector<engine::Key>{engine::Key::Back, engine::Key::Escape, engine::Key::Enter}));
}

TEST(LifeCycle, ActivateAndDeactivateReachTheirOwnHandlers) {
    Fixture f;
    f.symbol("root");
    f.start();
    Log log;
    f.engine->activateHandlers().add(&f, "a", [&] { log.push_back("activate"); });
    f.engine->deactivateHandlers().add(&f, "d", [&] { log.push_back("deactivate"); });
    f.engine->deactivate();
    f.engine->activate();
    f.engine->activate();
    EXPECT_EQ(log, (Log{"deactivate", "activate", "activate"}));
}

}  // namespace
