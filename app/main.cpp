// The desktop application.
//
//   course [--course BUNDLE] [--windowed] [--screenshot-after N FILE.png] [--help] [--version]
//
// The build names it `course`; the package installs it under the package's own name. Its help
// and messages use the name it was started by.
//
// Without --course it runs the course compiled into the build folder, or the demo bundle of
// the build folder when the course has not been built. --screenshot-after runs N ticks
// without a window, as fast as it can, and writes what the screen then shows.
//
// Exit status (platform/command_line.h): the code the course leaves with (0 from its exit
// control or the window's close button); 1 for a device that cannot be used; 2 for a bad
// command line; 3 when the machine has no display at all; 4 when the course cannot be loaded.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>

#include "bundle/bundle.h"
#include "desktop_start.h"
#include "platform/command_line.h"
#include "platform/headless/headless.h"
#include "platform/sdl/screenshot.h"
#ifdef COURSE_HAS_LOGIC
#include "course/register.h"
#endif

namespace {

// The name the program was started by, for its help and its messages.
std::string gName = "course";

struct Options {
    std::string bundle;
    bool windowed = false;
    int screenshotTicks = -1;
    std::string screenshotFile;
};

// The course installed with the program (below the prefix its folder lies in), else the one
// the build compiled, else the demo of the source tree.
std::string defaultBundle() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (char* base = SDL_GetBasePath()) {  // the program's own folder, with a trailing separator
        const fs::path installed = fs::path(base).parent_path().parent_path() / COURSE_INSTALLED_BUNDLE;
        SDL_free(base);
        if (fs::exists(installed / "manifest.json", ec)) return installed.lexically_normal().string();
    }
    if (fs::exists(fs::path(COURSE_DEFAULT_BUNDLE) / "manifest.json", ec)) return COURSE_DEFAULT_BUNDLE;
    return COURSE_DEMO_BUNDLE;
}

std::optional<int> parse(int argc, char** argv, Options& o) {
    CLI::App cli{"Runs the English course, full screen.", gName};
    cli.set_version_flag("--version", platform::kCourseVersion);
    cli.add_option("--course", o.bundle, "the course bundle (default: " + defaultBundle() + ")");
    cli.add_flag("--windowed", o.windowed, "a window, never full screen");
    std::pair<int, std::string> shot;
    auto* screenshot = cli.add_option("--screenshot-after", shot, "run N ticks without a window, then write FILE.png")
                           ->type_name("N FILE.png");
    if (auto status = platform::parseCommandLine(cli, argc, argv)) return status;
    if (screenshot->count()) {
        if (shot.first < 0 || shot.first > 10'000'000) {
            std::cerr << gName << ": --screenshot-after needs a tick count from 0 to 10000000, not " << shot.first << "\n";
            return platform::kExitUsage;
        }
        o.screenshotTicks = shot.first;
        o.screenshotFile = shot.second;
    }
    if (o.bundle.empty()) o.bundle = defaultBundle();
    return std::nullopt;
}

int screenshot(const Options& o, const engine::LogicRegistry& registry) {
    bundle::LoadResult loaded = bundle::load(o.bundle, registry);
    if (!loaded) {
        std::cerr << gName << ": the course bundle " << o.bundle << " cannot be used: " << loaded.problem().message() << "\n";
        return platform::kExitCourseUnloadable;
    }
    const engine::Library& library = *loaded.value();
    // The headless backend's simulated clock: as fast as the machine goes, and the same each run.
    platform::headless::Host host(library, registry);
    host.start();
    host.tick(o.screenshotTicks);
    auto shot = platform::renderScreenshot(host.engine(), library, library.width, library.height, o.screenshotFile);
    if (!shot) {
        std::cerr << gName << ": " << shot.problem().message() << "\n";
        return platform::kExitFailed;
    }
    std::cerr << gName << ": wrote " << o.screenshotFile << " after " << o.screenshotTicks << " ticks\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 0 && argv[0][0]) gName = std::filesystem::path(argv[0]).filename().string();
    Options o;
    if (auto status = parse(argc, argv, o)) return *status;
    engine::LogicRegistry registry;
#ifdef COURSE_HAS_LOGIC
    course::registerAll(registry);
#endif
    if (o.screenshotTicks >= 0) return screenshot(o, registry);

    platform::AppOptions options;
    options.windowed = o.windowed;
    desktop::CourseStart start(o.bundle, options, registry);
    start.setNotices([](const std::string& text) { std::cerr << gName << ": " << text << "\n"; });
    if (!start.run()) {
        std::cerr << gName << ": " << start.error() << "\n";
        start.showError();
        return start.status();
    }
    return start.app().run();
}
