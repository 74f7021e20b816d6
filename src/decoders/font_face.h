// Fonts: FreeType reads the outlines, HarfBuzz lays out runs of text (advances and kerning).
//
// Both libraries check every table they read, so a damaged font draws wrong glyphs or none,
// never outside its bytes. open() refuses what text drawing cannot use at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "engine/result.h"

namespace bundle {

class FontFace {
public:
    using FontBytes = std::shared_ptr<const std::vector<unsigned char>>;
    // Opens the font in `bytes`, which the face keeps. A problem saying why when refused.
    static engine::Result<std::unique_ptr<FontFace>> open(FontBytes bytes);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Vertical metrics per em: ascent and descent both positive.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineGap() const { return lineGap_; }

    struct Glyph {
        uint32_t id = 0;     // glyph index in the font
        size_t byte = 0;     // offset of its character in the text
        float advance = 0;   // per em, kerning with the next glyph included
    };
    // Shapes one line of valid UTF-8 (no line breaks) into glyphs in text order.
    std::vector<Glyph> shape(std::string_view utf8) const;

    struct Coverage {
        int width = 0, height = 0;
        int left = 0, top = 0;              // offset of the image from the pen, y downwards
        std::vector<unsigned char> alpha;   // width * height
    };
    // Rasterises glyph `id` at the pixel sizes of an em along x and y (each at most
    // limits::kGlyphPixels). False when the glyph cannot be drawn.
    bool rasterise(uint32_t id, float emPixelsX, float emPixelsY, Coverage& out) const;

private:
    struct Libraries;
    explicit FontFace(std::unique_ptr<Libraries> libs);
    std::unique_ptr<Libraries> libs_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

}  // namespace bundle
