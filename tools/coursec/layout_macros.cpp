#include "layout_macros.h"

#include <algorithm>

#include "layout_json.h"

namespace coursec {

namespace {

// "make": a control drawn from a few settings (a rounded face, an icon, a label):
//   {"w", "h", "fill", "over", "down", "radius", "icon", "iconSize", "label", "labelSize",
//    "labelColor", "glow"}. A button gets up/over/down looks; a clip one frame, or a calm
//   glow loop when "glow" is given.
ojson face(const ojson& m, const std::string& fill) {
    const double w = m.value("w", 56.0), h = m.value("h", 56.0);
    ojson looks = ojson::array();
    looks.push_back(shape("roundrect", 0, 0, w, h, fill, m.value("radius", 14.0)));
    const std::string label = m.value("label", std::string());
    const double is = m.value("iconSize", label.empty() ? std::min(w, h) * 0.6 : h * 0.55);
    if (m.contains("icon")) {
        double ix = label.empty() ? (w - is) / 2 : 12;
        looks.push_back(bitmap(m["icon"].get<std::string>(), ix, (h - is) / 2, is, is));
    }
    if (!label.empty()) {
        const double ls = m.value("labelSize", 18.0);
        const double lx = m.contains("icon") ? 12 + is + 8 : 0;
        // Beside an icon the label has the face's width up to a thin margin ("Grammar" needs it).
        looks.push_back(text(label, lx, (h - ls * 1.25) / 2, w - lx - (m.contains("icon") ? 2 : 0), ls * 1.3, ls,
                             m.value("labelColor", std::string("#f8fafc")), "bold", m.contains("icon") ? "left" : "centre"));
    }
    return looks;
}

}  // namespace

void expandMake(ojson& sym) {
    if (!sym.contains("make")) return;
    ojson m = sym["make"];
    sym.erase("make");
    const std::string fill = m.value("fill", std::string("#1e293b"));
    if (sym.value("kind", std::string("clip")) == "button") {
        sym["up"] = face(m, fill);
        sym["over"] = face(m, m.value("over", fill));
        sym["down"] = face(m, m.value("down", fill));
        return;
    }
    const double w = m.value("w", 56.0), h = m.value("h", 56.0);
    if (m.contains("glow")) {
        ojson looks = face(m, fill);
        looks.erase(looks.begin());
        ojson built = glowLoop(w, h, fill, m["glow"].get<std::string>(), m.value("radius", 14.0), looks, m.value("frames", 96));
        for (auto& [k, v] : built.items()) if (!sym.contains(k) || k == "placements") sym[k] = v;
        return;
    }
    sym["kind"] = "clip";
    if (!sym.contains("frames")) sym["frames"] = 1;
    ojson placements = ojson::array();
    int d = 1;
    for (auto& look : face(m, fill)) {
        ojson p = look;
        p["depth"] = d++;
        placements.push_back(p);
    }
    if (sym.contains("placements")) for (auto& p : sym["placements"]) placements.push_back(p);
    sym["placements"] = placements;
}

namespace {

// A placement's pose hidden (transparent, `dy` lower) and shown (at its own alpha).
std::pair<ojson, ojson> hiddenAndShown(const ojson& p, double dy) {
    const ojson base = p.contains("pose") ? p["pose"] : ojson::object();
    ojson hidden = base, shown = base;
    hidden["alpha"] = 0.0;
    hidden["y"] = base.value("y", 0.0) + dy;
    shown["alpha"] = base.value("alpha", 1.0);
    return {hidden, shown};
}

// "panel": [a, b, c, d]: fades in from a to b, stays, fades out from c to d. A covering
// backdrop fades in place: it covers the whole screen on every frame.
void expandPanel(ojson& p) {
    ojson r = p["panel"];
    p.erase("panel");
    const bool covers = p.value("hit", ojson(true)) == "cover";
    const auto [hidden, shown] = hiddenAndShown(p, covers ? 0 : 24);
    p["keys"] = ojson::array({{{"frame", r[0]}, {"pose", hidden}}, {{"frame", r[1]}, {"pose", shown}},
                              {{"frame", r[2]}, {"pose", shown}}, {{"frame", r[3]}, {"pose", hidden}}});
}

void expandEntrance(ojson& p) {
    ojson e = p["enter"];
    p.erase("enter");
    const int from = p.value("from", 1);
    const int f = std::max(from, e.value("frame", from));
    const int n = std::max(1, e.value("frames", 12));
    const auto [hiddenPose, shownPose] = hiddenAndShown(p, e.value("dy", 16.0));
    p["keys"] = ojson::array();
    p["keys"].push_back({{"frame", from}, {"pose", hiddenPose}});
    if (f > from) p["keys"].push_back({{"frame", f}, {"pose", hiddenPose}});
    p["keys"].push_back({{"frame", f + n}, {"pose", shownPose}});
}

}  // namespace

// "enter": {"frame": F, "frames": N, "dy": D} on a placement: it fades in (and slides up by D)
// from frame F to F + N; before F it stands invisible. Expanded into keys.
void expandEnter(ojson& sym) {
    if (!sym.contains("placements")) return;
    for (auto& p : sym["placements"]) {
        if (p.contains("panel")) expandPanel(p);
        else if (p.contains("enter")) expandEntrance(p);
    }
}

void substituteTexts(ojson& j, const std::map<std::string, std::string>& texts, Problems& problems, const engine::Problem& where) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        size_t at;
        bool changed = false;
        while ((at = s.find("{{")) != std::string::npos) {
            size_t end = s.find("}}", at);
            if (end == std::string::npos) break;
            std::string key = s.substr(at + 2, end - at - 2);
            auto it = texts.find(key);
            if (it == texts.end()) { problems.push_back({where.file, where.symbol, where.field, "no course text '" + key + "'"}); s.replace(at, end - at + 2, ""); }
            else s.replace(at, end - at + 2, it->second);
            changed = true;
        }
        if (changed) j = s;
    } else if (j.is_array() || j.is_object()) {
        for (auto& v : j) substituteTexts(v, texts, problems, where);
    }
}

}  // namespace coursec
