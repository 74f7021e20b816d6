// Small builders for the bundle's placement syntax, and the look generated symbols take from
// content/layout/style.json.
#pragma once

#include <string>

#include "layout.h"

namespace coursec {

// The radius is written only when above 0, and strokeWidth only together with a stroke colour.
ojson shape(const char* type, double x, double y, double w, double h, const std::string& fill, double radius = 0,
            const std::string& stroke = "", double strokeWidth = 0);
ojson text(const std::string& t, double x, double y, double w, double h, double size, const std::string& color,
           const char* font = "body", const char* align = "left", double lineHeight = 1.25);
ojson bitmap(const std::string& id, double x, double y, double w, double h);
// The drawing's keys are copied last, so a "depth", "from" or "to" among them would replace the
// argument.
ojson place(int depth, int from, int to, ojson drawing);
ojson child(int depth, int from, int to, const std::string& name, const std::string& symbol, double x = 0, double y = 0);
// Appends two keys and keeps those already there, so several fades on one placement add up in call
// order. With y 100 and dy 24 it moves from 124 to 100.
void fade(ojson& p, int f0, int f1, double a0, double a1, double dy = 0);
ojson clip(int frames);
ojson glowLoop(double w, double h, const std::string& base, const std::string& glow, double radius, const ojson& face,
               int frames = 96);

// Holds a reference, so the JSON must outlive it.
struct Style {
    const ojson& j;
    // A missing entry or one of another type yields def without a report. The pointer must start
    // with "/", or the JSON library throws.
    double num(const char* ptr, double def) const {
        auto p = ojson::json_pointer(ptr);
        return j.contains(p) && j[p].is_number() ? j[p].get<double>() : def;
    }
    std::string str(const char* ptr, const std::string& def) const {
        auto p = ojson::json_pointer(ptr);
        return j.contains(p) && j[p].is_string() ? j[p].get<std::string>() : def;
    }
};

// The conversation text's own colours when style.json names none.
inline constexpr const char* kTextColour = "#d0f0a0";
inline constexpr const char* kMarkColour = "#ffd166";

}  // namespace coursec
