// course-sim [--course BUNDLE] [SCRIPT]: drives the course headless from a script.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "bundle/bundle.h"
#include "sim.h"
#ifdef COURSE_HAS_LOGIC
#include "course/register.h"
#endif
#ifdef COURSE_HAS_RENDERER
#include "platform/sdl/screenshot.h"
#endif

namespace {

int usage() {
    std::cerr << "usage: course-sim [--course BUNDLE] [SCRIPT]\n"
                 "Reads commands from SCRIPT (or standard input), one a line, and prints one JSON\n"
                 "object a line for each query. The default bundle is the course the build compiled.\n";
    return 2;
}

std::string defaultBundle() {
    if (std::filesystem::exists(std::string(COURSE_BUILT_BUNDLE) + "/manifest.json")) return COURSE_BUILT_BUNDLE;
    return COURSE_DEMO_BUNDLE;
}

}  // namespace

int main(int argc, char** argv) {
    std::string bundlePath = defaultBundle(), script;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--course" && i + 1 < argc) bundlePath = argv[++i];
        else if (arg == "--help" || arg == "-h") return usage();
        else if (!arg.empty() && arg[0] == '-') return usage();
        else if (script.empty()) script = arg;
        else return usage();
    }

    auto loaded = bundle::load(bundlePath);
    if (!loaded.library) {
        std::cerr << "course-sim: " << loaded.error << '\n';
        return 2;
    }
    engine::LogicRegistry registry;
#ifdef COURSE_HAS_LOGIC
    course::registerAll(registry);
#endif
    sim::Simulator simulator(*loaded.library, registry, std::cout);
#ifdef COURSE_HAS_RENDERER
    const engine::Library& library = *loaded.library;
    simulator.setScreenshot([&library](engine::Engine& e, const std::string& file, std::string& error) {
        return platform::renderScreenshot(e, library, library.width, library.height, file, error);
    });
#endif

    int errors = 0;
    if (script.empty()) {
        errors = simulator.runScript(std::cin);
    } else {
        std::ifstream in(script);
        if (!in) {
            std::cerr << "course-sim: cannot open script " << script << '\n';
            return 2;
        }
        errors = simulator.runScript(in);
    }
    return errors == 0 ? 0 : 1;
}
