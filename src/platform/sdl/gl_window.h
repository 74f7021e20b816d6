// A window with a GLES 2.0 context: the one the application draws into, and the hidden one
// an offscreen screenshot is drawn into.
#pragma once

#include <SDL.h>

#include <string>

#include "engine/result.h"

namespace platform {

class GlWindow {
public:
    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // `flags` adds SDL window flags (full screen, hidden, resizable) to SDL_WINDOW_OPENGL. A
    // problem, with SDL's reason, when the window or its context cannot be made.
    engine::Status create(const char* title, int w, int h, Uint32 flags);
    SDL_Window* window() const { return window_; }
    void makeCurrent() const { SDL_GL_MakeCurrent(window_, context_); }
    void drawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }
    void present() const { SDL_GL_SwapWindow(window_); }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace platform
