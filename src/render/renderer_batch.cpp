/*
 * Collects quads in one vertex and index list and draws them together. A caller names its texture
 * with use(), which draws the pending batch if the texture differs or room runs out, then adds one
 * quad with emit(). The end of a list needs a flush() of its own, or its last quads stay undrawn.
 * Solid shapes go through the same path by sampling the glyph atlas, so they share batches with
 * text.
 */
#include "renderer_impl.h"

#include <algorithm>
#include <cstddef>

namespace render {

void Renderer::Impl::use(GLuint texture) {
    if (texture != boundTexture) {
        // Drawn before the switch, because flush() binds boundTexture for the quads already
        // waiting.
        flush();
        boundTexture = texture;
    }
    // Makes room for one quad only, so it is called before each. Indices are 16 bits: at 65532
    // vertices, 4 more would exceed 65535, and the batch is drawn first.
    if (vertices.size() + 4 > 65535) flush();
}

void Renderer::Impl::flush() {
    if (indices.empty()) return;
    glBindTexture(GL_TEXTURE_2D, boundTexture);
    glUniform1f(uCoverage, boundTexture == text.atlasTexture() ? 1.0f : 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // The vertex buffer must be bound before the attribute pointers are set, as they are offsets
    // into it.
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
    // Emptied together: the next quad's indices count from vertex 0 again.
    vertices.clear();
    indices.clear();
}

// One quad (corners in design units: top-left, top-right, bottom-right, bottom-left) or,
// with `uv` null, a solid quad from the white patch.
void Renderer::Impl::emit(const engine::Point* corners, const float* uv, const engine::Color& c) {
    const float w = text.whiteU();
    const float white[8] = {w, w, w, w, w, w, w, w};
    // All four corners sample one point, with whiteU() serving as both u and v.
    if (!uv) uv = white;
    const uint16_t base = uint16_t(vertices.size());
    // Without highp in the fragment shader, huge multipliers would overflow; any multiplier
    // beyond 65025 (255 * 255) already drives every non-zero channel to the limit.
    auto limit = [&](float v) { return highp ? v : std::clamp(v, -65025.0f, 65025.0f); };
    for (int i = 0; i < 4; ++i) {
        Vertex v{corners[i].x, corners[i].y, uv[2 * i], uv[2 * i + 1],
                 {float(c.r), float(c.g), float(c.b), float(c.a)}, {}, {}};
        // The current colour transform is copied into each vertex, so changing `color` later
        // leaves waiting quads as they are.
        for (int k = 0; k < 4; ++k) {
            v.mul[k] = limit(color.mul[k]);
            v.add[k] = limit(color.add[k]);
        }
        vertices.push_back(v);
    }
    // Two triangles along the diagonal from the first corner to the third; the second quad of a
    // batch, with base 4, gives 4 5 6 and 4 6 7.
    indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                                   uint16_t(base + 3)});
}

void Renderer::Impl::triangles(const std::vector<engine::Point>& pts, const engine::Matrix& m, const engine::Color& c) {
    use(text.atlasTexture());
    // Points left over after the last full three are ignored: 7 points give two triangles.
    for (size_t i = 0; i + 2 < pts.size(); i += 3) {
        // A triangle as a quad whose last corner repeats the third.
        engine::Point q[4] = {m.apply(pts[i]), m.apply(pts[i + 1]), m.apply(pts[i + 2]), m.apply(pts[i + 2])};
        // Asked again for each triangle, since a long list can fill the batch midway.
        use(text.atlasTexture());
        emit(q, nullptr, c);
    }
}

void Renderer::Impl::solidRect(const engine::Rect& r, const engine::Matrix& m, const engine::Color& c) {
    if (r.empty() || c.a == 0) return;
    use(text.atlasTexture());
    // Each corner is mapped by itself, so a rotated rectangle stays a rotated quad.
    engine::Point q[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}), m.apply({r.x + r.w, r.y + r.h}),
                          m.apply({r.x, r.y + r.h})};
    emit(q, nullptr, c);
}

}  // namespace render
