#include "tessellate.h"

#include <algorithm>
#include <cmath>

namespace render {

Outline outline(const engine::ShapeDef& shape, float grow, float pixelsPerUnit) {
    using Kind = engine::ShapeDef::Kind;
    engine::Rect b = shape.box;
    b = {b.x - grow, b.y - grow, b.w + 2 * grow, b.h + 2 * grow};
    Outline o;
    if (b.w <= 0 || b.h <= 0) return o;
    float rx = 0, ry = 0;
    if (shape.kind == Kind::Ellipse) {
        rx = b.w / 2;
        ry = b.h / 2;
    } else if (shape.kind == Kind::RoundRect) {
        float r = std::max(0.0f, shape.radius + grow);
        rx = ry = std::min({r, b.w / 2, b.h / 2});
    }
    // Fine enough that no chord strays more than a fraction of a pixel from the arc.
    float radiusPx = std::max(rx, ry) * pixelsPerUnit;
    int steps = radiusPx <= 0.01f ? 0 : std::clamp(int(std::sqrt(radiusPx) * 2.0f) + 1, 2, 48);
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
