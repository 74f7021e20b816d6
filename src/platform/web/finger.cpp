#include "finger.h"

#include <cmath>

namespace platform::web {

const engine::Clip* controlAt(const engine::Engine& engine, engine::Point at) {
    for (const engine::Clip* c = engine.hitTest(at); c; c = c->parent())
        if (c->isControl()) return c;
    return nullptr;
}

engine::Point fingerReach(const engine::Engine& engine, engine::Point at, engine::Point reach) {
    if (reach.x <= 0 || reach.y <= 0 || controlAt(engine, at)) return at;
    // Rings outward from the touch, nearest first: the first ring that meets a control gives
    // the point of it nearest the touch's direction.
    constexpr int kRings = 6, kDirections = 24;
    for (int ring = 1; ring <= kRings; ++ring) {
        const float scale = float(ring) / kRings;
        for (int d = 0; d < kDirections; ++d) {
            const float angle = float(d) * 6.2831853f / kDirections;
            const engine::Point q{at.x + std::cos(angle) * reach.x * scale, at.y + std::sin(angle) * reach.y * scale};
            if (controlAt(engine, q)) return q;
        }
    }
    return at;
}

}  // namespace platform::web
