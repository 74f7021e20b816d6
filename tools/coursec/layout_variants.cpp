/*
 * Builds the other screen layouts of the course from the desktop's inputs and writes one manifest
 * for each. writeLayoutVariants takes the variants that variantsIn finds, builds the full symbol
 * set with each variant's merged style, then lays the hand-made symbols of its folders over it.
 * Styles merge key by key, while symbols are replaced whole; in both, a later folder wins over an
 * earlier one. The result is compared with the desktop manifest by structureProblems, and the
 * manifest is written whether or not problems were found.
 */
#include "layout_variants.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace coursec {

namespace {

ojson readJson(const fs::path& file, Problems& problems) {
    std::ifstream in(file);
    try {
        return ojson::parse(in, nullptr, true, true);
    } catch (const std::exception& e) {
        problems.push_back({.file = file.string(), .what = e.what()});
        return nullptr;
    }
}

// The names of the hand-made symbols a variant's folder gives.
std::set<std::string> symbolsGiven(const fs::path& folder, Problems& problems) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".json" || e.path().filename() == "style.json") continue;
        const ojson j = readJson(e.path(), problems);
        // A file that failed to parse comes back as null and drops out here, its problem already
        // recorded.
        if (!j.is_object() || !j.contains("symbols") || !j["symbols"].is_object()) continue;
        for (const auto& [name, sym] : j["symbols"].items())
            if (name.rfind("comment", 0) != 0 && sym.is_object()) names.insert(name);
    }
    return names;
}

// Problems of a layout's own build that the desktop's build has not reported already, each
// saying which layout it is found in.
void addNew(Problems& problems, Problems found, const std::string& layout) {
    std::set<std::string> known;
    // Compared before the layout's name is added, since the desktop's messages carry no such
    // suffix.
    for (const auto& q : problems) known.insert(q.message());
    for (auto& p : found) {
        if (known.count(p.message())) continue;
        p.what += " (the " + layout + " layout)";
        // The suffixed message is remembered too, so a problem met both in the full build and in a
        // folder's build is listed once for this layout.
        if (known.insert(p.message()).second) problems.push_back(std::move(p));
    }
}

struct Variant {
    std::string name;
    std::vector<fs::path> folders;  // the layouts it builds on (its "include"), then its own
    ojson style;                    // merged over the desktop's, in the same order
    int width = 0, height = 0;
};

// A layout folder's style.json, or null when it has none (the folder is no layout).
ojson ownStyle(const fs::path& folder, Problems& problems) {
    const fs::path file = folder / "style.json";
    if (!fs::is_directory(folder) || !fs::exists(file)) return nullptr;
    ojson own = readJson(file, problems);
    return own.is_object() ? own : nullptr;
}

std::vector<Variant> variantsIn(const std::string& layoutFolder, const ojson& desktopStyle, Problems& problems) {
    std::vector<Variant> found;
    if (!fs::is_directory(layoutFolder)) return found;
    for (const auto& e : fs::directory_iterator(layoutFolder)) {
        ojson own = ownStyle(e.path(), problems);
        if (own.is_null()) continue;
        const ojson stage = own.value("stage", ojson());
        const std::string where = "layout/" + e.path().filename().string() + "/style.json";
        // The type checks come first: the reads of width and height on the second line rely on
        // both keys being there as whole numbers.
        if (!stage.is_object() || !stage.value("width", ojson()).is_number_integer() || !stage.value("height", ojson()).is_number_integer() ||
            stage["width"].get<int>() < 1 || stage["height"].get<int>() < 1) {
            problems.push_back({.file = where, .field = "stage", .what = "needs a positive whole \"width\" and \"height\""});
            continue;
        }
        Variant v{e.path().filename().string(), {}, desktopStyle, stage["width"].get<int>(), stage["height"].get<int>()};
        for (const auto& base : own.value("include", ojson::array())) {
            const fs::path folder = fs::path(layoutFolder) / (base.is_string() ? base.get<std::string>() : std::string());
            // An empty name would resolve to the layout folder itself, so it is refused like a
            // value that is no string.
            const bool named = base.is_string() && !base.get<std::string>().empty();
            ojson theirs = named ? ownStyle(folder, problems) : ojson();
            if (theirs.is_null()) {
                problems.push_back({.file = where, .field = "include", .what = "names no layout folder beside this one: " + base.dump()});
                continue;
            }
            v.folders.push_back(folder);
            theirs.erase("stage");
            // Includes go one level deep: the included layout's own "include" is dropped here, not
            // followed.
            theirs.erase("include");
            v.style.merge_patch(theirs);
        }
        own.erase("stage");
        own.erase("include");
        // Merged after the includes, so the layout's own values win. A merge patch joins objects
        // key by key, replaces arrays whole, and removes a key whose new value is null.
        v.style.merge_patch(own);
        v.folders.push_back(e.path());
        found.push_back(std::move(v));
    }
    // Directory iteration has no fixed order; sorting by name keeps the order of builds and
    // reported problems the same from run to run.
    std::sort(found.begin(), found.end(), [](const Variant& a, const Variant& b) { return a.name < b.name; });
    return found;
}

// Each named child by its name and first frame, with its symbol, depth and last frame (spans
// given in full: a span's end defaults to the symbol's last frame).
ojson namedChildren(const ojson& symbol) {
    ojson children = ojson::object();
    const int frames = symbol.value("frames", 1);
    for (const auto& p : symbol.value("placements", ojson::array()))
        if (p.contains("child"))
            children[p["child"].get<std::string>() + "@" + std::to_string(p.value("from", 1))] =
                {{"symbol", p.value("symbol", "")}, {"depth", p.value("depth", 0)}, {"to", p.value("to", frames)}};
    return children;
}

}  // namespace

std::string variantManifest(const std::string& name) { return "manifest-" + name + ".json"; }

// Both manifests must hold "symbols". The loop runs over the desktop's symbols, so one that only
// the variant has is not compared.
Problems structureProblems(const ojson& desktop, const ojson& variant, const std::string& file) {
    Problems out;
    const ojson& theirs = variant["symbols"];
    for (const auto& [name, mine] : desktop["symbols"].items()) {
        if (!theirs.contains(name)) {
            out.push_back({.file = file, .symbol = name, .what = "the desktop layout has this symbol; every layout needs it"});
            continue;
        }
        const ojson& other = theirs[name];
        // Each field with the default the loader gives it when it is left out.
        for (const auto& [field, byDefault] : {std::pair<const char*, ojson>{"kind", "clip"}, {"frames", 1}, {"labels", ojson::object()},
                                               {"frameSets", ojson::object()}, {"editable", nullptr}, {"shows", nullptr}})
            if (mine.value(field, byDefault) != other.value(field, byDefault))
                out.push_back({.file = file, .symbol = name, .field = field, .what = "differs from the desktop layout's: a layout may change only where and how big things are"});
        if (namedChildren(mine) != namedChildren(other))
            out.push_back({.file = file, .symbol = name, .field = "placements",
                           .what = "its named children (their symbols, depths and spans) differ from the desktop layout's"});
    }
    return out;
}

void writeLayoutVariants(const std::string& layoutFolder, const LayoutInputs& in, const ojson& desktop, const fs::path& bundle,
                         Problems& problems) {
    for (const Variant& v : variantsIn(layoutFolder, in.style, problems)) {
        LayoutInputs own = in;
        own.style = v.style;
        Problems found;
        ojson symbols = ojson::object();
        // The layout's style goes into the full build, so generated symbols follow its sizes even
        // where no folder replaces them.
        buildLayout(layoutFolder, own, symbols, found);
        for (const fs::path& folder : v.folders) {
            ojson replaced = ojson::object();
            buildLayout(folder.string(), own, replaced, found);
            // Only the names this folder's own files give are taken from its build; anything else
            // in replaced is dropped, or it would overwrite what an earlier folder supplied.
            for (const auto& name : symbolsGiven(folder, found)) symbols[name] = replaced[name];
        }
        addNew(problems, found, v.name);

        // Starting from the desktop's manifest keeps every top-level entry other than the size and
        // the symbols identical across layouts.
        ojson m = desktop;
        m["width"] = v.width;
        m["height"] = v.height;
        m["symbols"] = std::move(symbols);
        const std::string file = variantManifest(v.name);
        for (auto& p : structureProblems(desktop, m, file)) problems.push_back(std::move(p));
        std::ofstream(bundle / file) << m.dump() << "\n";
    }
}

}  // namespace coursec
