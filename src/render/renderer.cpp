/*
 * Draws display lists through a kept canvas texture, so that a frame redraws only what changed and
 * then copies the canvas to the output. prepare() makes the GL objects, init() adds the library,
 * and draw() needs both done before it. Between frames, prepareAhead() does atlas and text work in
 * small pieces. The size, the canvas and the last list drawn live in Impl, whose other methods do
 * the drawing.
 */
#include "renderer.h"

#include <algorithm>

#include "renderer_impl.h"

namespace render {

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    // The program marks whether prepare() has succeeded; the atlas textures go afterwards with
    // impl_, so the context must still be current then.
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

void Renderer::setNotices(std::function<void(const std::string&)> notice) { impl_->notice = std::move(notice); }

void Renderer::setOutputSize(int width, int height) {
    // At least 1, because itemBounds() divides by the output scale.
    impl_->width = std::max(1, width);
    impl_->height = std::max(1, height);
}
int Renderer::outputWidth() const { return impl_->width; }
int Renderer::outputHeight() const { return impl_->height; }

void Renderer::draw(const engine::DisplayList& list) {
    Impl& r = *impl_;
    r.designW = float(std::max(1, list.width));
    r.designH = float(std::max(1, list.height));
    // Output pixels per design unit: 1600 pixels over a design width of 800 give 2.
    r.outX = float(r.width) / r.designW;
    r.outY = float(r.height) / r.designH;
    glUseProgram(r.program);
    // The design width spans the 2 units of clip space; y is negated because design units grow
    // downwards.
    glUniform2f(r.uScale, 2.0f / r.designW, -2.0f / r.designH);
    glUniform1i(r.uTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    // Before any drawing, so that the atlases drawn from below are stamped with this frame's
    // number.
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
    // Must come before `drawn` is replaced: it compares the new list with what the canvas holds.
    const engine::Rect area = r.damage(list);
    r.lastDamage = area;
    if (!area.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, r.canvasFbo);
        r.drawList(list, area);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Set only on this path; after an early return the next canvas is new and is drawn whole.
    r.drawn = list;
    r.canvasValid = true;
    // Copied even when nothing changed, since the caller presents the output after each draw.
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
        // One layout a call; true asks the caller to come again.
        return true;
    }
    return false;
}

std::vector<unsigned char> Renderer::readPixels() const {
    const int w = impl_->width, h = impl_->height;
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows start at the bottom.
    std::vector<unsigned char> flipped(pixels.size());
    const size_t row = size_t(w) * 4;
    // With a height of 3, row 0 is taken from GL's row 2.
    for (int y = 0; y < h; ++y)
        std::copy_n(&pixels[size_t(h - 1 - y) * row], row, &flipped[size_t(y) * row]);
    return flipped;
}

}  // namespace render
