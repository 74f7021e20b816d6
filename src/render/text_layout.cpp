#include "text_layout.h"

#include <algorithm>
#include <cmath>

namespace render {

bool Font::load(const engine::FontAsset& asset) {
    if (asset.opened) {
        face = std::static_pointer_cast<const bundle::FontFace>(asset.opened);
        return true;
    }
    auto opened = bundle::FontFace::open(asset.bytes);
    if (opened) face = std::move(opened.value());
    return face != nullptr;
}

// The bundle's font of that name; text that names none is set in the bundle's first font. A
// bundle without fonts draws no text (the loader has already said what is wrong with one).
const Font* TextLayouter::font(const std::string& id) {
    auto it = fonts_.find(id);
    if (it != fonts_.end()) return it->second.get();
    auto f = std::make_unique<Font>();
    const engine::FontAsset* asset = nullptr;
    if (library_ && !library_->fonts.empty()) {
        auto found = library_->fonts.find(id);
        asset = found != library_->fonts.end() ? &found->second : id.empty() ? &library_->fonts.begin()->second : nullptr;
    }
    if (!asset || !f->load(*asset)) f.reset();
    else f->file = asset->file;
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

TextLayout TextLayouter::layout(const std::string& text, const engine::TextStyle& style, const engine::Rect& box, bool wrap) {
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

}  // namespace render
