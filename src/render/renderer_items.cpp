#include "renderer_impl.h"

#include <algorithm>

#include "tessellate.h"

namespace render {

void Renderer::Impl::drawItem(const engine::DrawItem& item) {
    // A fully transparent item leaves every pixel as it is (colour and alpha blend with a
    // source alpha of 0): the opening's controls before they fade in cost nothing, not even
    // their glyphs or pictures.
    if (item.color.mul[3] == 0 && item.color.add[3] <= 0) return;
    color = item.color;
    using Kind = engine::DrawItem::Kind;
    if (item.kind == Kind::TextField) {
        if (item.field) drawField(item);
        return;
    }
    if (!item.placement) return;
    const engine::Placement& p = *item.placement;
    switch (item.kind) {
        case Kind::Bitmap: drawBitmap(p.bitmap, item.matrix); break;
        case Kind::Shape: drawShape(p.shape, item.matrix); break;
        case Kind::Text:
            drawText(item, p.text);
            break;
        case Kind::TextField: break;
    }
}

void Renderer::Impl::drawBitmap(const engine::BitmapDef& b, const engine::Matrix& m) {
    auto it = library->bitmaps.find(b.id);
    if (it == library->bitmaps.end()) return;
    const engine::BitmapAsset& a = it->second;
    if (a.atlas < 0 || size_t(a.atlas) >= library->atlases.size()) return;
    const GLuint texture = atlases.texture(size_t(a.atlas));
    if (!texture) return;
    const engine::AtlasAsset& atlas = library->atlases[size_t(a.atlas)];
    const float aw = float(std::max(1, atlas.width)), ah = float(std::max(1, atlas.height));
    const float u0 = float(a.x) / aw, v0 = float(a.y) / ah, u1 = float(a.x + a.w) / aw, v1 = float(a.y + a.h) / ah;
    const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    const engine::Rect& r = b.box;
    engine::Point q[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}), m.apply({r.x + r.w, r.y + r.h}),
                          m.apply({r.x, r.y + r.h})};
    use(texture);
    emit(q, uv, engine::Color{255, 255, 255, 255});
}

void Renderer::Impl::drawShape(const engine::ShapeDef& s, const engine::Matrix& m) {
    const float ppu = pixelsPerUnit(m);
    std::vector<engine::Point> tris;
    if (s.fill.a > 0) {
        fillTriangles(outline(s, 0, ppu), tris);
        triangles(tris, m, s.fill);
    }
    if (s.stroke.a > 0 && s.strokeWidth > 0) {
        tris.clear();
        const float half = s.strokeWidth / 2;
        StrokeOutlines o = strokeOutlines(s, half, ppu);
        strokeTriangles(o.outer, o.inner, tris);
        triangles(tris, m, s.stroke);
    }
}

// A text that reads along lights its word: a box behind it, an underline, and the glyphs in
// the ink colour, so the lit word shows by its shape as well as by its colour.
void Renderer::Impl::drawText(const engine::DrawItem& item, const engine::TextDef& t) {
    const std::string& shown = shownText(item);
    const TextLayout layout = text.layout(shown, t.style, t.box, true);
    const size_t from = size_t(std::max(0, item.litFrom)), to = std::min(shown.size(), size_t(std::max(0, item.litTo)));
    if (from >= to) {
        drawLayout(layout, item.matrix, t.style.color);
        return;
    }
    const float underline = std::max(1.5f, t.style.size * 0.07f), pad = t.style.size * 0.08f;
    for (const LaidLine& line : layout.lines) {
        const size_t a = std::max(line.begin, from), b = std::min(line.end, to);
        if (a >= b) continue;
        const float x0 = layout.xOn(line, a) - pad, x1 = layout.xOn(line, b) + pad;
        const float top = line.baseline - layout.ascent;
        solidRect({x0, top, x1 - x0, layout.ascent + layout.descent}, item.matrix, t.readAlong.box);
        solidRect({x0 + pad, line.baseline + layout.descent * 0.35f, x1 - x0 - 2 * pad, underline}, item.matrix, t.readAlong.ink);
    }
    drawLayout(layout, item.matrix, t.style.color, from, to, t.readAlong.ink);
}

void Renderer::Impl::drawLayout(const TextLayout& layout, const engine::Matrix& m, const engine::Color& c, size_t litFrom,
                                size_t litTo, const engine::Color& lit) {
    if (!layout.font || c.a == 0) return;
    // The glyphs' pixel size: the font size as it appears on the output along each axis.
    const float kx = std::hypot(m.a, m.b) * outX, ky = std::hypot(m.c, m.d) * outY;
    if (kx <= 0 || ky <= 0) return;
    const float emX = layout.size * kx, emY = layout.size * ky;
    const bool axisAligned = m.b == 0 && m.c == 0;
    for (const LaidLine& line : layout.lines) {
        for (size_t g = 0; g < line.glyphs.size(); ++g) {
            const uint32_t cp = line.glyphs[g];
            const GlyphImage* img = text.glyph(*layout.font, cp, emX, emY);
            if (!img) {
                flush();
                text.resetAtlas();
                img = text.glyph(*layout.font, cp, emX, emY);
                if (!img) continue;
            }
            if (img->w == 0) continue;
            // Pen position in design units, snapped to a whole output pixel when the text is
            // not rotated, so that each glyph image lands on the pixel grid unfiltered.
            engine::Point pen = m.apply({line.x + line.pen[g], line.baseline});
            float px = pen.x * outX, py = pen.y * outY;
            if (axisAligned) {
                px = std::round(px);
                py = std::round(py);
            }
            float sx = m.a >= 0 ? 1.0f : -1.0f, sy = m.d >= 0 ? 1.0f : -1.0f;
            engine::Point q[4];
            if (axisAligned) {
                float x0 = (px + sx * float(img->left)) / outX, y0 = (py + sy * float(img->top)) / outY;
                float x1 = x0 + sx * float(img->w) / outX, y1 = y0 + sy * float(img->h) / outY;
                q[0] = {x0, y0}; q[1] = {x1, y0}; q[2] = {x1, y1}; q[3] = {x0, y1};
            } else {
                // Rotated text: the image's corners go through the item's matrix.
                engine::Point local = {line.x + line.pen[g], line.baseline};
                const float ux = float(img->left) / kx, uy = float(img->top) / ky;
                const float uw = float(img->w) / kx, uh = float(img->h) / ky;
                q[0] = m.apply({local.x + ux, local.y + uy});
                q[1] = m.apply({local.x + ux + uw, local.y + uy});
                q[2] = m.apply({local.x + ux + uw, local.y + uy + uh});
                q[3] = m.apply({local.x + ux, local.y + uy + uh});
            }
            const float as = float(text.atlasSize());  // the atlas may have grown for this glyph
            const float u0 = float(img->x) / as, v0 = float(img->y) / as;
            const float u1 = float(img->x + img->w) / as, v1 = float(img->y + img->h) / as;
            const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
            use(text.atlasTexture());
            emit(q, uv, line.bytes[g] >= litFrom && line.bytes[g] < litTo ? lit : c);
        }
    }
}

// A text field: background, border, the selection behind the text, the text, the caret.
void Renderer::Impl::drawField(const engine::DrawItem& item) {
    const engine::TextFieldDef& f = *item.field;
    const engine::Matrix& m = item.matrix;
    solidRect(f.box, m, f.background);
    if (f.border.a > 0) {
        // One output pixel wide whatever the scale.
        const float bx = 1.0f / std::max(1e-6f, std::hypot(m.a, m.b) * outX);
        const float by = 1.0f / std::max(1e-6f, std::hypot(m.c, m.d) * outY);
        const engine::Rect& b = f.box;
        solidRect({b.x, b.y, b.w, by}, m, f.border);
        solidRect({b.x, b.y + b.h - by, b.w, by}, m, f.border);
        solidRect({b.x, b.y, bx, b.h}, m, f.border);
        solidRect({b.x + b.w - bx, b.y, bx, b.h}, m, f.border);
    }
    // The text keeps clear of the border by a third of its size, and a one-line field centres
    // it vertically; nothing of it is drawn outside the field.
    const float pad = std::max(2.0f, f.style.size / 3);
    const engine::Rect inner{f.box.x + pad, f.box.y + pad / 2, f.box.w - 2 * pad, f.box.h - pad};
    TextLayout layout = text.layout(item.text, f.style, inner, !f.editable);
    engine::Matrix tm = m;
    if (layout.lines.size() == 1) {
        const LaidLine& line = layout.lines.front();
        const float textH = layout.ascent + layout.descent;
        const float dy = (inner.y + (inner.h - textH) / 2) - (line.baseline - layout.ascent);
        // A line longer than the field scrolls so that the caret (or the end) stays in view.
        float x, top, h;
        layout.caret(item.caret >= 0 ? size_t(item.caret) : item.text.size(), x, top, h);
        const float dx = std::min(0.0f, (inner.x + inner.w) - x - 1);
        tm = m * engine::Matrix::translate(dx, dy);
    }
    flush();
    const bool clipped = clipTo({inner.x, f.box.y, inner.w, f.box.h}, m);
    if (item.caret >= 0 && item.selectionEnd > item.selectionStart) {
        const engine::Color highlight{120, 170, 255, 160};
        for (const LaidLine& line : layout.lines) {
            size_t a = std::max(line.begin, size_t(item.selectionStart));
            size_t b = std::min(line.end, size_t(item.selectionEnd));
            if (a >= b) continue;
            float x0 = layout.xOn(line, a), x1 = layout.xOn(line, b);
            solidRect({x0, line.baseline - layout.ascent, x1 - x0, layout.ascent + layout.descent}, tm, highlight);
        }
    }
    drawLayout(layout, tm, f.style.color);
    if (item.caret >= 0) {
        float x, top, h;
        layout.caret(size_t(item.caret), x, top, h);
        if (layout.lines.empty()) {
            top = inner.y + (inner.h - h) / 2;
        }
        const float w = 1.0f / std::max(1e-6f, std::hypot(m.a, m.b) * outX);
        solidRect({x, top, std::max(w, 1.0f), h}, tm, f.style.color);
    }
    flush();
    if (clipped) endClip();
}

// Limits drawing to `box` (local units under `m`) until the scissor is switched off. Only an
// unrotated box can be a scissor; a rotated field is drawn unclipped.
bool Renderer::Impl::clipTo(const engine::Rect& box, const engine::Matrix& m) {
    if (m.b != 0 || m.c != 0) return false;
    engine::Rect r = m.mapRect(box);
    const int x0 = int(std::floor(r.x * outX)), x1 = int(std::ceil((r.x + r.w) * outX));
    const int y0 = int(std::floor(r.y * outY)), y1 = int(std::ceil((r.y + r.h) * outY));
    // GL counts rows from the bottom; within a partial redraw, only where both clips allow.
    int bx = x0, by = height - y1, bw = std::max(0, x1 - x0), bh = std::max(0, y1 - y0);
    if (damageClip) {
        const int ex = std::min(bx + bw, damageBox[0] + damageBox[2]), ey = std::min(by + bh, damageBox[1] + damageBox[3]);
        bx = std::max(bx, damageBox[0]);
        by = std::max(by, damageBox[1]);
        bw = std::max(0, ex - bx);
        bh = std::max(0, ey - by);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(bx, by, bw, bh);
    return true;
}

// Back to the partial redraw's scissor, or to none.
void Renderer::Impl::endClip() {
    if (damageClip) glScissor(damageBox[0], damageBox[1], damageBox[2], damageBox[3]);
    else glDisable(GL_SCISSOR_TEST);
}

}  // namespace render
