// A screenshot of what an engine shows, drawn by the application's own renderer into a hidden
// window of SDL's offscreen video driver (EGL on a software rasteriser where there is no GPU).
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/result.h"

namespace platform {

// Draws `engine`'s display list at `width` x `height` pixels and writes it to `png`.
// Starts SDL's video (the offscreen driver unless SDL_VIDEODRIVER names another) if it is not
// running, and leaves any current GL context as it found it.
engine::Status renderScreenshot(const engine::Engine& engine, const engine::Library& library, int width, int height,
                                const std::string& png);

// The same, giving the RGBA pixels (top row first) instead of writing a file.
engine::Result<std::vector<unsigned char>> renderPixels(const engine::Engine& engine, const engine::Library& library,
                                                        int width, int height);

}  // namespace platform
