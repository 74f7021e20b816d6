// The renderer's inside, shared by the files it is made of:
//
//   renderer.cpp          the public face: set-up order, draw() and what it reads back
//   renderer_program.cpp  the shader program, its buffers and the glyph atlas (prepare, attach)
//   renderer_canvas.cpp   the kept canvas: what changed since it was drawn (damage), drawing
//                         that area again, and copying the canvas to the output
//   renderer_batch.cpp    batching: quads of one texture gathered and drawn in one call
//   renderer_items.cpp    drawing each kind of item: bitmaps, shapes, texts, text fields
#pragma once

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "atlas_textures.h"
#include "renderer.h"
#include "text.h"

namespace render {

// A caption shows the text the engine put in the item; every other text its own.
inline const std::string& shownText(const engine::DrawItem& item) {
    const engine::TextDef& t = item.placement->text;
    return t.readAlong.mode == engine::ReadAlong::Mode::Caption ? item.text : t.text;
}

struct Vertex {
    float x, y, u, v;
    float color[4];  // 0..255, straight alpha
    float mul[4];
    float add[4];
};

struct Renderer::Impl {
    const engine::Library* library = nullptr;
    GLuint program = 0, vbo = 0, ibo = 0;
    GLint uScale = -1, uTexture = -1, uCoverage = -1;
    AtlasTextures atlases;
    std::function<void(const std::string&)> notice;
    Text text;
    int width = 1, height = 1;
    float designW = 1280, designH = 720;
    bool highp = true;

    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    GLuint boundTexture = 0;

    // The picture is drawn into a canvas texture that keeps it between frames: a frame in
    // which a few things changed redraws only the area they cover (then and now), and every
    // frame copies the canvas to the output.
    GLuint canvas = 0, canvasFbo = 0;
    int canvasW = 0, canvasH = 0;
    engine::DisplayList drawn;  // what the canvas shows
    bool canvasValid = false;
    bool firstDrawn = false;
    engine::Rect lastDamage;    // design units; for tests and measurement

    // Per item while drawing.
    engine::ColorTransform color;
    float outX = 1, outY = 1;  // output pixels per design unit

    engine::Status prepare();
    engine::Status attach(const engine::Library& lib);
    void flush();
    void use(GLuint texture);
    void emit(const engine::Point* corners, const float* uv, const engine::Color& c);
    void triangles(const std::vector<engine::Point>& pts, const engine::Matrix& m, const engine::Color& c);
    void solidRect(const engine::Rect& r, const engine::Matrix& m, const engine::Color& c);
    void drawItem(const engine::DrawItem& item);
    void drawBitmap(const engine::BitmapDef& b, const engine::Matrix& m);
    void drawShape(const engine::ShapeDef& s, const engine::Matrix& m);
    // Glyphs of bytes [litFrom, litTo) are drawn in `lit` instead of `c`.
    void drawLayout(const TextLayout& layout, const engine::Matrix& m, const engine::Color& c, size_t litFrom = 0,
                    size_t litTo = 0, const engine::Color& lit = {});
    void drawText(const engine::DrawItem& item, const engine::TextDef& t);
    void drawField(const engine::DrawItem& item);
    bool ensureCanvas();
    engine::Rect itemBounds(const engine::DrawItem& item);
    engine::Rect damage(const engine::DisplayList& list);
    void drawList(const engine::DisplayList& list, const engine::Rect& area);
    void copyCanvasToOutput();
    bool clipTo(const engine::Rect& box, const engine::Matrix& m);
    void endClip();
    // The scissor of a partial redraw, which a field's own clip must stay within.
    bool damageClip = false;
    int damageBox[4] = {0, 0, 0, 0};
    float pixelsPerUnit(const engine::Matrix& m) const {
        return std::sqrt(std::fabs(m.a * m.d - m.b * m.c) * outX * outY);
    }
};

}  // namespace render
