#include "renderer_impl.h"

#include <algorithm>

namespace render {

// Draws the items over `area` (design units) of the bound framebuffer, clearing it first.
void Renderer::Impl::drawList(const engine::DisplayList& list, const engine::Rect& area) {
    glViewport(0, 0, width, height);
    const bool whole = area.x <= 0 && area.y <= 0 && area.x + area.w >= designW && area.y + area.h >= designH;
    if (!whole) {
        // Whole output pixels, the rows counted from the bottom.
        const int x0 = std::max(0, int(std::floor(area.x * outX))), x1 = std::min(width, int(std::ceil((area.x + area.w) * outX)));
        const int y0 = std::max(0, int(std::floor(area.y * outY))), y1 = std::min(height, int(std::ceil((area.y + area.h) * outY)));
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, height - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        damageClip = true;
        damageBox[0] = x0, damageBox[1] = height - y1, damageBox[2] = std::max(0, x1 - x0), damageBox[3] = std::max(0, y1 - y0);
    }
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    boundTexture = 0;
    auto meets = [&](const engine::Rect& r) {
        return r.x < area.x + area.w && area.x < r.x + r.w && r.y < area.y + area.h && area.y < r.y + r.h;
    };
    for (const engine::DrawItem& item : list.items)
        if (whole || meets(itemBounds(item))) drawItem(item);
    flush();
    glDisable(GL_SCISSOR_TEST);
    damageClip = false;
}

// A canvas of the output's size; a new one (or a resized output) is drawn whole.
bool Renderer::Impl::ensureCanvas() {
    if (canvas && canvasW == width && canvasH == height) return true;
    if (!canvas) {
        glGenTextures(1, &canvas);
        glGenFramebuffers(1, &canvasFbo);
    }
    glBindTexture(GL_TEXTURE_2D, canvas);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);  // before the storage, as for atlases
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, canvasFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, canvas, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        glDeleteFramebuffers(1, &canvasFbo);
        glDeleteTextures(1, &canvas);
        canvas = canvasFbo = 0;
        return false;
    }
    canvasW = width;
    canvasH = height;
    canvasValid = false;
    return true;
}

// What changed since the canvas was drawn: the items between the lists' common beginning and
// common end, where they stood then and where they stand now. Everything when the canvas
// holds nothing yet, or when the change covers most of it anyway.
engine::Rect Renderer::Impl::damage(const engine::DisplayList& list) {
    const engine::Rect all{0, 0, designW, designH};
    if (!canvasValid || list.width != drawn.width || list.height != drawn.height) return all;
    const auto& a = drawn.items;
    const auto& b = list.items;
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    engine::Rect area;
    for (size_t i = head; i < a.size() - tail; ++i) area = area.united(itemBounds(a[i]));
    for (size_t i = head; i < b.size() - tail; ++i) area = area.united(itemBounds(b[i]));
    if (area.w * area.h > 0.6f * designW * designH) return all;
    return area;
}

// Where an item can put pixels, in design units, with a margin for antialiasing and for
// glyphs that reach past their advance.
engine::Rect Renderer::Impl::itemBounds(const engine::DrawItem& item) {
    auto grown = [](engine::Rect r, float by) { return engine::Rect{r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; };
    engine::Rect local;
    if (item.kind == engine::DrawItem::Kind::TextField) {
        if (!item.field) return {};
        local = grown(item.field->box, item.field->style.size);
    } else if (item.placement) {
        const engine::Placement& p = *item.placement;
        switch (item.kind) {
            case engine::DrawItem::Kind::Bitmap: local = p.bitmap.box; break;
            case engine::DrawItem::Kind::Shape: local = grown(p.shape.box, p.shape.strokeWidth / 2); break;
            case engine::DrawItem::Kind::Text: {
                const TextLayout layout = text.layout(shownText(item), p.text.style, p.text.box, true);
                local = p.text.box;
                for (const LaidLine& line : layout.lines)
                    local = local.united({line.x, line.baseline - layout.ascent, line.width, layout.ascent + layout.descent});
                local = grown(local, p.text.style.size / 2);
                break;
            }
            case engine::DrawItem::Kind::TextField: break;
        }
    }
    if (local.empty()) return {};
    const engine::Rect r = item.matrix.mapRect(local);
    const float px = 2 / std::min(outX, outY);  // two output pixels
    return grown(r, px);
}

// The canvas, copied to the output exactly (no blending, one texel a pixel).
void Renderer::Impl::copyCanvasToOutput() {
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    const engine::ColorTransform saved = color;
    color = {};
    boundTexture = canvas;
    const engine::Point q[4] = {{0, 0}, {designW, 0}, {designW, designH}, {0, designH}};
    const float uv[8] = {0, 1, 1, 1, 1, 0, 0, 0};  // the canvas's rows start at the bottom
    emit(q, uv, engine::Color{255, 255, 255, 255});
    flush();
    color = saved;
    glEnable(GL_BLEND);
}

}  // namespace render
