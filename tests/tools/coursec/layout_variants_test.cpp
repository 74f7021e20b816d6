// The layouts beside the desktop's: a layout may move and size things but keeps every symbol,
// frame, label and child the logic and the timeline rely on; the compiled course holds its
// layouts for phones and tablets on stages of their own, naming only the desktop's files, and
// the check proves their rules as it proves the desktop's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "check_layouts.h"
#include "layout_variants.h"

namespace {

namespace fs = std::filesystem;
using coursec::ojson;

// Always reads from the built bundle, never from a copy a test has made. A file that cannot be
// opened leaves nothing to parse, so the parse throws and the calling test fails.
ojson readManifest(const std::string& name) {
    std::ifstream in(fs::path(COURSE_BUNDLE_DIR) / name);
    return ojson::parse(in);
}

// Holds one of each thing the tests below edit: frames, a label, a frame set, a shape, a placed
// child, a button and an editable text field. The menu's span ends on 20, the last of root's 20
// frames, which is what lets a test drop "to" without changing the span.
ojson smallDesktop() {
    return ojson::parse(R"({"symbols": {
        "root": {"frames": 20, "labels": {"a": 2}, "frameSets": {"cue": [3, 9]}, "placements": [
            {"depth": 1, "shape": {"type": "rect", "x": 0, "y": 0, "w": 1280, "h": 720}},
            {"depth": 2, "from": 2, "to": 20, "child": "menu", "symbol": "menu", "pose": {"x": 900, "y": 80}}]},
        "menu": {"kind": "button", "up": []},
        "field": {"kind": "textfield", "editable": true}}})");
}

TEST(LayoutVariants, OnlyPlacesAndSizesMayDiffer) {
    const ojson desktop = smallDesktop();
    ojson moved = desktop;
    moved["symbols"]["root"]["placements"][0]["shape"]["h"] = 576;
    moved["symbols"]["root"]["placements"][1]["pose"] = {{"x", 600}, {"y", 60}, {"sx", 1.4}, {"sy", 1.4}};
    moved["symbols"]["root"]["placements"][1].erase("to");  // the span's end as the loader reads it
    // A symbol the desktop lacks is accepted; the last entry of the table below shows that losing
    // one is not.
    moved["symbols"]["extra"] = {{"frames", 1}};
    EXPECT_TRUE(coursec::structureProblems(desktop, moved, "v.json").empty());

    // Each entry pairs the field the problem must name with an edit of the symbols. The field is
    // empty for the erased symbol, where the whole symbol is missing rather than one of its
    // fields.
    const std::vector<std::pair<const char*, std::function<void(ojson&)>>> breaks = {
        {"frames", [](ojson& s) { s["root"]["frames"] = 21; }},
        {"labels", [](ojson& s) { s["root"]["labels"]["a"] = 3; }},
        {"frameSets", [](ojson& s) { s["root"]["frameSets"]["cue"] = {3, 10}; }},
        {"kind", [](ojson& s) { s["menu"]["kind"] = "clip"; }},
        {"editable", [](ojson& s) { s["field"]["editable"] = false; }},
        {"placements", [](ojson& s) { s["root"]["placements"][1]["from"] = 3; }},
        {"placements", [](ojson& s) { s["root"]["placements"][1]["depth"] = 5; }},
        {"placements", [](ojson& s) { s["root"]["placements"][1]["child"] = "list"; }},
        {"", [](ojson& s) { s.erase("field"); }},
    };
    for (const auto& [field, edit] : breaks) {
        // A fresh copy for each edit keeps earlier breaks from adding up, which would spoil the
        // count of exactly one problem.
        ojson variant = desktop;
        edit(variant["symbols"]);
        const auto found = coursec::structureProblems(desktop, variant, "v.json");
        ASSERT_EQ(found.size(), 1u) << field;
        EXPECT_EQ(found[0].field, field);
        EXPECT_EQ(found[0].file, "v.json");
    }
}

// Each layout of the compiled course: its name and the shape of its stage.
TEST(LayoutVariants, TheCourseHoldsItsLayoutsForPhonesAndTabletsOfTheSameFiles) {
    const ojson desktop = readManifest("manifest.json");
    EXPECT_EQ(desktop["width"], 1280);
    EXPECT_EQ(desktop["height"], 720);
    const auto manifests = coursec::bundleManifests(COURSE_BUNDLE_DIR);
    // The order counts as well as the names, with the desktop's manifest first.
    ASSERT_EQ(manifests, (std::vector<std::string>{"manifest.json", "manifest-compact.json", "manifest-tablet.json"}));
    for (const auto& [name, aspect] : {std::pair<const char*, double>{"compact", 2.22}, {"tablet", 4.0 / 3}}) {
        const ojson laid = readManifest(coursec::variantManifest(name));
        // A 1280 by 576 stage gives 2.222 and passes as compact; the desktop's 1.778 would pass as
        // neither.
        EXPECT_NEAR(laid["width"].get<double>() / laid["height"].get<double>(), aspect, 0.01) << name;
        for (const char* shared : {"atlases", "bitmaps", "fonts", "sounds", "words", "icon", "shortcuts"})
            EXPECT_EQ(laid[shared], desktop[shared]) << name << ": " << shared;
        EXPECT_TRUE(coursec::structureProblems(desktop, laid, name).empty()) << name;
        // An unchanged copy of the desktop would pass the structure comparison above, so the main
        // timeline has to differ as well.
        EXPECT_NE(laid["symbols"]["MainTimeline"], desktop["symbols"]["MainTimeline"]) << name;
        auto checked = coursec::checkBundle(COURSE_BUNDLE_DIR, coursec::variantManifest(name));
        // A failed result means the check could not be carried out; findings about the layout come
        // in its value, and each is reported as a failure of its own.
        ASSERT_TRUE(checked) << checked.problem().message();
        for (const auto& f : checked.value()) ADD_FAILURE() << name << ": " << f.str();
    }
}

TEST(LayoutVariants, TheCheckReadsTheLayoutItIsGiven) {
    const fs::path copy = fs::temp_directory_path() / "coursec-layout-variant";
    // Clears what a run stopped by a failed assertion left behind, since the copy below fails on
    // files that already exist.
    fs::remove_all(copy);
    fs::copy(COURSE_BUNDLE_DIR, copy, fs::copy_options::recursive);
    ojson compact = readManifest("manifest-compact.json");
    for (auto& p : compact["symbols"]["lessonmovie_help"]["placements"]) p["text"]["size"] = 40;
    // The temporary stream closes at the end of this statement, so the whole manifest is on disk
    // before the check reads it.
    std::ofstream(copy / "manifest-compact.json") << compact.dump();
    auto broken = coursec::checkBundle(copy.string(), "manifest-compact.json");
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken.value().empty()) << "help texts too large for their boxes";
    // The same folder checked through the desktop's manifest gives no findings, so the enlarged
    // texts count only against the layout that holds them.
    auto desktop = coursec::checkBundle(copy.string(), "manifest.json");
    ASSERT_TRUE(desktop);
    EXPECT_TRUE(desktop.value().empty());
    fs::remove_all(copy);
}

}  // namespace
