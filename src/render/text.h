// Text: fonts, line layout and the glyph atlas.
//
// Layout works in local units and does not depend on the output size; glyph images do: each
// is rasterised for the pixel size at which it will appear (font size times the item's scale
// times the output's scale, horizontally and vertically apart, since exact fit stretches the
// two axes differently), so text is sharp on every screen. Glyph images live in one
// single-channel texture (coverage, drawn as white of that alpha) that also holds a white
// patch for solid fills; it starts small and grows when it fills up.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/symbol.h"

namespace render {

struct Font;

struct LaidLine {
    float x = 0, baseline = 0, width = 0;
    size_t begin = 0, end = 0;          // byte range of the text on this line
    std::vector<uint32_t> glyphs;       // glyph indices in the font
    std::vector<float> pen;             // x of each glyph, relative to the line's x
    std::vector<size_t> bytes;          // byte offset of each glyph
};

struct TextLayout {
    const Font* font = nullptr;
    float size = 0, lineStep = 0, ascent = 0, descent = 0;
    std::vector<LaidLine> lines;
    // Where a caret at `byte` stands: its x, the top of its line and the line's height.
    void caret(size_t byte, float& x, float& top, float& height) const;
    // x of a byte offset on one line.
    float xOn(const LaidLine& line, size_t byte) const;
};

struct GlyphImage {
    int x = 0, y = 0, w = 0, h = 0;     // in the atlas, pixels
    int left = 0, top = 0;              // offset of the image from the pen on the baseline, pixels
};

class Text {
public:
    Text();
    ~Text();
    // Remembers where the library's font files lie; fonts are read on first use.
    void init(const engine::Library& library);
    // Lays out `text` inside `box`; `wrap` breaks long lines at spaces. Each line is shaped
    // whole, so kerning pairs are applied. The last layouts asked for are kept: a draw asks
    // for an item's twice (its bounds, its glyphs), and a text laid out ahead of the frame
    // that shows it is not shaped again when that frame is drawn.
    TextLayout layout(const std::string& text, const engine::TextStyle& style, const engine::Rect& box, bool wrap);
    // Whether layout() has this text's layout kept.
    bool laidOut(const std::string& text, const engine::TextStyle& style, const engine::Rect& box, bool wrap) const;

    // Layouts kept: more than any screen of the course shows at once, with the next screen's.
    static constexpr size_t kKeptLayouts = 64;

    // The atlas texture (GL name) and the atlas coordinates of its white patch. The atlas holds
    // coverage only (one channel: the shader draws it as white of that alpha), and starts small.
    bool createAtlas();
    unsigned atlasTexture() const { return texture_; }
    int atlasSize() const { return size_; }
    float whiteU() const { return 2.0f / float(size_); }
    // The glyph's image at a pixel scale (pixels per em horizontally and vertically), added
    // to the atlas if needed. Null when the atlas is full: the caller draws what it has,
    // calls resetAtlas() and asks again.
    const GlyphImage* glyph(const Font& font, uint32_t glyphIndex, float emPixelsX, float emPixelsY);
    // Empties the atlas; one that was full comes back twice the size, up to the largest.
    void resetAtlas();

    static constexpr int kFirstAtlasSize = 512, kLargestAtlasSize = 2048;

private:
    using LayoutKey = std::tuple<std::string, std::string, float, float, int, float, float, float, float, bool>;
    static LayoutKey keyOf(const std::string& text, const engine::TextStyle& style, const engine::Rect& box, bool wrap);
    TextLayout shape(const std::string& text, const engine::TextStyle& style, const engine::Rect& box, bool wrap);
    const Font* font(const std::string& id);
    struct KeptLayout {
        TextLayout layout;
        uint64_t usedAt = 0;
    };
    std::map<LayoutKey, KeptLayout> layouts_;
    uint64_t layoutCalls_ = 0;
    int size_ = kFirstAtlasSize;
    bool full_ = false;
    const engine::Library* library_ = nullptr;
    std::map<std::string, std::unique_ptr<Font>> fonts_;
    std::map<std::tuple<const Font*, uint32_t, int, int>, GlyphImage> glyphs_;
    unsigned texture_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

// Decodes one UTF-8 character at `i`, moving `i` past it; malformed bytes give U+FFFD.
uint32_t decodeUtf8(const std::string& s, size_t& i);

}  // namespace render
