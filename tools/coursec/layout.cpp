/*
 * Fills the symbol table in layers, where a later layer replaces an earlier symbol of the same
 * name: generated sections, then narration tracks, then the hand-made files. Those files are read
 * in two passes, because the root's swatches may name symbols that stand in another file, and
 * their colours must be known before any symbol is expanded. A file that cannot be used is
 * reported and skipped, and the rest are still merged.
 */
#include "layout.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "contract.h"
#include "layout_json.h"
#include "layout_macros.h"
#include "layout_sections.h"
#include "shell/main_timeline.h"

namespace fs = std::filesystem;

namespace coursec {

// Text that is not in the "#rrggbb" form by length and first character comes back unchanged;
// otherwise the six characters after "#" must be hex digits, as std::stoi throws on a pair it
// cannot read. Anything after them is dropped.
std::string tintedColour(const std::string& colour, const engine::ColorTransform& tint) {
    if (colour.size() < 7 || colour[0] != '#') return colour;
    std::string out = "#";
    for (int ch = 0; ch < 3; ++ch) {
        const int v = std::stoi(colour.substr(1 + 2 * ch, 2), nullptr, 16);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", tint.apply(ch, float(v)));
        out += hex;
    }
    return out;
}

void buildLayout(const std::string& layoutFolder, const LayoutInputs& in, ojson& symbols, Problems& problems) {
    const Course& c = *in.course;
    Style st{in.style};
    generateSections(c, st, in.fontDir, symbols, problems);
    for (const auto& t : in.tracks) {
        // A track clip draws nothing: its placements stay empty, and it carries only its length,
        // labels, frame sets and sounds.
        ojson s = clip(t.frames);
        for (const auto& [l, f] : t.labels) s["labels"][l] = f;
        s["frameSets"] = ojson::object();
        for (const auto& [k, v] : t.frameSets) s["frameSets"][k] = v;
        s["sounds"] = ojson::array();
        for (const auto& [id, f] : t.sounds) s["sounds"].push_back({{"sound", id}, {"frame", f}});
        symbols[t.symbol] = s;
    }

    std::map<std::string, std::string> texts;
    texts["course"] = c.title;
    texts["about"] = c.about.empty() ? "Everyday English 3 is a self-study course of ten conversations with grammar, words, a quiz and a voice recorder." : c.about;
    texts["page11"] = c.page11;
    // Keys count from 1, so help[0] is written as {{help.1}} in a layout file.
    for (size_t i = 0; i < c.help.size(); ++i) texts["help." + std::to_string(i + 1)] = c.help[i];
    for (const auto& l : c.lessons) texts["title." + std::to_string(l.number)] = l.title;

    // The colour swatches (the root's children named in the logic's swatch table) preview the
    // colour the conversation text takes under their tint: computed here from the text colour
    // and the tint, so they follow both.
    const std::string textColour = st.str("/txtcon/color", kTextColour);
    // Keyed by symbol rather than by child name, so two swatches placed from one symbol would
    // share the colour found last.
    std::map<std::string, std::string> previewOf;   // swatch symbol -> label colour
    auto findSwatches = [&](const ojson& root) {
        if (!root.contains("placements")) return;
        for (const auto& p : root["placements"])
            for (const auto& sw : shell::MainTimeline::kSwatches)
                if (p.value("child", std::string()) == sw.name && p.contains("symbol"))
                    previewOf[p["symbol"].get<std::string>()] = tintedColour(textColour, sw.tint);
    };

    std::vector<fs::path> files;
    if (fs::is_directory(layoutFolder))
        for (const auto& e : fs::directory_iterator(layoutFolder))
            if (e.path().extension() == ".json" && e.path().filename() != "style.json") files.push_back(e.path());
    // Directory order is unspecified. Sorting makes the result repeatable: when two files define
    // the same symbol, the one whose path sorts later wins.
    std::sort(files.begin(), files.end());
    std::vector<std::pair<fs::path, ojson>> parsed;
    for (const auto& f : files) {
        std::ifstream is(f);
        ojson j;
        try {
            // The last two arguments make a syntax error throw, which the catch turns into a
            // problem, and let the files hold comments.
            j = ojson::parse(is, nullptr, true, true);
        } catch (const std::exception& e) {
            problems.push_back({.file = f.string(), .what = e.what()});
            continue;
        }
        if (!j.contains("symbols") || !j["symbols"].is_object()) { problems.push_back({.file = f.string(), .what = "no \"symbols\" object"}); continue; }
        if (j["symbols"].contains(contract::kRoot)) findSwatches(j["symbols"][contract::kRoot]);
        parsed.emplace_back(f, std::move(j));
    }
    for (auto& [f, j] : parsed) {
        for (auto& [name, sym] : j["symbols"].items()) {
            // Entries whose name starts with "comment" are notes for the reader of the file and
            // never become symbols.
            if (name.rfind("comment", 0) == 0 || !sym.is_object()) continue;
            substituteTexts(sym, texts, problems, {.file = f.string(), .symbol = name});
            // This has to come before expandMake, which consumes "make" and draws the label in the
            // colour it finds there. It overrides a labelColor set by hand; a swatch symbol
            // without "make" keeps its own look.
            if (auto it = previewOf.find(name); it != previewOf.end() && sym.contains("make")) sym["make"]["labelColor"] = it->second;
            expandMake(sym);
            expandEnter(sym);
            symbols[name] = sym;
        }
    }
}

}  // namespace coursec
