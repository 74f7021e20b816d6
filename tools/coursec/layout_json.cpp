#include "layout_json.h"

namespace coursec {

// ---- small builders for the bundle's placement syntax ----

ojson shape(const char* type, double x, double y, double w, double h, const std::string& fill, double radius,
            const std::string& stroke, double strokeWidth) {
    ojson s = {{"type", type}, {"x", x}, {"y", y}, {"w", w}, {"h", h}, {"fill", fill}};
    if (radius > 0) s["radius"] = radius;
    if (!stroke.empty()) { s["stroke"] = stroke; s["strokeWidth"] = strokeWidth; }
    return {{"shape", s}};
}

ojson text(const std::string& t, double x, double y, double w, double h, double size, const std::string& color,
           const char* font, const char* align, double lineHeight) {
    return {{"text", {{"text", t}, {"x", x}, {"y", y}, {"w", w}, {"h", h}, {"font", font}, {"size", size},
                      {"color", color}, {"align", align}, {"lineHeight", lineHeight}}}};
}

ojson bitmap(const std::string& id, double x, double y, double w, double h) {
    return {{"bitmap", {{"id", id}, {"x", x}, {"y", y}, {"w", w}, {"h", h}}}};
}

ojson place(int depth, int from, int to, ojson drawing) {
    ojson p = {{"depth", depth}, {"from", from}, {"to", to}};
    for (auto& [k, v] : drawing.items()) p[k] = v;
    return p;
}

ojson child(int depth, int from, int to, const std::string& name, const std::string& symbol, double x, double y) {
    ojson p = {{"depth", depth}, {"from", from}, {"to", to}, {"child", name}, {"symbol", symbol}};
    if (x != 0 || y != 0) p["pose"] = {{"x", x}, {"y", y}};
    return p;
}

// Animates alpha (and optionally a vertical slide) between two frames of a placement's span.
void fade(ojson& p, int f0, int f1, double a0, double a1, double dy) {
    ojson base = p.contains("pose") ? p["pose"] : ojson::object();
    double y = base.value("y", 0.0);
    ojson k0 = base, k1 = base;
    k0["alpha"] = a0;
    k1["alpha"] = a1;
    if (dy != 0) { k0["y"] = y + dy; k1["y"] = y; }
    if (!p.contains("keys")) p["keys"] = ojson::array();
    p["keys"].push_back({{"frame", f0}, {"pose", k0}});
    p["keys"].push_back({{"frame", f1}, {"pose", k1}});
}

ojson clip(int frames) {
    // Every key a generator fills is created here: adding a key to an ordered_json object later
    // would move its members and leave references to "placements" dangling.
    return {{"kind", "clip"}, {"frames", frames}, {"labels", ojson::object()}, {"frameSets", ojson::object()}, {"placements", ojson::array()}};
}

// The look of every hover toggle: a face with a faint glow around it. The clip loops from its
// creation (a clip without logic plays on), so every frame shows the same still look: a main
// screen that nobody touches does not change.
ojson glowLoop(double w, double h, const std::string& base, const std::string& glow, double radius, const ojson& face,
               int frames) {
    ojson s = clip(frames);
    s["placements"].push_back(place(1, 1, frames, shape("roundrect", 0, 0, w, h, base, radius)));
    ojson g = place(2, 1, frames, shape("roundrect", -3, -3, w + 6, h + 6, glow, radius + 3));
    g["hit"] = false;
    g["pose"] = {{"alpha", 0.14}};
    s["placements"].push_back(g);
    int d = 3;
    for (const auto& f : face) {
        ojson p = f;
        p["depth"] = d++;
        p["from"] = 1;
        p["to"] = frames;
        s["placements"].push_back(p);
    }
    return s;
}

}  // namespace coursec
