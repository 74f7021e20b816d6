/*
 * Turns clip paths into pointer events on the host's engine, with pointAt doing the finding,
 * aiming and judging for both click and hover.
 */
#include "driver.h"

namespace platform::headless {

Click Driver::pointAt(std::string_view path) {
    engine::Engine& engine = host_->engine();
    engine::Clip* clip = find(path);
    if (!clip) return Click::NoClip;
    const engine::Rect box = engine.bounds(*clip);
    if (box.empty()) return Click::DrawsNothing;
    const engine::Point at = box.centre();
    bool reached = false;
    // Climbs from the clip hit through its parents, so a hit on a descendant counts. This comes
    // before pointerMove, whose handlers may change what lies there.
    for (engine::Clip* hit = engine.hitTest(at); hit && !reached; hit = hit->parent()) reached = hit == clip;
    engine.pointerMove(at);
    return reached ? Click::Reached : Click::Covered;
}

Click Driver::click(std::string_view path) {
    const Click result = pointAt(path);
    // A covered clip is pressed too, so that whatever covers it takes the click.
    if (result == Click::Reached || result == Click::Covered) {
        host_->engine().pointerDown();
        host_->engine().pointerUp();
    }
    return result;
}

Click Driver::hover(std::string_view path) { return pointAt(path); }

void Driver::clickAt(engine::Point at) {
    engine::Engine& engine = host_->engine();
    engine.pointerMove(at);
    engine.pointerDown();
    engine.pointerUp();
}

std::optional<int> Driver::tickUntil(const std::function<bool()>& done, int max) {
    // Checks once more than it ticks: a max of 0 checks once without ticking.
    for (int i = 0; i <= max; ++i) {
        if (done()) return i;
        if (i < max) host_->tick();
    }
    return std::nullopt;
}

}  // namespace platform::headless
