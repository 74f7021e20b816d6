// The fixture main screen (tests/course_fixture) with its `voc` laid out the way the course
// lays out the vocabulary pages: symbol `Symbol139_199` with 279 frames, the label "textlsN"
// on the first frame of segment N, and the exit control `exitt` placed on each page from its
// open frame to the end of its closing run, so every opening creates a fresh `exitt`.
//
// The exit control is a 60 x 40 clip button whose right third is a push button of its own
// ("part"): moving the pointer between the two crosses from `exitt` to an interactive child,
// which fires pointer-out on `exitt` but no pointer-leave.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "course/register.h"
#include "course_fixture.h"
#include "engine/engine.h"
#include "platform/headless/driver.h"

namespace vocabulary_test {

// The course's segments, written out from its layout.
struct Segment {
    int lesson;
    std::string label;
    int labelFrame;
    int openFrame;
    int returnFrame;
};
inline const Segment kSegments[10] = {
    {1, "textls1", 1, 15, 27},       {2, "textls2", 28, 42, 54},     {3, "textls3", 55, 70, 82},
    {4, "textls4", 83, 98, 110},     {5, "textls5", 111, 126, 138},  {6, "textls6", 139, 154, 167},
    {7, "textls7", 168, 182, 195},   {8, "textls8", 196, 210, 223},  {9, "textls9", 224, 238, 251},
    {10, "textls10", 252, 266, 278},
};
inline constexpr int kVocFrames = 279;
inline constexpr engine::Point kExitAt{1100, 600};
inline constexpr engine::Point kExitBody{kExitAt.x + 10, kExitAt.y + 20};
inline constexpr engine::Point kExitPart{kExitAt.x + 50, kExitAt.y + 20};

using fixture::childPlacement;
using fixture::shapePlacement;

inline engine::Library vocabularyLibrary() {
    engine::Library lib = fixture::buildLibrary();

    engine::Symbol part;
    part.name = "exit_part";
    part.kind = engine::Symbol::Kind::Button;
    part.button.up = {shapePlacement({0, 0, 20, 40})};
    lib.symbols[part.name] = part;

    engine::Symbol exit;
    exit.name = "exit_fixture";
    exit.frameCount = 4;  // a little hover loop: it plays from its creation, like the course's
    exit.placements.push_back(shapePlacement({0, 0, 40, 40}));
    exit.placements.push_back(childPlacement("part", "exit_part", 2, 1, 4, {40, 0}));
    lib.symbols[exit.name] = exit;

    engine::Symbol voc;
    voc.name = "Symbol139_199";
    voc.frameCount = kVocFrames;
    int depth = 1;
    for (const Segment& s : kSegments) {
        voc.labels[s.label] = s.labelFrame;
        voc.placements.push_back(shapePlacement({140, 50, 900, 500}));  // the page
        voc.placements.back().from = s.labelFrame + 1;
        voc.placements.back().to = s.returnFrame - 1;
        voc.placements.back().hit = false;
        voc.placements.push_back(childPlacement("exitt", exit.name, ++depth, s.openFrame, s.returnFrame - 1, kExitAt));
    }
    lib.symbols[voc.name] = voc;

    for (engine::Placement& p : lib.symbols.at(course::kRootSymbol).placements)
        if (p.name == "voc") p.symbol = voc.name;
    if (auto linked = lib.link(); !linked) throw std::runtime_error(linked.problem().message());
    return lib;
}

// The running main screen.
class Screen {
public:
    Screen() : library_(vocabularyLibrary()), registry_(registered()), host_(library_, registry_) {
        host_.start();
        while (engine().root()->playing()) host_.tick();  // the opening, up to root frame 203
    }

    engine::Engine& engine() { return host_.engine(); }
    engine::Clip& clip(const std::string& path) {
        engine::Clip* c = driver_.find(path);
        if (!c) throw std::runtime_error("the fixture has no clip " + path);
        return *c;
    }
    engine::Clip& voc() { return clip("voc"); }
    bool exists(const std::string& path) { return driver_.find(path) != nullptr; }

    void tick(int n = 1) { host_.tick(n); }
    // Ticks until `voc` stands still; returns the ticks taken (-1 past `limit`).
    int ticksUntilVocStops(int limit = 400) {
        return driver_.tickUntil([this] { return !voc().playing(); }, limit).value_or(-1);
    }
    // A press and release at the centre of what the clip draws, which must reach that clip.
    void click(const std::string& path) {
        clip(path);
        EXPECT_EQ(driver_.click(path), platform::headless::Click::Reached) << path << " is covered at its centre";
    }
    void clickAt(engine::Point at) { driver_.clickAt(at); }
    void pointerTo(engine::Point at) { engine().pointerMove(at); }
    void pointerAway() { engine().pointerMove({5, 700}); }

    void chooseLesson(int lesson) { click("lessonmenu/lesson" + std::to_string(lesson)); }
    void openVocabulary() { click("vocabulary"); }
    // Opens the current page and waits until it stands open.
    void openPage() {
        openVocabulary();
        ASSERT_GE(ticksUntilVocStops(), 0) << "the page never stood still";
    }
    void closePage() {
        click("voc/exitt");
        ASSERT_GE(ticksUntilVocStops(), 0) << "the page never closed";
    }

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

}  // namespace vocabulary_test
