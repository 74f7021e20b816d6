// The texts-fit rule on a small clip set in the course's own typeface: texts that run out of
// their box or into each other, or hold a character the typeface has no glyph for, are found,
// with the frame where it shows; texts apart in place or in time, faded out, or drawn twice
// as a shadow are not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "text_fit.h"

namespace {

using engine::Placement;
using engine::Pose;

engine::Library withFont() {
    engine::Library lib;
    std::ifstream in(std::filesystem::path(COURSE_BUNDLE_DIR) / "fonts" / "body.ttf", std::ios::binary);
    auto bytes = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes->empty()) << "the compiled course's typeface";
    lib.fonts["body"] = {"body", "fonts/body.ttf", bytes};
    return lib;
}

// A text of size 20 (one line inks about 23 px) in a box at x, y.
Placement text(const std::string& t, float x, float y, float w, float h, int from = 1, int to = 10) {
    Placement p;
    p.kind = Placement::Kind::Text;
    p.from = from;
    p.to = to;
    p.text.text = t;
    p.text.box = {x, y, w, h};
    p.text.style.font = "body";
    p.text.style.size = 20;
    p.keys = {{from, Pose{}}};
    return p;
}

Placement withKeys(Placement p, std::vector<Placement::Key> keys) {
    p.keys = std::move(keys);
    return p;
}

Pose at(float y, float alpha = 1) {
    Pose pose;
    pose.y = y;
    pose.alpha = alpha;
    return pose;
}

std::vector<coursec::Finding> findings(std::vector<Placement> placements) {
    engine::Library lib = withFont();
    engine::Symbol s;
    s.name = "page";
    s.placements = std::move(placements);
    lib.symbols["page"] = s;
    return coursec::checkTextsFit(lib);
}

struct Case {
    const char* name;
    std::vector<Placement> placements;
    int frame;             // where the one finding shows; 0: no finding
    const char* detail;    // a part of what it says
};

TEST(TextsFit, TextsOutOfTheirBoxOrIntoEachOtherAreFoundWhereTheyShow) {
    const std::string longer = "a definition long enough to wrap onto a second line here";
    const Case cases[] = {
        {"a line in a roomy box", {text("Hello", 0, 0, 300, 30)}, 0, ""},
        {"wrapped onto a second line in a box of one", {text(longer, 0, 0, 300, 30)}, 1, "for its 2 line(s) in a box 30 px high"},
        {"a word wider than its box cannot wrap", {text("Grammar", 0, 0, 40, 30)}, 1, "px wide in a box 40 px wide"},
        {"a wrapped line's closing space inks nothing", {text("Hello there", 0, 0, 60, 60)}, 0, ""},
        {"the wrapped definition runs into the example below it",
         {text(longer, 0, 0, 300, 60), text("The example.", 0, 30, 300, 30)}, 1, "runs into text \"The example.\""},
        {"side by side", {text("Left", 0, 0, 100, 30), text("Right", 120, 0, 100, 30)}, 0, ""},
        {"one place, one after the other", {text("First", 0, 0, 100, 30, 1, 5), text("Then", 0, 0, 100, 30, 6, 9)}, 0, ""},
        {"they meet only on the frames they share", {text("First", 0, 0, 100, 30, 1, 5), text("Then", 0, 0, 100, 30, 4, 9)}, 4,
         "runs into"},
        {"a shadow under its own text", {text("Shadow", 0, 0, 100, 30), text("Shadow", 2, 2, 100, 30)}, 0, ""},
        {"moved apart by its pose", {text("Top", 0, 0, 100, 30), withKeys(text("Moved", 0, 0, 100, 30), {{1, at(40)}})}, 0, ""},
        {"faded out while it stands there, then shown",
         {text("Stays", 0, 0, 100, 30), withKeys(text("Fades", 0, 0, 100, 30), {{1, at(0, 0)}, {3, at(0, 0)}, {6, at(0, 1)}})}, 6,
         "runs into"},
        {"slides into the other", {text("Stays", 0, 0, 100, 30), withKeys(text("Slides", 0, 0, 100, 30), {{1, at(60)}, {8, at(0)}})}, 8,
         "runs into"},
        // The bundle's typeface keeps the course's characters and the Latin ones a learner types.
        {"typographic quotes, a dash and accents", {text("\u201cCaf\u00e9\u201d \u2013 na\u00efve\u2019s", 0, 0, 300, 30)}, 0, ""},
        {"a letter of a script the course never sets", {text("Tea or \u0447\u0430\u0439", 0, 0, 300, 30)}, 1,
         "holds U+0447 \"\u0447\", which its typeface body has no glyph for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto found = findings(c.placements);
        if (c.frame == 0) {
            for (const auto& f : found) ADD_FAILURE() << f.str();
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].clip, "page");
        EXPECT_EQ(found[0].frame, c.frame);
        EXPECT_EQ(found[0].rule, "texts fit");
        EXPECT_NE(found[0].detail.find(c.detail), std::string::npos) << found[0].detail;
    }
}

}  // namespace
