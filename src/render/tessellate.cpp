#include "tessellate.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// The box grown by `grow` on every side, and the radii of its corner arcs.
struct Corners {
    engine::Rect box;
    float rx = 0, ry = 0;
};

Corners corners(const engine::ShapeDef& shape, float grow) {
    using Kind = engine::ShapeDef::Kind;
    const engine::Rect& b = shape.box;
    Corners c{{b.x - grow, b.y - grow, b.w + 2 * grow, b.h + 2 * grow}};
    if (shape.kind == Kind::Ellipse) {
        c.rx = c.box.w / 2;
        c.ry = c.box.h / 2;
    } else if (shape.kind == Kind::RoundRect) {
        float r = std::max(0.0f, shape.radius + grow);
        c.rx = c.ry = std::min({r, c.box.w / 2, c.box.h / 2});
    }
    return c;
}

// Fine enough that no chord strays more than a fraction of a pixel from the arc.
int arcSteps(const Corners& c, float pixelsPerUnit) {
    float radiusPx = std::max(c.rx, c.ry) * pixelsPerUnit;
    return radiusPx <= 0.01f ? 0 : std::clamp(int(std::sqrt(radiusPx) * 2.0f) + 1, 2, 48);
}

Outline outlineWithSteps(const Corners& k, int steps) {
    const engine::Rect& b = k.box;
    const float rx = k.rx, ry = k.ry;
    Outline o;
    if (b.w <= 0 || b.h <= 0) return o;
    // Corner centres, clockwise from the top-right, with the angle each arc starts at.
    struct Corner { float cx, cy, start; };
    const float pi = 3.14159265358979f;
    Corner corners[4] = {{b.x + b.w - rx, b.y + ry, -pi / 2},
                         {b.x + b.w - rx, b.y + b.h - ry, 0},
                         {b.x + rx, b.y + b.h - ry, pi / 2},
                         {b.x + rx, b.y + ry, pi}};
    for (const Corner& c : corners) {
        for (int i = 0; i <= steps; ++i) {
            float a = c.start + (steps ? (pi / 2) * float(i) / float(steps) : 0);
            o.points.push_back({c.cx + rx * std::cos(a), c.cy + ry * std::sin(a)});
        }
    }
    return o;
}

}  // namespace

Outline outline(const engine::ShapeDef& shape, float grow, float pixelsPerUnit) {
    Corners c = corners(shape, grow);
    return outlineWithSteps(c, arcSteps(c, pixelsPerUnit));
}

StrokeOutlines strokeOutlines(const engine::ShapeDef& shape, float halfWidth, float pixelsPerUnit) {
    Corners outer = corners(shape, halfWidth), inner = corners(shape, -halfWidth);
    // The inner arcs are divided as finely as the outer ones, so that the two outlines pair
    // up point for point even where the inner radius is much smaller (a thick ring).
    int steps = arcSteps(outer, pixelsPerUnit);
    return {outlineWithSteps(outer, steps), outlineWithSteps(inner, steps)};
}

void fillTriangles(const Outline& o, std::vector<engine::Point>& out) {
    const auto& p = o.points;
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        out.push_back(p[0]);
        out.push_back(p[i]);
        out.push_back(p[i + 1]);
    }
}

void strokeTriangles(const Outline& outer, const Outline& inner, std::vector<engine::Point>& out) {
    const auto& a = outer.points;
    if (a.size() < 3) return;
    // A stroke wider than the shape leaves no hole: the inner outline collapses to the centre.
    std::vector<engine::Point> b = inner.points;
    if (b.size() != a.size()) {
        engine::Point c{0, 0};
        for (auto& q : a) { c.x += q.x; c.y += q.y; }
        c.x /= float(a.size());
        c.y /= float(a.size());
        b.assign(a.size(), c);
    }
    for (size_t i = 0; i < a.size(); ++i) {
        size_t j = (i + 1) % a.size();
        out.insert(out.end(), {a[i], a[j], b[i], b[i], a[j], b[j]});
    }
}

}  // namespace render
