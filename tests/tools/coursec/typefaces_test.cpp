// The typefaces cut down to the course's characters: a text of those characters lays out in
// the cut typeface exactly as in the whole one (the same lines, widths and glyph positions,
// kerning included), a character left out has no glyph, and what is not a typeface is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "render/text_layout.h"
#include "typefaces.h"

namespace {

std::vector<unsigned char> wholeTypeface() {
    std::ifstream in(COURSE_TEST_FONT, std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(bytes.empty()) << COURSE_TEST_FONT;
    return bytes;
}

// `text` laid out in `font` wrapped in a box 260 px wide, at size 22.
render::TextLayout laidOut(const std::vector<unsigned char>& font, const std::string& text, engine::Library& lib,
                           render::TextLayouter& layouter) {
    lib.fonts["body"] = {"body", "fonts/body.ttf", std::make_shared<std::vector<unsigned char>>(font)};
    layouter.init(lib);
    engine::TextStyle style;
    style.font = "body";
    style.size = 22;
    return layouter.layout(text, style, {0, 0, 260, 400}, true);
}

TEST(Typefaces, ATextOfTheKeptCharactersLaysOutAsInTheWholeTypeface) {
    const std::string text = "\u201cAVA To\u201d \u2013 Wait, you\u2019re late! Caf\u00e9 at 7:45, 100\u20ac\u2026 Tr\u00e8s na\u00efve.";
    const std::vector<unsigned char> whole = wholeTypeface();
    auto cut = coursec::subsetTypeface(whole, coursec::typedCharacters());
    ASSERT_TRUE(cut) << cut.problem().message();
    EXPECT_LT(cut.value().size(), whole.size() / 4);

    engine::Library wholeLib, cutLib;
    render::TextLayouter wholeLayouter, cutLayouter;
    const render::TextLayout a = laidOut(whole, text, wholeLib, wholeLayouter);
    const render::TextLayout b = laidOut(cut.value(), text, cutLib, cutLayouter);
    ASSERT_TRUE(a.font && b.font);
    EXPECT_EQ(a.lineStep, b.lineStep);
    ASSERT_GT(a.lines.size(), 1u);
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (size_t i = 0; i < a.lines.size(); ++i) {
        EXPECT_EQ(a.lines[i].width, b.lines[i].width) << "line " << i;
        EXPECT_EQ(a.lines[i].pen, b.lines[i].pen) << "line " << i;
        for (uint32_t glyph : b.lines[i].glyphs) EXPECT_NE(glyph, 0u) << "line " << i;
    }
}

TEST(Typefaces, ACharacterLeftOutHasNoGlyphAndWhatIsNotATypefaceIsRefused) {
    const std::vector<unsigned char> whole = wholeTypeface();
    auto cut = coursec::subsetTypeface(whole, {U'a', U'b'});
    ASSERT_TRUE(cut) << cut.problem().message();
    engine::Library wholeLib, cutLib;
    render::TextLayouter wholeLayouter, cutLayouter;
    EXPECT_NE(laidOut(whole, "\u0447", wholeLib, wholeLayouter).lines.at(0).glyphs.at(0), 0u);
    const render::TextLayout laid = laidOut(cut.value(), "ab\u0447", cutLib, cutLayouter);
    ASSERT_EQ(laid.lines.at(0).glyphs.size(), 3u);
    EXPECT_NE(laid.lines[0].glyphs[1], 0u);
    EXPECT_EQ(laid.lines[0].glyphs[2], 0u);

    const std::string notAFont = "not a typeface at all";
    auto refused = coursec::subsetTypeface({notAFont.begin(), notAFont.end()}, {U'a'});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.problem().what.find("not a typeface"), std::string::npos) << refused.problem().what;
}

TEST(Typefaces, TheCharactersOfAManifestAreThoseOfItsStringsAndKeys) {
    const auto manifest = nlohmann::ordered_json::parse(R"({"t\u00e9": ["\u2019", {"x": 12, "y": true}], "z": "\u00e0b"})");
    std::set<char32_t> found;
    coursec::addCharactersOf(manifest, found);
    EXPECT_EQ(found, (std::set<char32_t>{U't', U'\u00e9', U'\u2019', U'x', U'y', U'z', U'\u00e0', U'b'}));
    coursec::addCharactersOf(std::string("a\xff"), found);  // an ill-formed byte stands for U+FFFD
    EXPECT_TRUE(found.count(U'\uFFFD'));
}

}  // namespace
