#include "renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "atlas_textures.h"
#include "tessellate.h"
#include "text.h"

namespace render {

namespace {

// A caption shows the text the engine put in the item; every other text its own.
const std::string& shownText(const engine::DrawItem& item) {
    const engine::TextDef& t = item.placement->text;
    return t.readAlong.mode == engine::ReadAlong::Mode::Caption ? item.text : t.text;
}

}  // namespace

namespace {

const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
attribute vec4 aMul;
attribute vec4 aAdd;
uniform vec2 uScale;
varying vec2 vUv;
varying vec4 vColor;
varying vec4 vMul;
varying vec4 vAdd;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMul = aMul;
    vAdd = aAdd;
    gl_Position = vec4(aPos * uScale + vec2(-1.0, 1.0), 0.0, 1.0);
}
)";

// Channel values are whole numbers 0..255 before the transform (the texel times the vertex
// colour, rounded), so 25 * 10 is exactly 250 and 26 * 10 exactly 260, limited to 255.
// Multipliers as large as 16711680 need highp; without it the CPU limits them first.
const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uTexture;
uniform float uCoverage;
varying vec2 vUv;
varying vec4 vColor;
varying vec4 vMul;
varying vec4 vAdd;
void main() {
    vec4 t = texture2D(uTexture, vUv);
    // The glyph atlas holds coverage alone: white of that alpha.
    t = mix(t, vec4(1.0, 1.0, 1.0, t.a), uCoverage);
    vec4 v = floor(t * vColor + 0.5);
    gl_FragColor = clamp(v * vMul + vAdd, 0.0, 255.0) / 255.0;
}
)";

struct Vertex {
    float x, y, u, v;
    float color[4];  // 0..255, straight alpha
    float mul[4];
    float add[4];
};

// The compiled shader, or a problem naming the stage with the compiler's log.
engine::Result<GLuint> compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        return engine::Problem{.what = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log};
    }
    return s;
}


}  // namespace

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

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    if (!impl_->program) return;
    glDeleteProgram(impl_->program);
    glDeleteBuffers(1, &impl_->vbo);
    glDeleteBuffers(1, &impl_->ibo);
    if (impl_->canvas) {
        glDeleteFramebuffers(1, &impl_->canvasFbo);
        glDeleteTextures(1, &impl_->canvas);
    }
}

engine::Status Renderer::prepare() { return impl_->program ? engine::Done{} : impl_->prepare(); }

engine::Status Renderer::init(const engine::Library& library) {
    if (auto prepared = prepare(); !prepared) return prepared;
    return impl_->attach(library);
}

engine::Status Renderer::Impl::prepare() {
    auto vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    if (!vertex) return vertex.problem();
    auto fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!fragment) return fragment.problem();
    const GLuint vs = vertex.value(), fs = fragment.value();
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    const char* names[] = {"aPos", "aUv", "aColor", "aMul", "aAdd"};
    for (GLuint i = 0; i < 5; ++i) glBindAttribLocation(program, i, names[i]);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        return engine::Problem{.what = std::string("shader program: ") + log};
    }
    uScale = glGetUniformLocation(program, "uScale");
    uTexture = glGetUniformLocation(program, "uTexture");
    uCoverage = glGetUniformLocation(program, "uCoverage");
    GLint range[2] = {0, 0}, precision = 0;
    glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
    highp = precision > 0;

    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    if (!text.createAtlas())
        return engine::Problem{.what = "glyph atlas: texture of " + std::to_string(text.atlasSize()) + " x " +
                                       std::to_string(text.atlasSize()) + " pixels could not be created"};
    return engine::Done{};
}

engine::Status Renderer::Impl::attach(const engine::Library& lib) {
    library = &lib;
    designW = float(std::max(1, lib.width));
    designH = float(std::max(1, lib.height));
    text.init(lib);
    text.setNotices([this](const std::string& what) {
        if (notice) notice(what);
    });
    for (const auto& a : lib.atlases)
        if (!a.pixels) return engine::Problem{.what = "atlas " + a.file + ": no pixels were handed to the renderer"};
    atlases.attach(lib, [this](const std::string& what) {
        if (notice) notice(what);
    });
    return engine::Done{};
}

void Renderer::setNotices(std::function<void(const std::string&)> notice) { impl_->notice = std::move(notice); }

void Renderer::setOutputSize(int width, int height) {
    impl_->width = std::max(1, width);
    impl_->height = std::max(1, height);
}
int Renderer::outputWidth() const { return impl_->width; }
int Renderer::outputHeight() const { return impl_->height; }

void Renderer::draw(const engine::DisplayList& list) {
    Impl& r = *impl_;
    r.designW = float(std::max(1, list.width));
    r.designH = float(std::max(1, list.height));
    r.outX = float(r.width) / r.designW;
    r.outY = float(r.height) / r.designH;
    glUseProgram(r.program);
    glUniform2f(r.uScale, 2.0f / r.designW, -2.0f / r.designH);
    glUniform1i(r.uTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    r.atlases.frameDrawn(list);
    // The first frame goes straight to the output; the canvas comes after it.
    if (!r.firstDrawn) {
        r.firstDrawn = true;
        r.drawList(list, {0, 0, r.designW, r.designH});
        return;
    }
    if (!r.ensureCanvas()) {  // no canvas to keep: the whole list straight to the output
        r.drawList(list, {0, 0, r.designW, r.designH});
        return;
    }
    const engine::Rect area = r.damage(list);
    r.lastDamage = area;
    if (!area.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, r.canvasFbo);
        r.drawList(list, area);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    r.drawn = list;
    r.canvasValid = true;
    r.copyCanvasToOutput();
}

engine::Rect Renderer::lastDamage() const { return impl_->lastDamage; }
size_t Renderer::heldAtlases() const { return impl_->atlases.held(); }

bool Renderer::prepareAhead(const engine::DisplayList& list) {
    if (!impl_->library) return false;
    if (impl_->atlases.prepareAhead(list)) return true;
    for (const engine::DrawItem& item : list.items) {
        if (item.kind != engine::DrawItem::Kind::Text || !item.placement) continue;
        const engine::TextDef& t = item.placement->text;
        if (impl_->text.laidOut(t.text, t.style, t.box, true)) continue;
        impl_->text.layout(t.text, t.style, t.box, true);
        return true;
    }
    return false;
}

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

std::vector<unsigned char> Renderer::readPixels() const {
    const int w = impl_->width, h = impl_->height;
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows start at the bottom.
    std::vector<unsigned char> flipped(pixels.size());
    const size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(&pixels[size_t(h - 1 - y) * row], row, &flipped[size_t(y) * row]);
    return flipped;
}

// ---- batching -----------------------------------------------------------------------------

void Renderer::Impl::use(GLuint texture) {
    if (texture != boundTexture) {
        flush();
        boundTexture = texture;
    }
    if (vertices.size() + 4 > 65535) flush();
}

void Renderer::Impl::flush() {
    if (indices.empty()) return;
    glBindTexture(GL_TEXTURE_2D, boundTexture);
    glUniform1f(uCoverage, boundTexture == text.atlasTexture() ? 1.0f : 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STREAM_DRAW);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, mul)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, add)));
    glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
    vertices.clear();
    indices.clear();
}

// One quad (corners in design units: top-left, top-right, bottom-right, bottom-left) or,
// with `uv` null, a solid quad from the white patch.
void Renderer::Impl::emit(const engine::Point* corners, const float* uv, const engine::Color& c) {
    const float w = text.whiteU();
    const float white[8] = {w, w, w, w, w, w, w, w};
    if (!uv) uv = white;
    const uint16_t base = uint16_t(vertices.size());
    // Without highp in the fragment shader, huge multipliers would overflow; any multiplier
    // beyond 65025 (255 * 255) already drives every non-zero channel to the limit.
    auto limit = [&](float v) { return highp ? v : std::clamp(v, -65025.0f, 65025.0f); };
    for (int i = 0; i < 4; ++i) {
        Vertex v{corners[i].x, corners[i].y, uv[2 * i], uv[2 * i + 1],
                 {float(c.r), float(c.g), float(c.b), float(c.a)}, {}, {}};
        for (int k = 0; k < 4; ++k) {
            v.mul[k] = limit(color.mul[k]);
            v.add[k] = limit(color.add[k]);
        }
        vertices.push_back(v);
    }
    indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                                   uint16_t(base + 3)});
}

void Renderer::Impl::triangles(const std::vector<engine::Point>& pts, const engine::Matrix& m, const engine::Color& c) {
    use(text.atlasTexture());
    for (size_t i = 0; i + 2 < pts.size(); i += 3) {
        // A triangle as a quad whose last corner repeats the third.
        engine::Point q[4] = {m.apply(pts[i]), m.apply(pts[i + 1]), m.apply(pts[i + 2]), m.apply(pts[i + 2])};
        use(text.atlasTexture());
        emit(q, nullptr, c);
    }
}

void Renderer::Impl::solidRect(const engine::Rect& r, const engine::Matrix& m, const engine::Color& c) {
    if (r.empty() || c.a == 0) return;
    use(text.atlasTexture());
    engine::Point q[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}), m.apply({r.x + r.w, r.y + r.h}),
                          m.apply({r.x, r.y + r.h})};
    emit(q, nullptr, c);
}

// ---- items --------------------------------------------------------------------------------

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
