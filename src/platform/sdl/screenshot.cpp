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
    bool ok = true;
    explicit VideoSession(std::string& error) {
        if (SDL_WasInit(SDL_INIT_VIDEO)) return;
        if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("screenshot: SDL video could not start: ") + SDL_GetError();
            ok = false;
            return;
        }
        started = true;
    }
    ~VideoSession() {
        if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};
}  // namespace

engine::Result<std::vector<unsigned char>> renderPixels(const engine::Engine& engine, const engine::Library& library,
                                                        int width, int height) {
    if (width <= 0 || height <= 0)
        return engine::Problem{.what = "screenshot: size " + std::to_string(width) + " x " + std::to_string(height) +
                                       " is not positive"};
    std::string error;
    VideoSession video(error);
    if (!video.ok) return engine::Problem{.what = error};
    std::vector<unsigned char> rgba;
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    bool ok = false;
    {
        GlWindow window;
        if (window.create("screenshot", width, height, SDL_WINDOW_HIDDEN, error)) {
            render::Renderer renderer;
            if (renderer.init(library, error)) {
                int w = 0, h = 0;
                window.drawableSize(w, h);
                renderer.setOutputSize(w, h);
                renderer.draw(engine.displayList());
                rgba = renderer.readPixels();
                if (w == width && h == height) ok = true;
                else error = "screenshot: the offscreen window came out " + std::to_string(w) + " x " + std::to_string(h);
            } else {
                error = "screenshot: " + error;
            }
        }
    }
    if (previousContext) SDL_GL_MakeCurrent(previousWindow, previousContext);
    if (!ok) return engine::Problem{.what = error};
    return rgba;
}

engine::Status renderScreenshot(const engine::Engine& engine, const engine::Library& library, int width, int height,
                                const std::string& png) {
    auto rgba = renderPixels(engine, library, width, height);
    if (!rgba) return rgba.problem();
    std::string error;
    if (!render::writeOpaquePng(rgba.value(), width, height, png, error)) return engine::Problem{.what = error};
    return engine::Done{};
}

}  // namespace platform
