// The whole course headless: the opening, then lesson 1 chosen and the conversation left to
// run by itself through all ten lessons to its last line, on the headless backend's virtual
// clock (as course-sim and the end-to-end tests run it).
//
//   course_headless_bench [BUNDLE] [PAIRS]
//
// Runs it with its sound left unmixed, as when nobody listens (the headless default), and
// mixed every tick, as for a sound device or a kept recording, each beside the baseline: a
// plain decode, whole, of the sound files the mixed run heard (the least any player of this
// course decodes). Baseline and course alternate over PAIRS pairs (5 by default), the order
// swapped every other pair; each ratio's min, median and max is printed, with the resident
// memory half-way and at the end of the last run: memory that grows with the length of the
// run shows as a ratio above 1 between the end and half-way.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "decoders/ogg_sound.h"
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
    std::set<std::string> heard;  // the sound files that sounded
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The files of the sounds sounding now: for each sounding clip, the sound laid last on or
// before the frame it stands on.
void noteHeard(engine::Engine& e, std::set<std::string>& heard) {
    for (const auto& [path, frame] : e.soundingStreams()) {
        const engine::Clip* clip = e.find(path);
        if (!clip) continue;
        const engine::SoundPlacement* laid = nullptr;
        for (const engine::SoundPlacement& p : clip->symbol().sounds)
            if (p.frame <= frame && (!laid || p.frame > laid->frame)) laid = &p;
        if (laid && laid->soundRef) heard.insert(laid->soundRef->file);
    }
}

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
        if (mixed) noteHeard(e, run.heard);
        if (lines->currentFrame() == 150 && !run.halfKib) run.halfKib = residentKib();
    }
    run.wall = secondsSince(start);
    if (lines->currentFrame() != kAfterLastLine) {
        std::fprintf(stderr, "the conversation did not reach its end in %d ticks\n", kMaxTicks);
        return false;
    }
    run.endKib = residentKib();
    run.ticks = e.ticks();
    return true;
}

// The baseline: each file read and decoded whole, as fast as the decoder goes. Seconds, or
// -1 with the reason printed.
double plainDecode(const std::string& folder, const std::set<std::string>& files) {
    std::vector<float> block(4096 * 2);
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& file : files) {
        std::ifstream in(folder + "/" + file, std::ios::binary);
        const bundle::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto decoder = bundle::OggDecoder::open(bytes);
        if (!decoder) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), decoder.problem().message().c_str());
            return -1;
        }
        while (decoder.value()->readStereo(block.data(), 4096) > 0) {}
    }
    return secondsSince(start);
}

struct Spread {
    std::vector<double> values;
    void print(const char* what) {
        std::sort(values.begin(), values.end());
        std::printf("%s: min %.2f, median %.2f, max %.2f (%zu pairs)\n", what, values.front(),
                    values[(values.size() - 1) / 2], values.back(), values.size());
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : COURSE_BUNDLE;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    course_bench::Course course;
    if (!course.load(folder.c_str())) return 1;
    std::printf("resident KiB after loading %ld\n", residentKib());
    // What the course hears, found once: the baseline decodes exactly those files.
    Run first;
    if (!runCourse(course, true, first)) return 1;
    Spread mixedRatio, unmixedRatio;
    Run mixed, unmixed;
    for (int pair = 1; pair <= pairs; ++pair) {
        double decode = 0;
        auto baseline = [&] { return (decode = plainDecode(folder, first.heard)) >= 0; };
        auto courses = [&] {
            mixed = unmixed = Run{};
            return runCourse(course, true, mixed) && runCourse(course, false, unmixed);
        };
        if (pair % 2 ? !(courses() && baseline()) : !(baseline() && courses())) return 1;
        mixedRatio.values.push_back(mixed.wall / decode);
        unmixedRatio.values.push_back(unmixed.wall / decode);
        const double simulated = double(mixed.ticks) / course.library->frameRate;
        std::printf("pair %d: %.0f s of course (%lld ticks); plain decode of its %zu sound files %.3f s, "
                    "course mixed %.3f s (%.2f x), not mixed %.3f s (%.3f x)\n",
                    pair, simulated, (long long)mixed.ticks, first.heard.size(), decode, mixed.wall,
                    mixed.wall / decode, unmixed.wall, unmixed.wall / decode);
    }
    mixedRatio.print("course with its sound mixed / plain decode of what it hears");
    unmixedRatio.print("course with its sound not mixed / plain decode of what it hears");
    for (const Run* run : {&unmixed, &mixed})
        std::printf("%-18s resident KiB half-way %ld, end %ld (end / half-way %.2f), peak so far %ld\n",
                    run == &mixed ? "sound mixed:" : "sound not mixed:", run->halfKib, run->endKib,
                    double(run->endKib) / double(run->halfKib ? run->halfKib : 1), peakKib());
    return 0;
}
