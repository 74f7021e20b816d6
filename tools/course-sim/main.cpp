// course-sim [--course BUNDLE] [--device-paced] [SCRIPT]: drives the course headless from a
// script, paced by the simulated clock or, with --device-paced, by a simulated sound device
// taking blocks as a desktop's does (a `tick` then runs as the device lets it).
//
// `audio FILE.wav` writes the sound mixed since the start; from standard input, whose later
// lines are not known in advance, the last minute of it.
//
// Exit status (platform/command_line.h): 0 when every line ran, 1 when a line was an error,
// 2 for a bad command line or a script that cannot be opened, 4 when the course cannot be
// loaded.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "bundle/bundle.h"
#include "platform/command_line.h"
#include "platform/headless/sim.h"
#ifdef COURSE_HAS_LOGIC
#include "course/register.h"
#endif
#ifdef COURSE_HAS_RENDERER
#include "platform/sdl/screenshot.h"
#endif

namespace {

// How much of the mixed sound a script from standard input can still write out.
constexpr int kPipedAudioSeconds = 60;

std::string defaultBundle() {
    if (std::filesystem::exists(std::string(COURSE_BUILT_BUNDLE) + "/manifest.json")) return COURSE_BUILT_BUNDLE;
    return COURSE_DEMO_BUNDLE;
}

}  // namespace

int main(int argc, char** argv) {
    std::string bundlePath = defaultBundle(), script;
    bool devicePaced = false;
    CLI::App cli{"Reads commands from SCRIPT (or standard input), one a line, and prints one JSON object a line "
                 "for each query.",
                 "course-sim"};
    cli.set_version_flag("--version", platform::kCourseVersion);
    cli.add_option("--course", bundlePath, "the course bundle (default: the course this build compiled)");
    cli.add_flag("--device-paced", devicePaced, "pace the course by a simulated sound device, not the clock alone");
    cli.add_option("script", script, "the script of commands (see src/platform/headless/sim.cpp)");
    if (auto status = platform::parseCommandLine(cli, argc, argv)) return *status;

    engine::LogicRegistry registry;
#ifdef COURSE_HAS_LOGIC
    course::registerAll(registry);
#endif
    auto loaded = bundle::load(bundlePath, registry);
    if (!loaded) {
        std::cerr << "course-sim: " << loaded.problem().message() << '\n';
        return platform::kExitCourseUnloadable;
    }
    sim::Simulator simulator(*loaded.value(), registry, std::cout);
    if (devicePaced) simulator.host().paceByDevice();
#ifdef COURSE_HAS_RENDERER
    const engine::Library& library = *loaded.value();
    simulator.setScreenshot([&library](engine::Engine& e, const std::string& file, int w, int h) {
        return platform::renderScreenshot(e, library, w ? w : library.width, h ? h : library.height, file);
    });
#endif

    int errors = 0;
    if (script.empty()) {
        // A script read as it comes may ask for the sound at any line, however long it has
        // run: the last minute is kept, as a ring, so a piped run's memory stays flat.
        simulator.host().keepAudio(true, size_t(kPipedAudioSeconds * engine::kSampleRate));
        errors = simulator.runScript(std::cin);
    } else {
        std::ifstream file(script);
        if (!file) {
            std::cerr << "course-sim: cannot open script " << script << '\n';
            return platform::kExitUsage;
        }
        // The mixed sound is kept only for a script that writes it out, so a long run's
        // memory stays flat.
        std::stringstream text;
        text << file.rdbuf();
        if (!sim::Simulator::asksForAudio(text.str())) simulator.host().keepAudio(false);
        errors = simulator.runScript(text);
    }
    return errors == 0 ? 0 : platform::kExitFailed;
}
