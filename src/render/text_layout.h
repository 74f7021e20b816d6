// Text layout: a text's lines in a box, set in the library's fonts. No drawing and no GL:
// the renderer draws what this lays out, and the course compiler's check measures with it the
// very lines the screen will show.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "decoders/font_face.h"
#include "engine/symbol.h"

namespace render {

struct Font {
    std::shared_ptr<const bundle::FontFace> face;
    std::string file;               // for the notice of a glyph it cannot draw
    mutable bool reported = false;  // that notice comes once
    // The face the loader opened, or the font's bytes opened now.
    bool load(const engine::FontAsset& asset);
};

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

class TextLayouter {
public:
    // Remembers where the library's font files lie; fonts are read on first use.
    void init(const engine::Library& library) { library_ = &library; }
    // Lays out `text` inside `box`; `wrap` breaks long lines at spaces. Each line is shaped
    // whole, so kerning pairs are applied.
    TextLayout layout(const std::string& text, const engine::TextStyle& style, const engine::Rect& box, bool wrap);
    // The bundle's font of that name; text that names none is set in the bundle's first font.
    const Font* font(const std::string& id);

private:
    const engine::Library* library_ = nullptr;
    std::map<std::string, std::unique_ptr<Font>> fonts_;
};

}  // namespace render
