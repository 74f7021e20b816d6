// The application's own loop (SdlApp) on the compiled course, under measurement.
//   sdl_course_bench first-frame NS    load the course, open it (first frame presented), exit
//   sdl_course_bench still SECONDS     the main screen after the opening, nobody touching it
//   sdl_course_bench narration SECONDS lesson 1 chosen: its conversation narrates all the while
//
// The opening (the root clip's frames 1 to 203) is run through at full speed first, so a
// measured window shows only the screen it names; its CPU and the process's peak memory are
// printed for run.sh.
#include <SDL.h>

#include <cstring>
#include <iostream>

#include "bench_clock.h"
#include "course_steps.h"
#include "platform/sdl/app.h"

namespace {

using course_bench::Course;

platform::AppOptions windowed() {
    platform::AppOptions options;
    options.windowed = true;
    return options;
}

// Runs the loop for `seconds` of wall-clock time.
void runFor(platform::SdlApp& app, double seconds) {
    const Uint64 end = SDL_GetTicks64() + Uint64(seconds * 1000);
    while (!app.leaving() && SDL_GetTicks64() < end) app.pass(true);
}

int measure(const char* mode, double seconds) {
    Course course;
    if (!course.load(COURSE_BUNDLE)) return 1;
    platform::SdlApp app(*course.library, course.registry, windowed());
    std::string error;
    if (!app.open(error)) {
        std::cerr << error << "\n";
        return 1;
    }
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
    Course course;
    if (!course.load(COURSE_BUNDLE)) return 1;
    platform::SdlApp app(*course.library, course.registry, windowed());
    std::string error;
    if (!app.open(error)) {  // open() presents the first frame
        std::cerr << error << "\n";
        return 1;
    }
    reportFirstFrame(since);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    const int code = std::strcmp(argv[1], "first-frame") == 0 ? firstFrame(argv[2]) : measure(argv[1], std::atof(argv[2]));
    SDL_Quit();
    return code;
}
