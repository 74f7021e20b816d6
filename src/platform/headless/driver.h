// Drives a headless host as a learner would: clips are found by path, clicks land at the
// centre of what a clip draws and go through the engine's real hit testing (so a hidden or
// covered control is not reached), and the clock ticks until a state holds. The course-sim
// tool and the tests of the course, its sections and the tools all drive the course through it.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "headless.h"

namespace platform::headless {

enum class Click {
    Reached,       // the hit at the clip's centre lands on it or inside it
    Covered,       // something else takes the click there
    DrawsNothing,  // the clip draws nothing to click at
    NoClip,        // there is no clip at the path
};

class Driver {
public:
    explicit Driver(Host& host) : host_(&host) {}

    // A path from the root, names separated by '/' or '>'; null when there is none.
    engine::Clip* find(std::string_view path) const { return host_->engine().find(path); }
    // Presses and releases the pointer at the centre of what the clip draws (nothing when
    // it draws nothing or does not exist), and says whether the press could reach the clip.
    Click click(std::string_view path);
    // Moves the pointer to the clip's centre without pressing.
    Click hover(std::string_view path);
    void clickAt(engine::Point at);

    // Ticks until `done` holds, checking before each tick; the ticks taken, or nothing when
    // `done` still fails after `max` ticks.
    std::optional<int> tickUntil(const std::function<bool()>& done, int max);

private:
    Click pointAt(std::string_view path);
    Host* host_;
};

}  // namespace platform::headless
