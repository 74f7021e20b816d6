// The baselines: an SDL window with a GLES 2.0 context and nothing in it, and the same window
// drawing one textured, blended quad, the least a GLES2 program that shows a picture does.
//   sdl_baseline first-frame NS   clears, presents once, reports, exits
//   sdl_baseline loop SECONDS     clears and presents at 24 frames per second; prints its CPU
//                                 and peak memory
//   sdl_baseline quad SECONDS     the same, drawing the quad each frame: with a driver that
//                                 compiles its shaders and keeps textures in process memory
//                                 (Mesa's software one), the floor under any drawing program
//   sdl_baseline idle SECONDS     the window drawn once, then nothing drawn, with the course's
//                                 sound device open and fed silence a tick at a time as the
//                                 course feeds it (same lead, same wake-ups): the floor under
//                                 a still screen or a narration, which redraw only what changed
#include <SDL.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench_clock.h"
#include "platform/runner.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/gl_window.h"

namespace {

GLuint shader(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// A 64 x 64 grey texture over the whole window, through the smallest shaders that sample it.
void prepareQuad() {
    GLuint program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, "attribute vec2 aPos; varying vec2 vUv;"
                                                     "void main() { vUv = aPos; gl_Position = vec4(aPos, 0.0, 1.0); }"));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, "precision mediump float; uniform sampler2D uTexture; varying vec2 vUv;"
                                                       "void main() { gl_FragColor = texture2D(uTexture, vUv); }"));
    glBindAttribLocation(program, 0, "aPos");
    glLinkProgram(program);
    glUseProgram(program);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    const std::vector<unsigned char> grey(64 * 64 * 4, 200);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey.data());
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Sleeps in the event queue until the device wants the next tick, as the course's loop does.
bool idle(double seconds) {
    platform::SoundOut out;
    if (auto opened = out.open(); !opened) {
        std::fprintf(stderr, "no sound device: %s\n", opened.problem().message().c_str());
        return false;
    }
    const int lead = std::max(platform::RunnerOptions{}.leadFrames, 2 * out.blockFrames());
    const std::vector<float> tick(size_t(44100 / 24) * 2, 0.0f);  // a tick's silence at 24 ticks a second
    out.queue(tick);
    out.start();
    const double cpu = cpuSeconds();
    const Uint64 end = SDL_GetTicks64() + Uint64(seconds * 1000);
    while (SDL_GetTicks64() < end) {
        while (out.bufferedFrames() < lead) out.queue(tick);
        const int64_t until = std::max<int64_t>(1, out.bufferedFrames() - lead);
        SDL_Event e;
        SDL_WaitEventTimeout(&e, int(until * 1000 / 44100) + 1);
    }
    reportWindow(cpu);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const bool quad = std::strcmp(argv[1], "quad") == 0;
    const bool loop = quad || std::strcmp(argv[1], "loop") == 0;
    const bool still = std::strcmp(argv[1], "idle") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    platform::GlWindow window;
    if (!window.create("baseline", 1280, 720, 0)) return 1;
    SDL_GL_SetSwapInterval(1);
    if (quad) prepareQuad();
    auto frame = [&] {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (quad) glDrawArrays(GL_TRIANGLES, 0, 6);
        window.present();
    };
    if (still) {
        frame();
        const bool ran = idle(std::atof(argv[2]));
        SDL_Quit();
        return ran ? 0 : 1;
    }
    if (!loop) {
        frame();
        reportFirstFrame(argv[2]);
        SDL_Quit();
        return 0;
    }
    const double cpu = cpuSeconds();
    const Uint64 end = SDL_GetTicks64() + Uint64(std::atof(argv[2]) * 1000);
    Uint64 next = SDL_GetTicks64();
    while (SDL_GetTicks64() < end) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {}
        frame();
        next += 1000 / 24;
        Uint64 now = SDL_GetTicks64();
        if (next > now) SDL_Delay(Uint32(next - now));
    }
    reportWindow(cpu);
    SDL_Quit();
    return 0;
}
