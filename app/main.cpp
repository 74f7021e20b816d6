// The desktop application.
//
//   course [--course BUNDLE] [--windowed] [--screenshot-after N FILE.png]
//
// Without --course it runs the course compiled into the build folder, or the demo bundle of
// the source tree when that has not been built. --screenshot-after runs N ticks without a
// window, as fast as it can, and writes what the screen then shows.
//
// Exit status: the code the course leaves with (0 from its exit control or the window's
// close button); 1 for a bundle or device that cannot be used; 2 for a bad command line;
// 3 when the machine has no display at all.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "bundle/bundle.h"
#include "platform/sdl/app.h"
#include "platform/sdl/screenshot.h"
#ifdef COURSE_HAS_LOGIC
#include "course/register.h"
#endif

namespace {

struct Options {
    std::string bundle;
    bool windowed = false;
    int screenshotTicks = -1;
    std::string screenshotFile;
};

int usage(const std::string& problem) {
    std::cerr << "course: " << problem << "\n"
              << "usage: course [--course BUNDLE] [--windowed] [--screenshot-after N FILE.png]\n";
    return 2;
}

bool parse(int argc, char** argv, Options& o, int& status) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--course" && i + 1 < argc) {
            o.bundle = argv[++i];
        } else if (a == "--windowed") {
            o.windowed = true;
        } else if (a == "--screenshot-after" && i + 2 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[i + 1], &end, 10);
            if (!end || *end || n < 0 || n > 10'000'000) {
                status = usage(std::string("--screenshot-after needs a tick count, not '") + argv[i + 1] + "'");
                return false;
            }
            o.screenshotTicks = int(n);
            o.screenshotFile = argv[i + 2];
            i += 2;
        } else if (a == "--help" || a == "-h") {
            status = usage("runs the English course");
            status = 0;
            return false;
        } else {
            status = usage("unknown or incomplete argument '" + a + "'");
            return false;
        }
    }
    if (o.bundle.empty())
        o.bundle = std::filesystem::exists(COURSE_DEFAULT_BUNDLE) ? COURSE_DEFAULT_BUNDLE : COURSE_DEMO_BUNDLE;
    return true;
}

int screenshot(const engine::Library& library, const engine::LogicRegistry& registry, const Options& o) {
    engine::NullServices services;
    engine::Engine engine(library, registry, services);
    engine.start();
    for (int i = 0; i < o.screenshotTicks; ++i) engine.tick();
    std::string error;
    if (!platform::renderScreenshot(engine, library, library.width, library.height, o.screenshotFile, error)) {
        std::cerr << "course: " << error << "\n";
        return 1;
    }
    std::cerr << "course: wrote " << o.screenshotFile << " after " << o.screenshotTicks << " ticks\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    int status = 0;
    if (!parse(argc, argv, o, status)) return status;

    bundle::LoadResult loaded = bundle::load(o.bundle);
    if (!loaded.library) {
        std::cerr << "course: the course bundle " << o.bundle << " cannot be used: " << loaded.error << "\n";
        return 1;
    }
    engine::LogicRegistry registry;
#ifdef COURSE_HAS_LOGIC
    course::registerAll(registry);
#endif
    if (o.screenshotTicks >= 0) return screenshot(*loaded.library, registry, o);

    SDL_SetHint(SDL_HINT_APP_NAME, "English course");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (!std::getenv("SDL_VIDEODRIVER")) {
            std::cerr << "course: no display to open a window on (" << SDL_GetError() << ")\n";
            return 3;
        }
        std::cerr << "course: the video driver '" << std::getenv("SDL_VIDEODRIVER")
                  << "' named by SDL_VIDEODRIVER cannot start: " << SDL_GetError() << "\n";
        return 1;
    }
    // SDL falls back to its offscreen driver when it finds no display; a course nobody can
    // see is no better than none.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!std::getenv("SDL_VIDEODRIVER") && (driver == "offscreen" || driver == "dummy")) {
        std::cerr << "course: no display to open a window on (SDL found only its '" << driver << "' video driver)\n";
        SDL_Quit();
        return 3;
    }
    int code = 1;
    {
        platform::AppOptions options;
        options.windowed = o.windowed;
        platform::SdlApp app(*loaded.library, registry, options);
        std::string error;
        if (app.open(error)) code = app.run();
        else std::cerr << "course: " << error << "\n";
    }
    SDL_Quit();
    return code;
}
