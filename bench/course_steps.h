// What the course benchmarks share: loading the compiled course with its logic, running
// through the opening, and clicking a control the way a learner would.
#pragma once

#include <iostream>
#include <memory>

#include "bundle/bundle.h"
#include "course/register.h"
#include "engine/engine.h"

namespace course_bench {

struct Course {
    std::unique_ptr<engine::Library> library;
    engine::LogicRegistry registry;

    bool load(const char* folder) {
        course::registerAll(registry);
        bundle::LoadResult loaded = bundle::load(folder, registry);
        if (!loaded) {
            std::cerr << loaded.problem().message() << "\n";
            return false;
        }
        library = std::move(loaded.value());
        return true;
    }
};

// Ticks at full speed up to the frame on which the root clip stops (the main screen).
inline bool skipOpening(engine::Engine& e) {
    for (int i = 0; i < 400 && e.root()->playing(); ++i) e.tick();
    return !e.root()->playing();
}

// Presses and releases the pointer at the centre of what the clip draws.
inline bool click(engine::Engine& e, const char* path) {
    engine::Clip* c = e.find(path);
    if (!c) {
        std::cerr << "no clip at " << path << "\n";
        return false;
    }
    e.pointerMove(e.bounds(*c).centre());
    e.pointerDown();
    e.pointerUp();
    return true;
}

}  // namespace course_bench
