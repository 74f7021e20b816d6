// course-soak [--course BUNDLE] [--hours H] [--seed N] [--device-paced]: plays the course
// headless for H simulated hours, paced by the clock or by a simulated sound device, with
// random but valid actions (clicks on what can be clicked, keys, typing,
// slider drags, hovering, focus and permission changes, waits), through course-sim's own
// commands, and checks after each action that
//  - no command answered with an error (every action it takes is one the course accepts);
//  - the course does not leave (its exit button is never clicked);
//  - the microphone is off and no recording plays whenever the recorder panel rests;
//  - at most two narration tracks sound at once: a line on one track may finish while the
//    next starts on another (a lesson choice leaves `mysound3` speaking; Next and Previous
//    across a track boundary leave the old track playing to its cue), never all three;
//  - a grammar topic's narration sounds only while its stage stands between the start of its
//    opening run and its reset frame (checked after the actions that let frames pass, whose
//    last tick both moved the stage and sounded the track);
//  - paced by the sound device: the device never runs dry, and the frames waiting for their
//    sound to be heard are no more than the lead holds;
// and once a simulated hour what the process holds in memory. Prints simulated hours per
// second; exits 1 when an invariant broke.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <iostream>
#include <random>
#include <sstream>
#include <unistd.h>

#include "bundle/bundle.h"
#include "course/register.h"
#include "grammar/grammar_tables.h"
#include "platform/headless/sim.h"

namespace {

constexpr size_t kMaxStreams = 2;
// The exit button ends the course, and with it the soak's session: it is left alone, and the
// course must not leave by itself.
constexpr const char* kLeavesTheCourse = "/exitb";
constexpr const char* kRecorderPanel = "Recordd";
constexpr int kRecorderRestFrame = 1;
// Paced by the sound device, what is queued ahead of the sound being heard is under the lead
// (two blocks) and a tick, plus the block being played: less than three ticks' sound, so no
// more than three frames wait for theirs.
constexpr size_t kMostWaitingFrames = 3;

// Resident memory of this process, in MB.
double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

class Soak {
public:
    Soak(sim::Simulator& sim, std::ostringstream& answers, unsigned seed) : sim_(sim), out_(answers), random_(seed) {}

    // One random action; returns the frames it let pass.
    int step() {
        const Action& a = pick();
        ++taken_[a.name];
        a.run(*this);
        return lastTicks_;
    }
    // Writes every command run to `out`, a script that course-sim replays.
    void traceTo(std::ostream* out) { trace_ = out; }
    // How often each kind of action was taken.
    const std::map<std::string, long>& taken() const { return taken_; }
    const std::map<std::string, long>& seen() const { return seen_; }
    // What broke so far, one line each.
    const std::vector<std::string>& violations() const { return violations_; }
    void check();

private:
    void checkGrammarNarration(engine::Engine& e, const std::vector<std::pair<std::string, int>>& streams);
    void checkDevice();

    struct Action {
        const char* name;
        int weight;
        std::function<void(Soak&)> run;
    };
    static const std::vector<Action>& actions();

    const Action& pick() {
        int total = 0;
        for (const auto& a : actions()) total += a.weight;
        int r = std::uniform_int_distribution<int>(0, total - 1)(random_);
        for (const auto& a : actions())
            if ((r -= a.weight) < 0) return a;
        return actions().front();
    }
    int number(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

    // Runs one command line; an error answer is a violation.
    void run(const std::string& line) {
        if (trace_) *trace_ << line << '\n';
        lastTicks_ = 0;
        out_.str("");
        if (!sim_.runLine(line, ++lines_)) violation("'" + line + "' answered " + out_.str());
    }
    void tick(int frames) {
        run("tick " + std::to_string(frames));
        lastTicks_ = frames;
    }
    void violation(const std::string& what) {
        if (violations_.size() < 20) violations_.push_back("after " + std::to_string(lines_) + " actions: " + what);
        else if (violations_.size() == 20) violations_.push_back("(more left out)");
    }

    // Clips shown now that satisfy `want`, by path.
    std::vector<std::string> clips(const std::function<bool(const engine::Clip&)>& want) {
        std::vector<std::string> found;
        collect(*sim_.host().engine().root(), want, found);
        return found;
    }
    void collect(const engine::Clip& c, const std::function<bool(const engine::Clip&)>& want,
                 std::vector<std::string>& found) {
        for (const auto& child : c.children()) {
            if (!child->alive() || !child->visible()) continue;
            if (want(*child) && !sim_.host().engine().bounds(*child).empty()) found.push_back(child->path());
            collect(*child, want, found);
        }
    }
    template <class T>
    const T& any(const std::vector<T>& list) { return list[size_t(number(0, int(list.size()) - 1))]; }

    void clickSomething() {
        auto targets = clips([](const engine::Clip& c) {
            return (c.handCursor() || !c.handlers(engine::PointerKind::Click).empty()) && c.path() != kLeavesTheCourse;
        });
        if (!targets.empty()) run("click " + any(targets));
    }
    void hoverSomething() {
        auto targets = clips([](const engine::Clip&) { return true; });
        if (!targets.empty()) run("hover " + any(targets));
    }
    void typeSomething() {
        auto fields = clips([](const engine::Clip& c) { return c.textField() && c.textField()->editable(); });
        if (fields.empty()) return;
        static const std::vector<std::string> texts = {"yes", "It\\u2019s fine", "caf\\u00e9", "\\uD83D\\uDE00",
                                                       "a b  c", "", "Z"};
        run("focus " + any(fields));
        run("type " + any(texts));
    }
    void pressKey() {
        static const std::vector<std::string> keys = {"enter", "escape", "backspace", "delete", "left",
                                                      "right", "home",   "end",       "a",      "\\u00e9"};
        run("key " + any(keys));
    }
    void dragSlider() {
        auto sliders = clips([](const engine::Clip& c) { return c.slider() != nullptr; });
        if (!sliders.empty()) run("drag " + any(sliders) + " " + std::to_string(number(0, 100) / 100.0));
    }

    sim::Simulator& sim_;
    std::ostringstream& out_;  // what the simulator answers
    std::mt19937 random_;
    int lines_ = 0, lastTicks_ = 0;
    int64_t underruns_ = 0;
    std::vector<std::string> violations_;
    std::map<std::string, long> taken_, seen_;
    std::ostream* trace_ = nullptr;
    bool reportedExit_ = false;
};

const std::vector<Soak::Action>& Soak::actions() {
    static const std::vector<Action> table = {
        {"wait a moment", 30, [](Soak& s) { s.tick(s.number(1, 24)); }},
        {"wait a while", 12, [](Soak& s) { s.tick(s.number(24, 24 * 40)); }},
        {"click", 30, [](Soak& s) { s.clickSomething(); }},
        {"hover", 6, [](Soak& s) { s.hoverSomething(); }},
        {"unhover", 2, [](Soak& s) { s.run("unhover"); }},
        {"type", 4, [](Soak& s) { s.typeSomething(); }},
        {"key", 4, [](Soak& s) { s.pressKey(); }},
        {"drag", 3, [](Soak& s) { s.dragSlider(); }},
        {"leave and come back", 1, [](Soak& s) { s.run("deactivate"); s.tick(s.number(1, 48)); s.run("activate"); }},
        {"permission", 1, [](Soak& s) { s.run(s.number(0, 3) ? "permission granted" : "permission denied"); }},
        {"microphone", 1, [](Soak& s) { s.run(s.number(0, 3) ? "mic silence" : "mic none"); }},
    };
    return table;
}

void Soak::checkGrammarNarration(engine::Engine& e, const std::vector<std::pair<std::string, int>>& streams) {
    for (const auto& track : grammar::kTracks) {
        const std::string path = "/" + grammar::trackPath(track.instance);
        if (std::none_of(streams.begin(), streams.end(), [&](const auto& s) { return s.first == path; })) continue;
        ++seen_["a grammar topic narrating"];
        const engine::Clip* stage = e.find(grammar::stagePath(track.topic));
        const int frame = stage ? stage->currentFrame() : 0;
        if (frame < grammar::kStageOpeningStart || frame >= grammar::topic(track.topic).resetFrame)
            violation(path + " sounds with its stage " + (stage ? "on frame " + std::to_string(frame) : "gone"));
    }
}

void Soak::check() {
    if (sim_.host().services().exitCode && !reportedExit_) {
        violation("the course left without its exit button");
        reportedExit_ = true;
    }
    engine::Engine& e = sim_.host().engine();
    const engine::Clip* panel = e.root()->child(kRecorderPanel);
    // How often each situation the invariants speak of was met, so a run shows they were tried.
    if (e.microphone().listening()) ++seen_["the microphone on"];
    if (e.mixer().generatedPlaying()) ++seen_["a recording playing"];
    if (e.soundingStreams().size() > 1) ++seen_["two tracks sounding"];
    if (panel && panel->currentFrame() == kRecorderRestFrame) {
        if (e.microphone().listening()) violation("the microphone is on while the recorder panel rests");
        if (e.mixer().generatedPlaying()) violation("a recording plays while the recorder panel rests");
    }
    const auto& streams = e.soundingStreams();
    if (lastTicks_ > 0) checkGrammarNarration(e, streams);
    if (streams.size() > kMaxStreams) {
        std::string which;
        for (const auto& [clip, frame] : streams) which += " " + clip;
        violation(std::to_string(streams.size()) + " streams sound at once:" + which);
    }
    checkDevice();
}

void Soak::checkDevice() {
    platform::headless::Host& host = sim_.host();
    if (!host.pacedByDevice()) return;
    if (host.device().underruns() > underruns_) {
        violation("the sound device ran dry " + std::to_string(host.device().underruns() - underruns_) + " times");
        underruns_ = host.device().underruns();
    }
    const size_t waiting = host.runner().waitingFrames();
    if (waiting > 0) ++seen_["frames waiting for their sound"];
    if (waiting > kMostWaitingFrames) violation(std::to_string(waiting) + " frames wait for their sound to be heard");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Plays the course headless with random valid actions and checks it as it goes."};
    std::string bundlePath = COURSE_BUILT_BUNDLE;
    double hours = 1;
    unsigned seed = 1;
    app.add_option("--course", bundlePath, "the compiled course");
    app.add_option("--hours", hours, "simulated hours to play");
    app.add_option("--seed", seed, "seed of the random actions");
    bool devicePaced = false;
    app.add_flag("--device-paced", devicePaced, "pace the course by a simulated sound device, not the clock alone");
    std::string tracePath;
    app.add_option("--trace", tracePath, "write every command run to this file, as a course-sim script");
    CLI11_PARSE(app, argc, argv);

    engine::LogicRegistry registry;
    course::registerAll(registry);
    auto loaded = bundle::load(bundlePath, registry);
    if (!loaded) {
        std::cerr << "course-soak: " << loaded.problem().message() << '\n';
        return 2;
    }
    std::ostringstream answers;
    sim::Simulator simulator(*loaded.value(), registry, answers);
    simulator.host().keepAudio(false);  // the soak never writes the sound out: keeping it would grow without end
    if (devicePaced) simulator.host().paceByDevice();
    Soak soak(simulator, answers, seed);
    std::ofstream trace;
    if (!tracePath.empty()) {
        trace.open(tracePath);
        soak.traceTo(&trace);
    }

    const long framesPerHour = 3600L * loaded.value()->frameRate;
    const long total = long(hours * double(framesPerHour));
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    long frames = 0, nextReport = framesPerHour;
    std::cout << "hour  resident MB  mixed sound kept MB  violations\n";
    while (frames < total) {
        frames += soak.step();
        soak.check();
        if (frames >= nextReport || frames >= total) {
            const double kept = double(simulator.host().audio().size() * sizeof(float)) / (1 << 20);
            std::printf("%5.2f  %11.1f  %19.1f  %zu\n", double(frames) / framesPerHour, residentMb(), kept,
                        soak.violations().size());
            std::fflush(stdout);
            nextReport += framesPerHour;
        }
    }
    std::printf("%.2f simulated hours in %.1f s: %.2f simulated hours per second\n", double(frames) / framesPerHour,
                seconds(), double(frames) / framesPerHour / seconds());
    std::cout << "actions taken:\n";
    for (const auto& [name, count] : soak.taken()) std::cout << "  " << name << ": " << count << '\n';
    std::cout << "checks that found:\n";
    for (const auto& [name, count] : soak.seen()) std::cout << "  " << name << ": " << count << '\n';
    for (const auto& v : soak.violations()) std::cout << "violation " << v << '\n';
    return soak.violations().empty() ? 0 : 1;
}
