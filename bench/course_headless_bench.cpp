// The whole course headless: the opening, then lesson 1 chosen and the conversation left to
// run by itself through all ten lessons to its last line, on the headless backend's virtual
// clock (as course-sim and the end-to-end tests run it).
//
//   course_headless_bench [BUNDLE]
//
// Runs it twice: with its sound left unmixed, as when nobody listens (the headless default),
// then mixed every tick, as for a sound device or a kept recording. Prints for each the ticks
// run, the speed as a multiple of real time (simulated seconds per wall-clock second), and the
// resident memory half-way and at the end: memory that grows with the length of the run shows
// as a ratio above 1 between the end and half-way.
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

struct Run {
    int64_t ticks = 0;
    double wall = 0;
    long halfKib = 0, endKib = 0;
};

// The whole course once, its sound mixed every tick (as for a device or a kept recording) or
// left unmixed (as when nobody listens). False, with the reason printed, if it did not finish.
bool runCourse(course_bench::Course& course, bool mixed, Run& run) {
    platform::headless::Host host(*course.library, course.registry);
    platform::headless::Driver driver(host);
    host.mixAudio(mixed);
    engine::Engine& e = host.engine();
    const auto start = std::chrono::steady_clock::now();
    host.start();
    for (int i = 0; i < 400 && e.root()->playing(); ++i) host.tick();
    if (driver.click("l1/lesson1") != platform::headless::Click::Reached) {
        std::fprintf(stderr, "lesson 1 cannot be chosen\n");
        return false;
    }
    engine::Clip* lines = e.find("txtcon");
    if (!lines) return false;
    for (int i = 0; i < kMaxTicks && lines->currentFrame() != kAfterLastLine; ++i) {
        host.tick();
        if (lines->currentFrame() == 150 && !run.halfKib) run.halfKib = residentKib();
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (lines->currentFrame() != kAfterLastLine) {
        std::fprintf(stderr, "the conversation did not reach its end in %d ticks\n", kMaxTicks);
        return false;
    }
    run.endKib = residentKib();
    run.ticks = e.ticks();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    course_bench::Course course;
    if (!course.load(argc > 1 ? argv[1] : COURSE_BUNDLE)) return 1;
    const long loadedKib = residentKib();
    std::printf("resident KiB after loading %ld\n", loadedKib);
    for (bool mixed : {false, true}) {
        Run run;
        if (!runCourse(course, mixed, run)) return 1;
        const double simulated = double(run.ticks) / course.library->frameRate;
        std::printf("%-18s ticks %lld, simulated %.0f s, wall %.3f s: %.0fx real time\n",
                    mixed ? "sound mixed:" : "sound not mixed:", (long long)run.ticks, simulated, run.wall,
                    simulated / run.wall);
        std::printf("%-18s resident KiB half-way %ld, end %ld (end / half-way %.2f), peak so far %ld\n", "",
                    run.halfKib, run.endKib, double(run.endKib) / double(run.halfKib ? run.halfKib : 1), peakKib());
    }
    return 0;
}
