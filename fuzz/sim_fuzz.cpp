// course-sim's command lines, on the compiled course (the folder in COURSE_BUNDLE, or the
// one the build compiled). Each input is a script run by a fresh simulator; commands that
// touch files are left out, and so are waits too long for a fuzzer's pace.
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "bundle/bundle.h"
#include "course/register.h"
#include "fuzz_target.h"
#include "platform/headless/sim.h"

namespace {

struct Course {
    std::unique_ptr<engine::Library> library;
    engine::LogicRegistry registry;

    Course() {
        const char* folder = std::getenv("COURSE_BUNDLE");
        course::registerAll(registry);
        auto loaded = bundle::load(folder ? folder : FUZZ_COURSE_BUNDLE, registry);
        if (!loaded) {
            std::cerr << "sim_fuzz: " << loaded.problem().message() << "\n";
            std::abort();
        }
        library = std::move(loaded.value());
    }
};

// Lines the harness runs: no files written or read, and no number above 200 (ticks).
bool harmless(const std::string& line) {
    for (const char* word : {"audio", "screenshot", "mic "})
        if (line.find(word) != std::string::npos && line.find("mic none") == std::string::npos &&
            line.find("mic silence") == std::string::npos)
            return false;
    long number = 0;
    for (char c : line) {
        number = c >= '0' && c <= '9' ? std::min(number * 10 + (c - '0'), 100000L) : 0;
        if (number > 200) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Course course;
    std::ostringstream out;
    sim::Simulator simulator(*course.library, course.registry, out);
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    int number = 0, ran = 0;
    for (std::string line; std::getline(script, line) && ran < 40;) {
        ++number;
        if (!harmless(line)) continue;
        ++ran;
        const size_t before = out.str().size();
        const bool ok = simulator.runLine(line, number);
        // An error is always answered with a line.
        if (!ok && out.str().size() == before) __builtin_trap();
    }
    return 0;
}
