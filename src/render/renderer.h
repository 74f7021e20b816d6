// The renderer: draws an engine::DisplayList into the current GLES2 context.
//
// Only OpenGL ES 2.0 features and GLSL ES 1.00 shaders are used, so the same code can run on
// WebGL 1. Geometry is built on the CPU in design units and drawn in batches of one texture:
// bitmaps sample their mipmapped atlas; shapes, text and text fields sample the glyph atlas,
// which also holds a white patch for solid fills. Each vertex carries its item's colour
// transform, and the fragment shader applies it as v * multiplier + offset on 0..255 values,
// limited to 0..255, so tints never break a batch.
//
// The design area always fills the whole output (exact fit from the top-left corner); text is
// rasterised at the output resolution, so it stays crisp at any window size.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_list.h"
#include "engine/result.h"
#include "engine/symbol.h"

namespace render {

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Where problems found while drawing go (an atlas whose pixels cannot be had, say): the
    // program says them; the renderer draws on without what they concern.
    void setNotices(std::function<void(const std::string&)> notice);
    // Compiles the shaders and makes the glyph atlas: all that needs a current GLES2 context
    // and nothing of the course, so it can be done while the course is still loading. A
    // problem naming the stage at fault. init() does it if it was not done.
    engine::Status prepare();
    // Draws the library's pictures from now on, each atlas decoded and uploaded when a frame
    // first draws from it (atlas_textures.h). Needs a current GLES2 context; a problem naming
    // the stage at fault.
    engine::Status init(const engine::Library& library);
    // The size of the output in pixels; the design area is stretched over all of it.
    void setOutputSize(int width, int height);
    // Draws the list; only the area where it differs from the list drawn before is drawn
    // again. The caller presents the result.
    void draw(const engine::DisplayList& list);
    // Readies a piece of what `list` (a frame still to be drawn) needs: half an atlas it draws
    // from (decoded at one call, uploaded at the next), or one text's layout. A backend that
    // knows its next frames spreads this work over the steps before them. False when there
    // is nothing left to ready for `list`.
    bool prepareAhead(const engine::DisplayList& list);
    // The area (design units) the last draw() drew again: empty when nothing changed.
    engine::Rect lastDamage() const;
    // How many of the library's atlases are held as textures now.
    size_t heldAtlases() const;
    // Reads the output back as tightly packed RGBA rows, top row first.
    std::vector<unsigned char> readPixels() const;
    int outputWidth() const;
    int outputHeight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace render
