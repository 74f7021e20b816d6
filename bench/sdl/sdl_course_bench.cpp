// The application's own start and loop on the compiled course, under measurement.
//   sdl_course_bench first-frame NS    starts the course as the program does (desktop_start.h),
//                                      prints when each stage of the start ended (the first
//                                      frame's swap among them) and exits
//   sdl_course_bench still SECONDS     the main screen after the opening, nobody touching it
//   sdl_course_bench narration SECONDS lesson 1 chosen: its conversation narrates all the while
//
// The opening (the root clip's frames 1 to 203) is run through at full speed first, so a
// measured window shows only the screen it names; its CPU and the process's peak memory are
// printed for run.sh.
#include <SDL.h>

#include <chrono>
#include <cstring>
#include <iostream>

#include "bench_clock.h"
#include "course/register.h"
#include "course_steps.h"
#include "desktop_start.h"

namespace {

// The course as the learner's program starts it, in a window.
struct Started {
    engine::LogicRegistry registry;
    desktop::CourseStart start;

    Started() : start(COURSE_BUNDLE, windowed(), registry) { course::registerAll(registry); }
    bool run() {
        if (start.run()) return true;
        std::cerr << start.error() << "\n";
        return false;
    }
    static platform::AppOptions windowed() {
        platform::AppOptions options;
        options.windowed = true;
        return options;
    }
};

// When each stage of the start ended, in ms since the harness's stamp (the same clock).
void reportStart(const char* since, const desktop::StartTimes& t) {
    const int64_t stamp = std::atoll(since);
    auto ms = [&](std::chrono::system_clock::time_point at) {
        return double(std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count() - stamp) / 1e6;
    };
    std::printf("first-frame-ms %.1f\nloaded-ms %.1f\nwindow-ms %.1f\nopened-ms %.1f\n", ms(t.firstFrame), ms(t.loaded),
                ms(t.windowMade), ms(t.opened));
}

// Runs the loop for `seconds` of wall-clock time.
void runFor(platform::SdlApp& app, double seconds) {
    const Uint64 end = SDL_GetTicks64() + Uint64(seconds * 1000);
    while (!app.leaving() && SDL_GetTicks64() < end) app.pass(true);
}

int measure(const char* mode, double seconds) {
    Started course;
    if (!course.run()) return 1;
    platform::SdlApp& app = course.start.app();
    if (!course_bench::skipOpening(app.engine())) {
        std::cerr << "the root clip never stopped\n";
        return 1;
    }
    const bool narrate = std::strcmp(mode, "narration") == 0;
    if (narrate && !course_bench::click(app.engine(), "l1/lesson1")) return 1;
    runFor(app, 1.0);  // settles: the frames of the skipped opening reach the screen
    const int64_t ticks = app.engine().ticks(), presented = app.presentedFrames();
    const double cpu = cpuSeconds();
    runFor(app, seconds);
    reportWindow(cpu);
    std::printf("ticks %lld presented %lld sounding %zu\n", (long long)(app.engine().ticks() - ticks),
                (long long)(app.presentedFrames() - presented), app.engine().soundingStreams().size());
    return 0;
}

int firstFrame(const char* since) {
    Started course;
    if (!course.run()) return 1;
    reportStart(since, course.start.times());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    return std::strcmp(argv[1], "first-frame") == 0 ? firstFrame(argv[2]) : measure(argv[1], std::atof(argv[2]));
}
