// The whole course headless: the opening, then lesson 1 chosen and the conversation left to
// run by itself through all ten lessons to its last line, on the headless backend's virtual
// clock (as course-sim and the end-to-end tests run it).
//
//   course_headless_bench [BUNDLE]
//
// Prints the ticks run, the speed as a multiple of real time (simulated seconds per wall-clock
// second), and the resident memory after loading, half-way and at the end: memory that grows
// with the length of the run shows as a ratio above 1 between the end and half-way.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "course_steps.h"
#include "platform/headless/driver.h"

namespace {

// Current resident size in KiB (peak sizes only ever grow; this shows whether memory is flat).
long residentKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

long peakKib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The conversation's last line is on frame 296; frame 297 follows it.
constexpr int kAfterLastLine = 297;
constexpr int kMaxTicks = 200'000;

}  // namespace

int main(int argc, char** argv) {
    course_bench::Course course;
    if (!course.load(argc > 1 ? argv[1] : COURSE_BUNDLE)) return 1;
    const long loadedKib = residentKib();

    platform::headless::Host host(*course.library, course.registry);
    platform::headless::Driver driver(host);
    engine::Engine& e = host.engine();
    const auto start = std::chrono::steady_clock::now();
    host.start();
    for (int i = 0; i < 400 && e.root()->playing(); ++i) host.tick();
    if (driver.click("l1/lesson1") != platform::headless::Click::Reached) {
        std::fprintf(stderr, "lesson 1 cannot be chosen\n");
        return 1;
    }
    engine::Clip* lines = e.find("txtcon");
    if (!lines) return 1;
    long halfKib = 0;
    for (int i = 0; i < kMaxTicks && lines->currentFrame() != kAfterLastLine; ++i) {
        host.tick();
        if (lines->currentFrame() == 150 && !halfKib) halfKib = residentKib();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (lines->currentFrame() != kAfterLastLine) {
        std::fprintf(stderr, "the conversation did not reach its end in %d ticks\n", kMaxTicks);
        return 1;
    }
    const long endKib = residentKib();
    const double simulated = double(e.ticks()) / course.library->frameRate;
    std::printf("ticks %lld, simulated %.0f s, wall %.3f s: %.0fx real time\n", (long long)e.ticks(), simulated, wall,
                simulated / wall);
    std::printf("resident KiB: loaded %ld, half-way %ld, end %ld (end / half-way %.2f), peak %ld\n", loadedKib, halfKib,
                endKib, double(endKib) / double(halfKib ? halfKib : 1), peakKib());
    return 0;
}
