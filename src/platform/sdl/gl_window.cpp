/*
 * Makes an SDL window with an OpenGL ES 2.0 context and owns both until destruction. Creation
 * leaves the new context current on the calling thread, which displaces whichever context was
 * current there before.
 */
#include "gl_window.h"

namespace platform {

GlWindow::~GlWindow() {
    // The context goes before its window. Each is checked because creation can fail before either
    // exists, or between the two.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

engine::Status GlWindow::create(const char* title, int w, int h, Uint32 flags) {
    // The renderer is written for GLES 2.0 (and WebGL 1), so that is what it asks for.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // SDL applies the attributes above while creating the window and context, so they must be set
    // by now.
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               flags | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return engine::Problem{.what = std::string("window: ") + SDL_GetError()};
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return engine::Problem{.what = std::string("OpenGL ES 2.0 context: ") + SDL_GetError()};
    SDL_GL_MakeCurrent(window_, context_);
    return engine::Done{};
}

}  // namespace platform
