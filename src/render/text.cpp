#include "text.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "bundle/decoders/font_face.h"

namespace render {

struct Font {
    std::unique_ptr<bundle::FontFace> face;

    bool load(std::shared_ptr<const std::vector<unsigned char>> bytes) {
        auto opened = bundle::FontFace::open(std::move(bytes));
        if (opened) face = std::move(opened.value());
        return face != nullptr;
    }
};

Text::Text() = default;
Text::~Text() {
    if (texture_) glDeleteTextures(1, &texture_);
}

void Text::init(const engine::Library& library) {
    library_ = &library;
    layouts_.clear();
}

// The bundle's font of that name; text that names none is set in the bundle's first font. A
// bundle without fonts draws no text (the loader has already said what is wrong with one).
const Font* Text::font(const std::string& id) {
    auto it = fonts_.find(id);
    if (it != fonts_.end()) return it->second.get();
    auto f = std::make_unique<Font>();
    const engine::FontAsset* asset = nullptr;
    if (library_ && !library_->fonts.empty()) {
        auto found = library_->fonts.find(id);
        asset = found != library_->fonts.end() ? &found->second : id.empty() ? &library_->fonts.begin()->second : nullptr;
    }
    if (!asset || !f->load(asset->bytes)) f.reset();
    return (fonts_[id] = std::move(f)).get();
}

// Appends the lines of one shaped paragraph (bytes begin..end of the text), breaking after the
// last space when a glyph would pass `width` (no breaking when it is 0).
static void breakLines(const std::vector<bundle::FontFace::Glyph>& glyphs, const std::string& text, float size,
                       float width, size_t begin, size_t end, std::vector<LaidLine>& lines) {
    std::vector<float> advances;  // of the current line's glyphs
    auto finish = [&](LaidLine& line, size_t lineEnd) {
        line.end = lineEnd;
        line.width = line.pen.empty() ? 0 : line.pen.back() + advances.back();
        lines.push_back(std::move(line));
        line = LaidLine{};
    };
    LaidLine line;
    line.begin = begin;
    float pen = 0;
    size_t lastSpace = SIZE_MAX;  // index into the line's glyphs
    for (const auto& g : glyphs) {
        const float adv = g.advance * size;
        const bool space = text[g.byte] == ' ';
        if (width > 0 && pen + adv > width && lastSpace != SIZE_MAX && !space) {
            // Break after the last space: the word that does not fit moves down.
            LaidLine next;
            std::vector<float> nextAdvances(advances.begin() + ptrdiff_t(std::min(lastSpace + 1, advances.size())), advances.end());
            const size_t cut = lastSpace + 1;
            next.begin = line.bytes.size() > cut ? line.bytes[cut] : g.byte;
            const float shift = line.pen.size() > cut ? line.pen[cut] : pen;
            for (size_t k = cut; k < line.glyphs.size(); ++k) {
                next.glyphs.push_back(line.glyphs[k]);
                next.pen.push_back(line.pen[k] - shift);
                next.bytes.push_back(line.bytes[k]);
            }
            line.glyphs.resize(cut);
            line.pen.resize(cut);
            line.bytes.resize(cut);
            advances.resize(cut);
            finish(line, next.begin);
            line = std::move(next);
            advances = std::move(nextAdvances);
            pen -= shift;
            lastSpace = SIZE_MAX;
        }
        if (space) lastSpace = line.glyphs.size();
        line.glyphs.push_back(g.id);
        line.pen.push_back(pen);
        line.bytes.push_back(g.byte);
        advances.push_back(adv);
        pen += adv;
    }
    finish(line, end);
}

Text::LayoutKey Text::keyOf(const std::string& text, const engine::TextStyle& style, const engine::Rect& box, bool wrap) {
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
    if (layouts_.size() >= kKeptLayouts) {
        auto oldest = layouts_.begin();
        for (auto it = layouts_.begin(); it != layouts_.end(); ++it)
            if (it->second.usedAt < oldest->second.usedAt) oldest = it;
        layouts_.erase(oldest);
    }
    KeptLayout& kept = layouts_[std::move(key)];
    kept.layout = shape(text, style, box, wrap);
    kept.usedAt = layoutCalls_;
    return kept.layout;
}

TextLayout Text::shape(const std::string& text, const engine::TextStyle& style, const engine::Rect& box, bool wrap) {
    TextLayout out;
    out.font = font(style.font);
    out.size = style.size;
    if (!out.font) return out;
    const bundle::FontFace& face = *out.font->face;
    out.ascent = face.ascent() * style.size;
    out.descent = face.descent() * style.size;
    out.lineStep = style.size * style.lineHeight;

    // Each paragraph is shaped whole, then broken at spaces where it does not fit.
    size_t paragraph = 0;
    for (;;) {
        const size_t end = std::min(text.find('\n', paragraph), text.size());
        auto glyphs = face.shape(std::string_view(text).substr(paragraph, end - paragraph));
        for (auto& g : glyphs) g.byte += paragraph;
        breakLines(glyphs, text, style.size, wrap ? box.w : 0, paragraph, end, out.lines);
        if (end >= text.size()) break;
        paragraph = end + 1;
    }

    for (size_t i = 0; i < out.lines.size(); ++i) {
        LaidLine& l = out.lines[i];
        l.baseline = box.y + out.ascent + float(i) * out.lineStep;
        float room = box.w - l.width;
        switch (style.align) {
            case engine::TextStyle::Align::Left: l.x = box.x; break;
            case engine::TextStyle::Align::Centre: l.x = box.x + room / 2; break;
            case engine::TextStyle::Align::Right: l.x = box.x + room; break;
        }
    }
    return out;
}

float TextLayout::xOn(const LaidLine& line, size_t byte) const {
    for (size_t g = 0; g < line.bytes.size(); ++g)
        if (line.bytes[g] >= byte) return line.x + line.pen[g];
    return line.x + line.width;
}

void TextLayout::caret(size_t byte, float& x, float& top, float& height) const {
    height = ascent + descent;
    if (lines.empty()) {
        x = top = 0;
        return;
    }
    const LaidLine* at = &lines.front();
    for (const LaidLine& l : lines)
        if (byte >= l.begin) at = &l;
    x = xOn(*at, byte);
    top = at->baseline - ascent;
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
    shelfX_ = 6;
    shelfY_ = 0;
    shelfH_ = 6;
}

const GlyphImage* Text::glyph(const Font& f, uint32_t glyphIndex, float emX, float emY) {
    // Sizes are kept to 1/8 pixel so that one size shares its images across items.
    int qx = std::max(1, int(std::lround(emX * 8))), qy = std::max(1, int(std::lround(emY * 8)));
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
    }
    if (g.w > 0 && g.h > 0) {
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
        shelfX_ += g.w + 1;
        shelfH_ = std::max(shelfH_, g.h + 1);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, g.x, g.y, g.w, g.h, GL_ALPHA, GL_UNSIGNED_BYTE, cover.alpha.data());
    }
    return &(glyphs_[key] = g);
}

}  // namespace render
