// Geometry and colour primitives shared by the engine, the loader and the renderer.
//
// Coordinates are design units (the course's design area, 1280 x 720), y down.
// A Matrix maps a clip's local space into its parent's: x' = a*x + c*y + tx,
// y' = b*x + d*y + ty.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Point {
    float x = 0, y = 0;
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    bool contains(Point p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Point centre() const { return {x + w / 2, y + h / 2}; }
    Rect united(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        float x0 = std::min(x, o.x), y0 = std::min(y, o.y);
        float x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

struct Matrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // this * o: first o, then this.
    Matrix operator*(const Matrix& o) const {
        return {a * o.a + c * o.b,       b * o.a + d * o.b,       a * o.c + c * o.d,
                b * o.c + d * o.d,       a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool invertible() const { return std::fabs(a * d - b * c) > 1e-12f; }
    Matrix inverse() const {
        float det = a * d - b * c;
        if (std::fabs(det) <= 1e-12f) return {0, 0, 0, 0, 0, 0};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Axis-aligned bounds of a local rectangle after this transform.
    Rect mapRect(const Rect& r) const {
        Point p[4] = {apply({r.x, r.y}), apply({r.x + r.w, r.y}), apply({r.x, r.y + r.h}),
                      apply({r.x + r.w, r.y + r.h})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    bool operator==(const Matrix&) const = default;

    static Matrix translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
};

// The decomposed form that the content animates: position, scale, rotation in degrees.
struct Pose {
    float x = 0, y = 0, sx = 1, sy = 1, rotation = 0, alpha = 1;

    Matrix matrix() const {
        float r = rotation * 3.14159265358979f / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
    }
    static Pose lerp(const Pose& p, const Pose& q, float t) {
        auto mix = [t](float u, float v) { return u + (v - u) * t; };
        return {mix(p.x, q.x),   mix(p.y, q.y),               mix(p.sx, q.sx),
                mix(p.sy, q.sy), mix(p.rotation, q.rotation), mix(p.alpha, q.alpha)};
    }
    bool operator==(const Pose&) const = default;
};

// A colour transform: each drawn channel value v (0..255) becomes v * mul + add, limited to
// 0..255. Channels are red, green, blue, alpha. Multipliers may be very large (16711680 is a
// valid red multiplier), so the arithmetic is float and the limit is applied only when a pixel
// is finally drawn.
struct ColorTransform {
    float mul[4] = {1, 1, 1, 1};
    float add[4] = {0, 0, 0, 0};

    bool isIdentity() const { return *this == ColorTransform{}; }
    // The transform that applies `inner` first and then this one.
    ColorTransform after(const ColorTransform& inner) const {
        ColorTransform r;
        for (int i = 0; i < 4; ++i) {
            r.mul[i] = inner.mul[i] * mul[i];
            r.add[i] = inner.add[i] * mul[i] + add[i];
        }
        return r;
    }
    // One channel, as the renderer must compute it.
    uint8_t apply(int channel, float v) const {
        float out = v * mul[channel] + add[channel];
        return static_cast<uint8_t>(std::clamp(std::lround(out), 0L, 255L));
    }
    bool operator==(const ColorTransform&) const = default;
};

// Straight (non-premultiplied) 8-bit RGBA.
struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color&) const = default;
};

}  // namespace engine
