// The baseline: an SDL window with a GLES 2.0 context and nothing in it.
//   sdl_baseline first-frame NS   clears, presents once, reports, exits
//   sdl_baseline loop SECONDS     clears and presents at 24 frames per second; prints its CPU
//                                 and peak memory
#include <SDL.h>
#include <GLES2/gl2.h>

#include <cstring>

#include "bench_clock.h"
#include "platform/sdl/gl_window.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const bool loop = std::strcmp(argv[1], "loop") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    platform::GlWindow window;
    if (!window.create("baseline", 1280, 720, 0)) return 1;
    SDL_GL_SetSwapInterval(1);
    auto frame = [&] {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        window.present();
    };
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
