#include "text.h"

#include <GLES2/gl2.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace render {

struct Font {
    std::shared_ptr<const std::vector<unsigned char>> data;  // the bundle's bytes, shared
    stbtt_fontinfo info{};
    float unitScale = 0;  // font units to pixels for an em of one pixel
    float ascent = 0, descent = 0, lineGap = 0;  // per em

    bool load(std::shared_ptr<const std::vector<unsigned char>> bytes) {
        if (!bytes || bytes->empty()) return false;
        data = std::move(bytes);
        int offset = stbtt_GetFontOffsetForIndex(data->data(), 0);
        if (offset < 0 || !stbtt_InitFont(&info, data->data(), offset)) return false;
        unitScale = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
        int a, d, g;
        stbtt_GetFontVMetrics(&info, &a, &d, &g);
        ascent = float(a) * unitScale;
        descent = float(-d) * unitScale;
        lineGap = float(g) * unitScale;
        return true;
    }
    float advance(uint32_t cp, uint32_t next) const {
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&info, int(cp), &adv, &lsb);
        float a = float(adv);
        if (next) a += float(stbtt_GetCodepointKernAdvance(&info, int(cp), int(next)));
        return a * unitScale;
    }
};

uint32_t decodeUtf8(const std::string& s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((d >> 6) != 2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

Text::Text() = default;
Text::~Text() {
    if (texture_) glDeleteTextures(1, &texture_);
}

void Text::init(const engine::Library& library) { library_ = &library; }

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

TextLayout Text::layout(const std::string& text, const engine::TextStyle& style, const engine::Rect& box, bool wrap) {
    TextLayout out;
    out.font = font(style.font);
    out.size = style.size;
    if (!out.font) return out;
    out.ascent = out.font->ascent * style.size;
    out.descent = out.font->descent * style.size;
    out.lineStep = style.size * style.lineHeight;

    // Codepoints with their byte offsets.
    std::vector<uint32_t> cps;
    std::vector<size_t> offs;
    for (size_t i = 0; i < text.size();) {
        offs.push_back(i);
        cps.push_back(decodeUtf8(text, i));
    }
    offs.push_back(text.size());

    auto finish = [&](LaidLine& line, size_t endIndex) {
        line.end = offs[endIndex];
        line.width = line.pen.empty() ? 0 : line.pen.back() + out.font->advance(line.codepoints.back(), 0) * style.size;
        out.lines.push_back(std::move(line));
        line = LaidLine{};
    };
    LaidLine line;
    line.begin = 0;
    float pen = 0;
    size_t lastSpace = SIZE_MAX;  // index into the line's glyphs
    for (size_t k = 0; k < cps.size(); ++k) {
        uint32_t cp = cps[k];
        if (cp == '\n') {
            finish(line, k);
            line.begin = offs[k + 1];
            pen = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        float adv = out.font->advance(cp, k + 1 < cps.size() ? cps[k + 1] : 0) * style.size;
        if (wrap && box.w > 0 && pen + adv > box.w && lastSpace != SIZE_MAX && cp != ' ') {
            // Break after the last space: the word that does not fit moves down.
            LaidLine next;
            size_t cut = lastSpace + 1;
            next.begin = line.bytes.size() > cut ? line.bytes[cut] : offs[k];
            float shift = line.pen.size() > cut ? line.pen[cut] : pen;
            for (size_t g = cut; g < line.codepoints.size(); ++g) {
                next.codepoints.push_back(line.codepoints[g]);
                next.pen.push_back(line.pen[g] - shift);
                next.bytes.push_back(line.bytes[g]);
            }
            line.codepoints.resize(cut);
            line.pen.resize(cut);
            line.bytes.resize(cut);
            line.end = next.begin;
            line.width = line.pen.empty() ? 0 : line.pen.back() + out.font->advance(line.codepoints.back(), 0) * style.size;
            out.lines.push_back(std::move(line));
            line = std::move(next);
            pen -= shift;
            lastSpace = SIZE_MAX;
        }
        if (cp == ' ') lastSpace = line.codepoints.size();
        line.codepoints.push_back(cp);
        line.pen.push_back(pen);
        line.bytes.push_back(offs[k]);
        pen += adv;
    }
    finish(line, cps.size());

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

const GlyphImage* Text::glyph(const Font& f, uint32_t cp, float emX, float emY) {
    // Sizes are kept to 1/8 pixel so that one size shares its images across items.
    int qx = std::max(1, int(std::lround(emX * 8))), qy = std::max(1, int(std::lround(emY * 8)));
    auto key = std::make_tuple(&f, cp, qx, qy);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return &it->second;

    float sx = f.unitScale * float(qx) / 8, sy = f.unitScale * float(qy) / 8;
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&f.info, int(cp), sx, sy, &x0, &y0, &x1, &y1);
    GlyphImage g;
    g.w = std::max(0, x1 - x0);
    g.h = std::max(0, y1 - y0);
    g.left = x0;
    g.top = y0;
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
        std::vector<unsigned char> cover(size_t(g.w) * size_t(g.h));
        stbtt_MakeCodepointBitmap(&f.info, cover.data(), g.w, g.h, g.w, sx, sy, int(cp));
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, g.x, g.y, g.w, g.h, GL_ALPHA, GL_UNSIGNED_BYTE, cover.data());
    }
    return &(glyphs_[key] = g);
}

}  // namespace render
