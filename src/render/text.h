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
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/symbol.h"
#include "text_layout.h"

namespace render {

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
    // Where a font that cannot draw a glyph is reported, once a font.
    void setNotices(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }
    // Lays out `text` inside `box` (text_layout.h). The last layouts asked for are kept: a draw
    // asks for an item's twice (its bounds, its glyphs), and a text laid out ahead of the frame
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
    struct KeptLayout {
        TextLayout layout;
        uint64_t usedAt = 0;
    };
    TextLayouter layouter_;
    std::map<LayoutKey, KeptLayout> layouts_;
    uint64_t layoutCalls_ = 0;
    std::function<void(const std::string&)> notice_;
    int size_ = kFirstAtlasSize;
    bool full_ = false;
    std::map<std::tuple<const Font*, uint32_t, int, int>, GlyphImage> glyphs_;
    unsigned texture_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace render
