/*
 * Renders an engine's current display list in a temporary hidden window and returns the pixels or
 * writes them as a PNG. The file version goes through the pixel version, which checks the size,
 * makes sure SDL video is running, draws, and then gives the caller's GL context back. Window,
 * renderer and any video started here last only for the call.
 */
#include "screenshot.h"

#include <SDL.h>

#include <cstdlib>

#include "gl_window.h"
#include "render/png.h"
#include "render/renderer.h"

namespace platform {

namespace {
// Starts SDL's video for the time of one screenshot when nothing else has.
struct VideoSession {
    bool started = false;
    engine::Status start() {
        // Leaves started false, so the destructor does not shut down video that someone else is
        // using.
        if (SDL_WasInit(SDL_INIT_VIDEO)) return engine::Done{};
        // The hint is set only when the environment names no driver, so a user's choice wins.
        if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return engine::Problem{.what = std::string("screenshot: SDL video could not start: ") + SDL_GetError()};
        started = true;
        return engine::Done{};
    }
    ~VideoSession() {
        if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// Draws the engine's list into a hidden window of its own, gone again when this returns.
engine::Result<std::vector<unsigned char>> drawOffscreen(const engine::Engine& engine, const engine::Library& library,
                                                         int width, int height) {
    GlWindow window;
    if (auto made = window.create("screenshot", width, height, SDL_WINDOW_HIDDEN); !made) return made.problem();
    // Declared after the window so that it is destroyed first, while its GL context still exists.
    render::Renderer renderer;
    if (auto ready = renderer.init(library); !ready)
        return engine::Problem{.what = "screenshot: " + ready.problem().message()};
    int w = 0, h = 0;
    window.drawableSize(w, h);
    renderer.setOutputSize(w, h);
    renderer.draw(engine.displayList());
    // On a high-density display the drawable can be larger than the window, for example 2560 x
    // 1440 for 1280 x 720. The PNG writer is given the requested size, so pixels of another size
    // must not be returned.
    if (w != width || h != height)
        return engine::Problem{.what = "screenshot: the offscreen window came out " + std::to_string(w) + " x " +
                                       std::to_string(h)};
    return renderer.readPixels();
}
}  // namespace

engine::Result<std::vector<unsigned char>> renderPixels(const engine::Engine& engine, const engine::Library& library,
                                                        int width, int height) {
    if (width <= 0 || height <= 0)
        return engine::Problem{.what = "screenshot: size " + std::to_string(width) + " x " + std::to_string(height) +
                                       " is not positive"};
    // Must outlive the hidden window, which drawOffscreen() destroys before this goes out of
    // scope.
    VideoSession video;
    if (auto started = video.start(); !started) return started.problem();
    // Read before drawing, because creating the hidden window makes its own context current.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    auto rgba = drawOffscreen(engine, library, width, height);
    if (previousContext) SDL_GL_MakeCurrent(previousWindow, previousContext);
    return rgba;
}

engine::Status renderScreenshot(const engine::Engine& engine, const engine::Library& library, int width, int height,
                                const std::string& png) {
    auto rgba = renderPixels(engine, library, width, height);
    if (!rgba) return rgba.problem();
    return render::writeOpaquePng(rgba.value(), width, height, png);
}

}  // namespace platform
