/*
 * Keeps two caches for drawing text: line layouts, found by their inputs, and glyph images, packed
 * in rows ("shelves") into one texture. Layouts need no GL, while glyph() and resetAtlas() work on
 * the texture that createAtlas() makes. When a glyph finds no room, glyph() marks the atlas full
 * and returns null, and that mark is what lets the next resetAtlas() enlarge it.
 */
#include "text.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "decoders/font_face.h"

namespace render {

Text::Text() = default;
Text::~Text() {
    if (texture_) glDeleteTextures(1, &texture_);
}

void Text::init(const engine::Library& library) {
    layouter_.init(library);
    // The keys name a font but not its library, so layouts of an earlier library would otherwise
    // be found again.
    layouts_.clear();
}

Text::LayoutKey Text::keyOf(const std::string& text, const engine::TextStyle& style, const engine::Rect& box, bool wrap) {
    // Colour is left out: drawing takes it separately, so a recoloured text reuses its layout.
    return {text, style.font, style.size, style.lineHeight, int(style.align), box.x, box.y, box.w, box.h, wrap};
}

bool Text::laidOut(const std::string& text, const engine::TextStyle& style, const engine::Rect& box, bool wrap) const {
    return layouts_.count(keyOf(text, style, box, wrap)) != 0;
}

TextLayout Text::layout(const std::string& text, const engine::TextStyle& style, const engine::Rect& box, bool wrap) {
    LayoutKey key = keyOf(text, style, box, wrap);
    ++layoutCalls_;
    if (auto it = layouts_.find(key); it != layouts_.end()) {
        it->second.usedAt = layoutCalls_;
        return it->second.layout;
    }
    // Room is made before inserting, so the map never exceeds kKeptLayouts; the smallest call
    // number marks the layout unused for longest.
    if (layouts_.size() >= kKeptLayouts) {
        auto oldest = layouts_.begin();
        for (auto it = layouts_.begin(); it != layouts_.end(); ++it)
            if (it->second.usedAt < oldest->second.usedAt) oldest = it;
        layouts_.erase(oldest);
    }
    KeptLayout& kept = layouts_[std::move(key)];
    kept.layout = layouter_.layout(text, style, box, wrap);
    kept.usedAt = layoutCalls_;
    return kept.layout;
}

bool Text::createAtlas() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    resetAtlas();
    return glGetError() == GL_NO_ERROR;
}

void Text::resetAtlas() {
    // Pointers from glyph() end here, and quads still waiting hold coordinates of the old
    // contents, so they must be drawn first.
    glyphs_.clear();
    if (full_ && size_ < kLargestAtlasSize) size_ *= 2;
    full_ = false;
    // One byte a pixel: a cleared atlas of the largest size is a 4 MB upload, the first 256 KB.
    std::vector<unsigned char> clear(size_t(size_) * size_t(size_), 0);
    // The white patch for solid fills: 4 x 4 pixels, sampled at its centre.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) clear[size_t(y) * size_t(size_) + size_t(x)] = 255;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, size_, size_, 0, GL_ALPHA, GL_UNSIGNED_BYTE, clear.data());
    // The first shelf starts beside the white patch, two clear pixels away, and is at least 6 high
    // so that the next one begins below it.
    shelfX_ = 6;
    shelfY_ = 0;
    shelfH_ = 6;
}

const GlyphImage* Text::glyph(const Font& f, uint32_t glyphIndex, float emX, float emY) {
    // Sizes are kept to 1/8 pixel so that one size shares its images across items.
    int qx = std::max(1, int(std::lround(emX * 8))), qy = std::max(1, int(std::lround(emY * 8)));
    // The rounded size is the key: 20.3 pixels gives 162, drawn at 20.25.
    auto key = std::make_tuple(&f, glyphIndex, qx, qy);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return &it->second;

    bundle::FontFace::Coverage cover;
    GlyphImage g;
    if (f.face->rasterise(glyphIndex, float(qx) / 8, float(qy) / 8, cover)) {
        g.w = cover.width;
        g.h = cover.height;
        g.left = cover.left;
        g.top = cover.top;
    } else if (!std::exchange(f.reported, true) && notice_) {
        // The loader found the font's tables readable; a glyph it cannot draw means damage
        // the program can only report: the text shows a gap there.
        notice_(f.file + ": the font cannot draw glyph " + std::to_string(glyphIndex) +
                "; it may be damaged, and text set in it shows gaps");
    }
    if (g.w > 0 && g.h > 0) {
        // Stored as empty, since returning null would make the caller reset an atlas that can
        // never hold it.
        if (g.w + 2 > kLargestAtlasSize || g.h + 2 > kLargestAtlasSize) return &(glyphs_[key] = GlyphImage{});
        if (shelfX_ + g.w + 1 > size_) {
            shelfY_ += shelfH_;
            shelfX_ = 0;
            shelfH_ = 0;
        }
        if (shelfY_ + g.h + 1 > size_ || g.w + 2 > size_) {
            full_ = true;
            return nullptr;
        }
        g.x = shelfX_;
        g.y = shelfY_;
        // The spare pixel keeps linear filtering from picking up a neighbour's edge.
        shelfX_ += g.w + 1;
        shelfH_ = std::max(shelfH_, g.h + 1);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, g.x, g.y, g.w, g.h, GL_ALPHA, GL_UNSIGNED_BYTE, cover.alpha.data());
    }
    // Empty images are kept too, so a space or a failed glyph is not rasterised again before the
    // next reset.
    return &(glyphs_[key] = g);
}

}  // namespace render
