// The colour transform as drawn: v * multiplier + offset on 0..255 channel values, limited
// to 0..255, for every kind of drawing the renderer has a path for (shapes, atlas bitmaps,
// glyphs), read back from an offscreen screenshot.
#include <gtest/gtest.h>
#include <SDL.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <vector>

#include "bundle/atlas.h"
#include "fixture.h"
#include "platform/sdl/screenshot.h"

namespace {

using engine::Color;
using engine::ColorTransform;

// The offset half stays zero and alpha defaults to 1, so a fill that is opaque stays opaque and
// each expected colour follows from the multipliers alone.
ColorTransform multiply(float r, float g, float b, float a = 1) { return {{r, g, b, a}, {0, 0, 0, 0}}; }
ColorTransform offset(float r, float g, float b) { return {{1, 1, 1, 1}, {r, g, b, 0}}; }

// Brings a channel to the limit between 25 and 26: 25 * 10 = 250 still fits, while 26 * 10 = 260
// is cut to 255.
const ColorTransform kWhite = multiply(10, 10, 10);
// Any red of 1 or more overshoots to 255 and a red of 0 stays 0, while green and blue pass through
// unchanged. The product is far beyond a byte, so the limit must be applied after the
// multiplication, not by wrapping.
const ColorTransform kBlue = multiply(16711680, 1, 1);
const ColorTransform kOrange = multiply(0.996f, 0.478f, 0.082f);

struct Case {
    const char* what;
    Color fill;
    // Each tint replaces the one before it and does not multiply with it, so only the last decides
    // `expected`. In the orange then blue case, green 100 must stay 100; a compounded tint would
    // give 100 * 0.478, about 48.
    std::vector<ColorTransform> tints;  // set one after the other on the same clip
    std::array<int, 3> expected;
};

const Case kCases[] = {
    {"x10: 25 becomes 250", {25, 25, 25, 255}, {kWhite}, {250, 250, 250}},
    {"x10: 26 becomes 255", {26, 26, 26, 255}, {kWhite}, {255, 255, 255}},
    {"x10: channels apart", {0, 3, 25, 255}, {kWhite}, {0, 30, 250}},
    {"red x16711680: red 1 becomes 255", {1, 50, 60, 255}, {kBlue}, {255, 50, 60}},
    {"red x16711680: red 200 becomes 255", {200, 10, 20, 255}, {kBlue}, {255, 10, 20}},
    {"red x16711680: red 0 stays 0", {0, 70, 80, 255}, {kBlue}, {0, 70, 80}},
    {"blue after orange leaves nothing of orange", {100, 100, 100, 255}, {kOrange, kBlue}, {255, 100, 100}},
    {"orange after white", {100, 200, 240, 255}, {kWhite, kOrange}, {100, 96, 20}},
    {"offsets limited below and above", {20, 100, 200, 255}, {offset(-30, 300, 10)}, {0, 255, 210}},
};

class ColourTransform : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process, so two runs at once never share a file.
        folder_ = std::filesystem::temp_directory_path() / ("render_tests-" + std::to_string(::getpid()));
        // An existing folder is accepted, so each test in the process can run this again and share
        // the folder.
        std::filesystem::create_directories(folder_);
        // A failed assertion here skips the test body, so nothing is drawn without the video
        // subsystem.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    std::filesystem::path folder_;
};

// Rows are packed with no padding, four bytes a pixel, and alpha is dropped. Nothing checks the
// position, so callers must keep x below `width` and y within the rows drawn.
std::array<int, 3> pixel(const std::vector<unsigned char>& rgba, int width, int x, int y) {
    const unsigned char* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

TEST_F(ColourTransform, ShapesUnderEachTint) {
    fixture::Builder b;
    int i = 0;
    for (const Case& c : kCases) {
        // Patches are 40 wide and start 60 apart, so they never touch. With nine cases the last
        // spans 500 to 540; up to 21 cases fit in the 1280 width before this layout needs a second
        // row.
        b.child("patch" + std::to_string(i), 20.0f + 60.0f * float(i), 20, fixture::Builder::rect(40, 40, c.fill));
        ++i;
    }
    auto lib = b.finish();
    engine::NullServices services;
    engine::LogicRegistry registry;
    engine::Engine engine(*lib, registry, services);
    engine.start();
    i = 0;
    for (const Case& c : kCases) {
        for (const ColorTransform& t : c.tints) engine.find("patch" + std::to_string(i))->setTint(t);
        ++i;
    }
    // At this size one design unit is one pixel, so the positions given to the builder serve
    // directly as sample positions.
    auto drawn = platform::renderPixels(engine, *lib, 1280, 720);
    ASSERT_TRUE(drawn) << drawn.problem().message();
    const std::vector<unsigned char>& rgba = drawn.value();
    i = 0;
    for (const Case& c : kCases) {
        // Samples the middle of each patch, away from its edges: patch 0 spans 20 to 60 and is
        // read at 40, patch 8 spans 500 to 540 and is read at 520.
        EXPECT_EQ(pixel(rgba, 1280, 40 + 60 * i, 40), c.expected) << c.what;
        ++i;
    }
}

// Bitmaps come from an atlas texture and glyphs from the glyph atlas: both must land on the
// same exact values as solid fills.
TEST_F(ColourTransform, BitmapAndGlyphPaths) {
    const std::string atlas = (folder_ / "atlas.png").string();
    std::vector<unsigned char> texels(8 * 8 * 4);
    // Every texel is the same, so stretching the 8 x 8 swatch to 40 x 40 cannot blend in another
    // colour, whatever the filtering.
    for (size_t k = 0; k < 64; ++k) {
        texels[k * 4 + 0] = 25;
        texels[k * 4 + 1] = 26;
        texels[k * 4 + 2] = 1;
        texels[k * 4 + 3] = 255;
    }
    // The last argument is the length of a row in bytes: 8 texels * 4 channels = 32.
    ASSERT_TRUE(stbi_write_png(atlas.c_str(), 8, 8, 4, texels.data(), 32));

    fixture::Builder b;
    b.lib.folder = folder_.string();
    // The renderer draws what the bundle hands it: the atlas's pixels and a font's bytes.
    auto reader = std::make_shared<bundle::FolderReader>(folder_.string());
    b.lib.atlases.push_back({"atlas.png", 8, 8, 1});
    // The entry is added first because the pixel source is made from that entry's own description.
    b.lib.atlases.back().pixels = bundle::atlasPixels(reader, b.lib.atlases.back());
    b.addFont();
    b.lib.bitmaps["swatch"] = {"swatch", 0, 0, 0, 8, 8};
    engine::Placement bitmap;
    bitmap.kind = engine::Placement::Kind::Bitmap;
    bitmap.bitmap = {"swatch", {0, 0, 40, 40}};
    b.child("bitmap", 100, 100, bitmap);
    engine::Placement glyph;
    glyph.kind = engine::Placement::Kind::Text;
    glyph.text.text = "\u2588";  // a full block: a glyph with a solid interior
    glyph.text.box = {0, 0, 100, 100};
    glyph.text.style.size = 80;
    // Under `kBlue` the red of 25 is driven to 255, while 1 and 26 must come through exactly.
    glyph.text.style.color = {25, 1, 26, 255};
    b.child("glyph", 300, 100, glyph);
    auto lib = b.finish();

    engine::NullServices services;
    engine::LogicRegistry registry;
    engine::Engine engine(*lib, registry, services);
    engine.start();
    engine.find("bitmap")->setTint(kWhite);
    engine.find("glyph")->setTint(kBlue);
    auto drawn = platform::renderPixels(engine, *lib, 1280, 720);
    ASSERT_TRUE(drawn) << drawn.problem().message();
    const std::vector<unsigned char>& rgba = drawn.value();
    EXPECT_EQ(pixel(rgba, 1280, 120, 120), (std::array<int, 3>{250, 255, 10}));
    // The point lies 20 right and 50 down from the clip's corner, inside the size 80 block, so no
    // softened glyph edge enters the exact comparison.
    EXPECT_EQ(pixel(rgba, 1280, 320, 150), (std::array<int, 3>{255, 1, 26}));
}

TEST_F(ColourTransform, ScreenshotFileHoldsTheDrawnPixels) {
    fixture::Builder b;
    // The patch fills the whole picture, so drawing it at a quarter of the size mixes in nothing
    // else and the first pixel speaks for the rest.
    b.child("patch", 0, 0, fixture::Builder::rect(1280, 720, {25, 26, 0, 255}));
    auto lib = b.finish();
    engine::NullServices services;
    engine::LogicRegistry registry;
    engine::Engine engine(*lib, registry, services);
    engine.start();
    engine.find("patch")->setTint(kWhite);
    const std::string png = (folder_ / "shot.png").string();
    auto shot = platform::renderScreenshot(engine, *lib, 320, 180, png);
    ASSERT_TRUE(shot) << shot.problem().message();
    int w = 0, h = 0, n = 0;
    // Asking for 3 channels makes the first three bytes the first pixel's red, green and blue
    // whatever the file holds; `n` receives the file's own channel count.
    unsigned char* data = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    EXPECT_EQ(data[0], 250);
    EXPECT_EQ(data[1], 255);
    EXPECT_EQ(data[2], 0);
    stbi_image_free(data);
}

// The glyph atlas starts small: text that overflows it is drawn whole from a larger one.
TEST_F(ColourTransform, GlyphsDrawnWholeAcrossAGrowingAtlas) {
    fixture::Builder b;
    b.addFont();
    struct Block {
        float x, y, size;
    };
    std::vector<Block> blocks;
    for (int i = 0; i < 12; ++i) {
        // Four columns and three rows, with sizes from 100 to 210. The last block starts at (950,
        // 480) and its 300 x 230 box ends at (1250, 710), so all twelve fit the picture without
        // overlapping.
        Block k{20.0f + float(i % 4) * 310, 10.0f + float(i / 4) * 235, 100.0f + float(i) * 10};
        engine::Placement glyph;
        glyph.kind = engine::Placement::Kind::Text;
        glyph.text.text = "\u2588";  // one image of its own at each size
        glyph.text.box = {0, 0, 300, 230};
        glyph.text.style.size = k.size;
        glyph.text.style.color = {200, 40, 90, 255};
        b.child("block" + std::to_string(i), k.x, k.y, glyph);
        blocks.push_back(k);
    }
    auto lib = b.finish();
    engine::NullServices services;
    engine::LogicRegistry registry;
    engine::Engine engine(*lib, registry, services);
    engine.start();
    // All blocks belong to one frame, so glyphs placed before the atlas grew must still be found
    // correctly after it.
    auto drawn = platform::renderPixels(engine, *lib, 1280, 720);
    ASSERT_TRUE(drawn) << drawn.problem().message();
    const std::vector<unsigned char>& rgba = drawn.value();
    // The sample point scales with the size to stay inside each block: the first, of size 100 at
    // (20, 10), is read at (45, 72). Checking every block catches an early one spoiled by later
    // growth.
    for (const Block& k : blocks)
        EXPECT_EQ(pixel(rgba, 1280, int(k.x + k.size * 0.25f), int(k.y + k.size * 0.625f)), (std::array<int, 3>{200, 40, 90}))
            << "block of size " << k.size;
}

}  // namespace
