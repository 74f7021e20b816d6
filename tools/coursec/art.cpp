/*
 * Gathers the SVG text of the pictures that buildAtlases rasterises and packs; nothing is drawn to
 * pixels here. One function reads files from a folder, the other makes pictures from the course's
 * lessons and speakers. Both set the id and the group that decides which pictures share pages.
 */
#include "art.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "art_draw.h"
#include "narration.h"

namespace fs = std::filesystem;

namespace coursec {

std::vector<Picture> readArt(const std::string& artFolder, Problems& problems) {
    std::vector<Picture> out;
    // A missing folder gives an empty list and records no problem.
    if (!fs::is_directory(artFolder)) return out;
    for (const auto& e : fs::recursive_directory_iterator(artFolder)) {
        if (!e.is_regular_file() || e.path().extension() != ".svg") continue;
        const fs::path relative = fs::relative(e.path(), artFolder);
        // Only the first folder counts: "ui/menu/arrow-left.svg" gets group "ui" and id
        // "ui_menu_arrow_left".
        const std::string group = relative.has_parent_path() ? relative.begin()->string() : "art";
        std::string rel = fs::path(relative).replace_extension("").string();
        std::replace(rel.begin(), rel.end(), '/', '_');
        std::replace(rel.begin(), rel.end(), '-', '_');
        if (!validId(rel)) { problems.push_back({.file = e.path().string(), .what = "picture names use a-z 0-9 _ only"}); continue; }
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        out.push_back({rel, ss.str(), e.path().string(), group});
    }
    // Directory iteration has no fixed order; sorting by id keeps the packing, whose height sort
    // is stable, the same between runs.
    std::sort(out.begin(), out.end(), [](const Picture& a, const Picture& b) { return a.id < b.id; });
    return out;
}

// Each scene has a group to itself, because one member drawn smaller would give the whole group
// four levels.
std::vector<Picture> generatedArt(const Course& course, Problems& problems) {
    std::vector<Picture> out;
    out.push_back({"portrait_narrator", narratorSvg(), "generated", "narrator"});
    for (const auto& l : course.lessons) {
        // A lesson's scene is drawn on the main screen without its speakers, who appear as it plays.
        const std::string lesson = std::to_string(l.number);
        for (const auto& s : l.speakers)
            out.push_back({"portrait_l" + lesson + s.role, portraitSvg(s, l.number), "generated", "portraits_l" + lesson});
        // Scenes are drawn at the size they are made (the layout places them 640 x 360).
        out.push_back({"scene_" + lesson, sceneSvg(l, course.sceneProps, problems), "generated", "scene_" + lesson, false});
    }
    return out;
}

}  // namespace coursec
