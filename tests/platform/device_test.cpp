// Sound and microphone through SDL's disk audio driver: what the output device was given
// lands in SDL_DISKAUDIOFILE, and the capture device reads SDL_DISKAUDIOFILEIN.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "platform/sdl/app.h"
#include "render/fixture.h"

namespace {

namespace fs = std::filesystem;

// One folder per process: the disk driver's files of two test runs at once (two builds, two
// checkouts) must never be the same files.
fs::path scratch(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("platform_tests-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

std::vector<float> readFloats(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

void writeFloats(const fs::path& p, const std::vector<float>& v) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * sizeof(float)));
}

// A ramp no sample of which is zero, so its first sample and its order are easy to find.
std::vector<float> ramp(int n) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = float(i + 1) / float(n + 1) * 0.5f;
    return v;
}

struct Sdl {
    Sdl() { EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    ~Sdl() { SDL_Quit(); }
};

platform::AppOptions hiddenWindow() {
    platform::AppOptions o;
    o.windowed = true;
    o.hidden = true;
    o.width = 320;
    o.height = 180;
    // Generous, so that a slow (sanitised) build never lets the device run dry.
    o.leadFrames = 8192;
    return o;
}

// The root clip leaves with `code` when it reaches `frame`.
struct LeaveAt {
    static inline int frame = 0, code = 0;
};
class RootLeaves : public engine::Logic<RootLeaves> {
public:
    explicit RootLeaves(engine::Clip& c) : Logic(c) { action(LeaveAt::frame, &RootLeaves::leave); }
    void leave() { engine().services().leave(LeaveAt::code); }
};

TEST(Sound, NarrationReachesTheDeviceAtTheFrameItLiesOn) {
    const fs::path out = scratch("narration.raw");
    fs::remove(out);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    Sdl sdl;

    // A short click on frame 2 marks where the engine's sound begins in the file (SDL's
    // device may write silence of its own before the first queued block); the narration on
    // frame 10 must follow it by exactly the sound of ticks 0 to 7. (Frame 1 stands before any
    // tick, so the first tick's block is frame 2's.)
    const std::vector<float> click(100, 0.25f);
    const std::vector<float> voice = ramp(6000);
    // The course leaves late enough for the device to have played the narration even with a
    // second of sound still queued.
    LeaveAt::frame = 60;
    LeaveAt::code = 0;
    fixture::Builder b(70);
    b.lib.sounds["click"] = {"click", "click.wav", std::make_shared<engine::PcmSource>(click, 1)};
    b.lib.sounds["voice"] = {"voice", "voice.wav", std::make_shared<engine::PcmSource>(voice, 1)};
    b.root().sounds.push_back({"click", 2});
    b.root().sounds.push_back({"voice", 10});
    auto lib = b.finish();
    engine::LogicRegistry registry;
    registry.add<RootLeaves>("root");
    {
        // The device plays the queue in real time and fills a queue that ran dry with silence
        // of its own, which would move the narration in the file: a lead of a second keeps the
        // device far behind the runner even on a loaded machine.
        platform::AppOptions options = hiddenWindow();
        options.leadFrames = engine::kSampleRate;
        platform::SdlApp app(*lib, registry, options);
        auto opened = app.open();
        ASSERT_TRUE(opened) << opened.problem().message();
        EXPECT_EQ(app.run(), 0);
    }  // closing the device finishes the file

    std::vector<float> heard = readFloats(out);
    size_t first = 0;
    while (first < heard.size() && heard[first] == 0) ++first;
    ASSERT_EQ(first % 2, 0u);
    const size_t begin = first / 2;
    for (size_t i = 0; i < click.size(); ++i) ASSERT_EQ(heard[(begin + i) * 2], click[i]) << "click, frame " << i;
    const size_t start = begin + 8 * 44100 / 24;
    ASSERT_GE(heard.size(), (start + voice.size()) * 2);
    for (size_t i = begin + click.size(); i < start; ++i)
        ASSERT_EQ(heard[i * 2], 0.0f) << "sound before the narration's frame, at output frame " << i - begin;
    for (size_t i = 0; i < voice.size(); ++i) {
        ASSERT_EQ(heard[(start + i) * 2], voice[i]) << "left, frame " << i;
        ASSERT_EQ(heard[(start + i) * 2 + 1], voice[i]) << "right, frame " << i;
    }
}

// Collects what the microphone delivers, and on which thread; with `enough` set, the course
// leaves as soon as that many samples have arrived.
struct Heard {
    static inline std::vector<float> samples;
    static inline size_t enough = 0;
    static inline bool offThread = false;
    static inline std::thread::id engineThread;
};
class Listener : public engine::Logic<Listener> {
public:
    explicit Listener(engine::Clip& c) : Logic(c) {
        action(1, &Listener::listen);
        action(LeaveAt::frame, &Listener::leave);
    }
    void listen() {
        engine().microphone().sampleDataHandlers().add(this, "mic", [this](const float* s, int n) {
            if (std::this_thread::get_id() != Heard::engineThread) Heard::offThread = true;
            Heard::samples.insert(Heard::samples.end(), s, s + n);
            if (Heard::enough && Heard::samples.size() >= Heard::enough) leave();
        });
    }
    void leave() { engine().services().leave(0); }
};

TEST(Microphone, CapturedSamplesReachTheHandlerInOrderOnTheEngineThread) {
    const fs::path in = scratch("microphone.raw");
    const std::vector<float> said = ramp(8000);
    writeFloats(in, said);
    setenv("SDL_DISKAUDIOFILEIN", in.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", scratch("discard.raw").c_str(), 1);
    Sdl sdl;
    Heard::samples.clear();
    Heard::enough = said.size();
    Heard::offThread = false;
    Heard::engineThread = std::this_thread::get_id();
    // The capture device reads the file at its own pace on its own thread, so the course
    // leaves when all of it has arrived; the last frame only ends a capture that never comes.
    LeaveAt::frame = 24 * 120;
    fixture::Builder b(LeaveAt::frame + 1);
    auto lib = b.finish();
    engine::LogicRegistry registry;
    registry.add<Listener>("root");
    platform::SdlApp app(*lib, registry, hiddenWindow());
    auto opened = app.open();
    ASSERT_TRUE(opened) << opened.problem().message();
    app.run();
    Heard::enough = 0;
    ASSERT_GE(Heard::samples.size(), said.size());
    EXPECT_FALSE(Heard::offThread);
    for (size_t i = 0; i < said.size(); ++i) ASSERT_EQ(Heard::samples[i], said[i]) << "sample " << i;
}

TEST(Microphone, NoCaptureDeviceMeansEmptyRecordingsAndTheCourseGoesOn) {
    setenv("SDL_DISKAUDIOFILEIN", scratch("no/such/folder/microphone.raw").c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", scratch("discard.raw").c_str(), 1);
    Sdl sdl;
    Heard::samples.clear();
    Heard::engineThread = std::this_thread::get_id();
    LeaveAt::frame = 20;  // well past the ticks queued before the device starts
    fixture::Builder b(30);
    auto lib = b.finish();
    engine::LogicRegistry registry;
    registry.add<Listener>("root");
    platform::SdlApp app(*lib, registry, hiddenWindow());
    std::string said;
    app.setNotices([&said](const std::string& text) { said += text + "\n"; });
    auto opened = app.open();
    ASSERT_TRUE(opened) << opened.problem().message();
    EXPECT_EQ(app.run(), 0);
    EXPECT_NE(said.find("no microphone"), std::string::npos) << said;
    // The screen says so too, through the fields that show the microphone's problem.
    EXPECT_EQ(app.engine().microphone().problem(), platform::kNoMicrophone);
    EXPECT_TRUE(Heard::samples.empty());
    EXPECT_EQ(app.engine().ticks(), 19);
}

TEST(Sound, NoSoundDeviceRunsSilentOnTheClockAndLeavesWithItsCode) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Sdl sdl;
    LeaveAt::frame = 5;
    LeaveAt::code = 7;
    fixture::Builder b(10);
    auto lib = b.finish();
    engine::LogicRegistry registry;
    registry.add<RootLeaves>("root");
    platform::SdlApp app(*lib, registry, hiddenWindow());
    const platform::SdlClock clock;
    const int64_t begin = clock.now();
    auto opened = app.open();
    ASSERT_TRUE(opened) << opened.problem().message();
    EXPECT_EQ(app.run(), 7);
    EXPECT_EQ(app.engine().ticks(), 4);
    // Four ticks at 24 per second: the clock, not a free-running loop, paced them. The clock
    // starts inside open(), so the first tick may fall due while open() draws the first frame:
    // at least three tick periods pass, however fast or slow the machine.
    EXPECT_GE(clock.now() - begin, 3 * engine::kSampleRate / 24);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    LeaveAt::code = 0;
}

}  // namespace
