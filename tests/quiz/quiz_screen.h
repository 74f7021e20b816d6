// The fixture main screen (tests/course_fixture) with its `quizehome` laid out the way the
// course lays out the quiz:
//  - `quizehome` (symbol `Symbol148copy_245`), 28 frames: rest on 2, opening 3 to 14, open on
//    15, closing 17 to 28; its children `exitz` (the card), `levelqiz` and `exitt3`;
//  - `levelqiz` (symbol `Symbol1copy9_247`), 21 pages: the mark `ansewer` (labels "n", "c",
//    "w" on frames 1, 2, 3) and `nextp` on every page, `prevp` from page 2 on, and on page N of
//    each item its entry field `input_txtN`, check `sN`, show-answer `caN`, answer field `cN`
//    and the read-only field `answerN` through which the course hands over the answer.
//
// By default, as in the course, the panel's children stand from its frame 3 on, so a closed
// panel has none and every opening creates a fresh `levelqiz`. `lastingPages` places them
// from frame 1 instead, so that `levelqiz` outlives the panel's closing.
//
// Controls lie at distinct places in the free lower part of the screen; the exit control is a
// 60 x 40 clip button whose right third is a push button of its own ("part").
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "course/register.h"
#include "course_fixture.h"
#include "engine/engine.h"
#include "platform/headless/driver.h"

namespace quiz_test {

// The course's expected answers, by item.
inline const std::map<int, std::string> kCourseAnswers{
    {1, "leaves"},
    {2, "is waiting"},
    {3, "are you going"},
    {4, "had"},
    {5, "didn't feel"},
    {6, "is going to"},
    {7, "is going to"},
    {8, "was walking"},
    {9, "were you doing"},
    {10, "was having a shower"},
    {12, "are going to visit"},
    {13, "Would"},
    {14, "did you get there"},
    {15, "more expensive"},
    {16, "as cheap as"},
    {17, "the most expensive"},
    {18, "the oldest"},
    {19, "should go"},
    {20, "should take an umbrella"},
    {21, "have you ever been"},
};

struct Layout {
    std::map<int, std::string> answers = kCourseAnswers;  // an item left out gets no answer field
    bool lastingPages = false;
};

inline constexpr engine::Point kPagesAt{100, 540};
inline constexpr engine::Point kExitAt{1180, 650};
inline constexpr engine::Point kExitBody{kExitAt.x + 10, kExitAt.y + 20};
inline constexpr engine::Point kExitPart{kExitAt.x + 50, kExitAt.y + 20};
inline constexpr int kPanelFrames = 28;

using fixture::childPlacement;
using fixture::shapePlacement;

inline engine::Symbol& define(engine::Library& lib, const std::string& name, int frames = 1,
                              engine::Symbol::Kind kind = engine::Symbol::Kind::Clip) {
    engine::Symbol& s = lib.symbols[name];
    s.name = name;
    s.frameCount = frames;
    s.kind = kind;
    return s;
}

inline engine::Symbol& textField(engine::Library& lib, const std::string& name, bool editable,
                                 const std::string& text = "") {
    engine::Symbol& s = define(lib, name, 1, engine::Symbol::Kind::TextField);
    s.textField.box = {0, 0, 200, 40};
    s.textField.editable = editable;
    s.textField.text = text;
    return s;
}

inline void definePages(engine::Library& lib, const Layout& layout) {
    engine::Symbol& mark = define(lib, "mark_fixture", 3);
    mark.labels = {{"n", 1}, {"c", 2}, {"w", 3}};

    define(lib, "button_fixture", 1, engine::Symbol::Kind::Button).button.up = {shapePlacement({0, 0, 40, 40})};
    define(lib, "clip_button_fixture").placements = {shapePlacement({0, 0, 40, 40})};
    textField(lib, "entry_fixture", true);
    textField(lib, "shown_fixture", false);

    engine::Symbol& pages = define(lib, "Symbol1copy9_247", 21);
    int depth = 0;
    pages.placements.push_back(childPlacement("ansewer", "mark_fixture", ++depth, 1, 21, {0, 100}));
    pages.placements.push_back(childPlacement("nextp", "button_fixture", ++depth, 1, 21, {620, 0}));
    pages.placements.push_back(childPlacement("prevp", "button_fixture", ++depth, 2, 21, {680, 0}));
    for (int n = 1; n <= 21; ++n) {
        if (n == 11) continue;
        const std::string N = std::to_string(n);
        pages.placements.push_back(childPlacement("input_txt" + N, "entry_fixture", ++depth, n, n, {0, 0}));
        pages.placements.push_back(childPlacement("s" + N, "clip_button_fixture", ++depth, n, n, {220, 0}));
        pages.placements.push_back(childPlacement("ca" + N, "clip_button_fixture", ++depth, n, n, {280, 0}));
        pages.placements.push_back(childPlacement("c" + N, "shown_fixture", ++depth, n, n, {340, 0}));
        auto answer = layout.answers.find(n);
        if (answer == layout.answers.end()) continue;
        textField(lib, "answer_fixture_" + N, false, answer->second);
        pages.placements.push_back(childPlacement("answer" + N, "answer_fixture_" + N, ++depth, n, n, {760, 100}));
    }
}

inline void defineExit(engine::Library& lib) {
    define(lib, "exit_part", 1, engine::Symbol::Kind::Button).button.up = {shapePlacement({0, 0, 20, 40})};
    engine::Symbol& exit = define(lib, "exit_fixture", 4);  // a hover loop, playing from creation
    exit.placements = {shapePlacement({0, 0, 40, 40}), childPlacement("part", "exit_part", 2, 1, 4, {40, 0})};
}

inline engine::Library quizLibrary(const Layout& layout) {
    engine::Library lib = fixture::buildLibrary();
    definePages(lib, layout);
    defineExit(lib);
    define(lib, "card_fixture");

    engine::Symbol& panel = define(lib, "Symbol148copy_245", kPanelFrames);
    const int from = layout.lastingPages ? 1 : 3;
    panel.placements = {
        childPlacement("exitz", "card_fixture", 1, from, kPanelFrames),
        childPlacement("levelqiz", "Symbol1copy9_247", 2, from, kPanelFrames, kPagesAt),
        childPlacement("exitt3", "exit_fixture", 3, from, kPanelFrames, kExitAt),
    };

    for (engine::Placement& p : lib.symbols.at(course::kRootSymbol).placements)
        if (p.name == "quizehome") p.symbol = panel.name;
    if (auto linked = lib.link(); !linked) throw std::runtime_error(linked.problem().message());
    return lib;
}

// The running main screen.
class Screen {
public:
    explicit Screen(const Layout& layout = {})
        : library_(quizLibrary(layout)), registry_(registered()), host_(library_, registry_) {
        host_.start();
        while (engine().root()->playing()) host_.tick();  // the opening, up to root frame 203
    }

    engine::Engine& engine() { return host_.engine(); }
    engine::Clip& clip(const std::string& path) {
        engine::Clip* c = driver_.find(path);
        if (!c) throw std::runtime_error("the fixture has no clip " + path);
        return *c;
    }
    bool exists(const std::string& path) { return driver_.find(path) != nullptr; }
    engine::Clip& panel() { return clip("quizehome"); }
    engine::Clip& pages() { return clip("quizehome/levelqiz"); }
    int page() { return pages().currentFrame(); }
    std::string mark() { return clip("quizehome/levelqiz/ansewer").currentLabel(); }
    std::string text(const std::string& field) { return clip("quizehome/levelqiz/" + field).textField()->text(); }

    void tick(int n = 1) { host_.tick(n); }
    int ticksUntilPanelStops(int limit = 200) {
        return driver_.tickUntil([this] { return !panel().playing(); }, limit).value_or(-1);
    }
    // A press and release at the centre of what the clip draws, which must reach that clip.
    void click(const std::string& path) {
        clip(path);
        EXPECT_EQ(driver_.click(path), platform::headless::Click::Reached) << path << " is covered at its centre";
    }
    void pointerTo(engine::Point at) { engine().pointerMove(at); }
    void pointerAway() { engine().pointerMove({5, 700}); }

    void openQuiz() {
        click("quizee");
        ASSERT_GE(ticksUntilPanelStops(), 0);
        ASSERT_EQ(panel().currentFrame(), 15);
    }
    void closeQuiz() {
        click("quizehome/exitt3");
        ASSERT_GE(ticksUntilPanelStops(), 0);
    }
    void next() { click("quizehome/levelqiz/nextp"); }
    void previous() { click("quizehome/levelqiz/prevp"); }
    void goToPage(int n) {
        while (page() < n) next();
        while (page() > n) previous();
    }
    // Replaces the entry of item N with `typed`, as the learner types it.
    void type(int item, const std::string& typed) {
        engine::Clip& field = clip("quizehome/levelqiz/input_txt" + std::to_string(item));
        engine().focus(&field);
        field.textField()->selectAll();
        if (typed.empty())
            engine().keyDown({engine::Key::Backspace});
        else
            engine().textInput(typed);
    }
    void check(int item) { click("quizehome/levelqiz/s" + std::to_string(item)); }
    void showAnswer(int item) { click("quizehome/levelqiz/ca" + std::to_string(item)); }

private:
    static engine::LogicRegistry registered() {
        engine::LogicRegistry registry;
        fixture::registerCourseLogic(registry);
        return registry;
    }
    engine::Library library_;
    engine::LogicRegistry registry_;
    platform::headless::Host host_;
    platform::headless::Driver driver_{host_};
};

}  // namespace quiz_test
