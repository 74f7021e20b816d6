// The runner on the headless backend's simulated clock: pacing by the clock, pacing by the
// backend's simulated sound device, which takes blocks at its own rate, and the frame on screen
// following the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/fixture.h"
#include "platform/headless/headless.h"
#include "platform/runner.h"

namespace {

constexpr int64_t kSecond = engine::kSampleRate;

// A root of 240 frames, looping, with a box that moves a step each frame: every tick changes
// what is on screen. Sounding, the root also plays a ramp from frame 1: every tick has sound.
struct Course {
    fixture::Fixture f;
    explicit Course(bool sounding = false) {
        f.symbol("root", 240);
        f.symbol("box");
        f.rect("box", {0, 0, 10, 10});
        f.child("root", "b", "box").keys = {{1, engine::Pose{0, 0}}, {240, engine::Pose{239, 0}}};
        if (sounding) f.sound("root", "ramp", fixture::rampSound(int(20 * kSecond), 1));
        f.lib.rootSymbol = "root";
        EXPECT_TRUE(f.lib.link());
    }
};

// The tick whose sound holds output frame `frame`, counted as the engine counts ticks (the
// frame made by tick k is shown as tick k + 1).
int64_t tickHeardAt(int64_t frame) {
    auto start = [](int64_t tick) { return tick * kSecond / 24; };
    int64_t tick = frame * 24 / kSecond;
    while (start(tick + 1) <= frame) ++tick;
    while (tick > 0 && start(tick) > frame) --tick;
    return tick + 1;
}

// The course's runner paced by the simulated clock alone, started.
struct OnTheClock {
    Course c;
    platform::Services services;
    platform::SimulatedClock clock;
    platform::Runner runner{c.f.lib, c.f.registry, services};
    OnTheClock() {
        runner.setClock(clock);
        runner.start();
    }
};

TEST(Runner, WithoutSoundTicksFollowTheClockAndAStallCatchesUpOnlyAFew) {
    OnTheClock on;
    platform::SimulatedClock& clock = on.clock;
    platform::Runner& runner = on.runner;
    // Steps at an uneven display rate over ten seconds: one tick per 1/24 s, no more, no less.
    for (int i = 0; i < 600; ++i) {
        clock.advance(i % 3 == 0 ? 600 : 800);
        runner.step();
    }
    EXPECT_EQ(runner.engine().ticks(), tickHeardAt(clock.now()) - 1);
    EXPECT_EQ(runner.shownTick(), runner.engine().ticks());

    // A two-second stall: a few ticks at once, then the clock is followed afresh.
    const int64_t before = runner.engine().ticks();
    clock.advance(2 * kSecond);
    runner.step();
    EXPECT_EQ(runner.engine().ticks(), before + platform::RunnerOptions{}.maxTicksPerStep);
    runner.step();
    EXPECT_EQ(runner.engine().ticks(), before + platform::RunnerOptions{}.maxTicksPerStep);
    EXPECT_GT(runner.untilDue(), 0);
    clock.advance(runner.untilDue());
    runner.step();
    EXPECT_EQ(runner.engine().ticks(), before + platform::RunnerOptions{}.maxTicksPerStep + 1);
}

// While the hold answers true the timeline stands (input still reaches the engine); after it,
// ticks follow the clock from then on without catching up the wait. With a sound device, no
// tick queues sound while held.
TEST(Runner, AHoldStopsTheTimelineAndTheWaitIsNotCaughtUp) {
    OnTheClock on;
    bool hold = false;
    on.runner.setHold([&] { return hold; });
    for (int i = 0; i < 24; ++i) {
        on.clock.advance(kSecond / 24);
        on.runner.step();
    }
    const int64_t before = on.runner.engine().ticks();
    EXPECT_GT(before, 20);
    hold = true;
    on.clock.advance(3 * kSecond);
    on.runner.step();
    EXPECT_EQ(on.runner.engine().ticks(), before);
    hold = false;
    on.runner.step();
    EXPECT_EQ(on.runner.engine().ticks(), before);
    on.clock.advance(kSecond / 24 + 1);
    on.runner.step();
    EXPECT_EQ(on.runner.engine().ticks(), before + 1);

    Course c;
    platform::Services services;
    platform::SimulatedClock clock;
    platform::headless::Device device(clock);
    platform::Runner paced(c.f.lib, c.f.registry, services);
    paced.setClock(clock);
    paced.start();
    paced.setSoundSink(&device);
    paced.setHold([&] { return hold; });
    device.start();
    hold = true;
    for (int i = 0; i < 10; ++i) {
        clock.advance(kSecond / 24);
        paced.step();
    }
    EXPECT_EQ(paced.engine().ticks(), 0);
    EXPECT_EQ(device.bufferedFrames(), 0);
    hold = false;
    paced.step();
    EXPECT_GT(paced.engine().ticks(), 0);
}

// A sound whose data is still on its way (a browser fetching the course as it runs) until it
// arrives.
class LateSound : public engine::SoundSource {
public:
    explicit LateSound(std::shared_ptr<engine::SoundSource> data) : data_(std::move(data)) {}
    int64_t frames() const override { return data_->frames(); }
    int channels() const override { return data_->channels(); }
    bool read(int64_t position, int count, float* out) override {
        if (arrived) return data_->read(position, count, out);
        std::fill(out, out + size_t(count) * 2, 0.0f);
        return false;
    }
    bool ready() const override { return arrived; }
    bool arrived = false;

private:
    std::shared_ptr<engine::SoundSource> data_;
};

// A sound laid on frame 5 that arrives a second late, beside one on frame 1 that is there all
// along: the timeline stands on frame 5 until it comes, and the device then hears it whole
// from its first sample at frame 5's place, mixed with the other. So with the browser's hold
// (a sound of the last tick still on its way) and with none: the runner itself keeps the tick's
// sound back.
TEST(Runner, ASoundThatArrivesLateStartsWholeAtItsFrame) {
    for (bool browserHold : {true, false}) {
        SCOPED_TRACE(browserHold);
        Course c;
        auto late = std::make_shared<LateSound>(fixture::rampSound(kSecond));
        c.f.sound("root", "late", late, 5);
        c.f.sound("root", "early", fixture::rampSound(10 * kSecond, 0.5f), 1);
        ASSERT_TRUE(c.f.lib.link());
        platform::Services services;
        platform::SimulatedClock clock;
        platform::headless::Device device(clock);
        std::vector<float> samples;  // every sample the device was given
        device.setTap([&](const std::vector<float>& stereo) { samples.insert(samples.end(), stereo.begin(), stereo.end()); });
        platform::Runner runner(c.f.lib, c.f.registry, services);
        runner.setClock(clock);
        runner.start();
        runner.setSoundSink(&device);
        if (browserHold) runner.setHold([&] { return !runner.engine().unreadyStreams().empty(); });
        device.start();
        const auto run = [&](int64_t frames) {
            for (int64_t t = 0; t < frames; t += 512) {
                clock.advance(512);
                runner.step();
            }
        };
        run(kSecond);
        EXPECT_EQ(runner.engine().root()->currentFrame(), 5);
        // Frame 5's tick sounds after those of frames 2 to 4 (frame 1 is the one shown at the
        // start): there the late sound's first sample belongs, and there the sound stops.
        const size_t lateAt = size_t(fixture::framePosition(4));
        EXPECT_EQ(samples.size(), 2 * lateAt);
        late->arrived = true;
        run(kSecond / 2);
        ASSERT_GT(samples.size(), 2 * (lateAt + 4096));
        for (size_t i = 0; i < 4096; ++i) {
            const float early = 0.5f + float(fixture::framePosition(2) + int64_t(lateAt + i));
            const float expected = float(i) + early;
            ASSERT_EQ(samples[2 * (lateAt + i)], expected) << "frame " << i << " of the late sound";
            ASSERT_EQ(samples[2 * (lateAt + i) + 1], expected) << "frame " << i << " of the late sound";
        }
        EXPECT_GT(runner.engine().root()->currentFrame(), 10);
    }
}

// Without a sound device the frame on screen is the one the engine draws after the last step,
// whenever it is asked for; its revision moves only when what is drawn changes.
TEST(Runner, WithoutSoundTheFrameShownIsTheEnginesWhenAskedFor) {
    OnTheClock on;
    platform::SimulatedClock& clock = on.clock;
    platform::Runner& runner = on.runner;
    EXPECT_EQ(runner.shown(), runner.engine().displayList());
    uint64_t revision = runner.shownRevision();
    for (int i = 0; i < 30; ++i) {  // asked for every few steps: the box moved meanwhile
        clock.advance(kSecond / 24);
        runner.step();
        if (i % 3) continue;
        EXPECT_GT(runner.shownRevision(), revision);
        revision = runner.shownRevision();
        EXPECT_EQ(runner.shown(), runner.engine().displayList());
        EXPECT_EQ(runner.shownTick(), runner.engine().ticks());
    }
    // A change that may have moved what is drawn but did not leaves the revision as it was.
    runner.engine().root()->stop();
    clock.advance(kSecond / 24);
    runner.step();
    revision = runner.shownRevision();
    runner.engine().markVisualChange();
    clock.advance(kSecond / 24);
    runner.step();
    EXPECT_EQ(runner.shownRevision(), revision);
    EXPECT_EQ(runner.shown(), runner.engine().displayList());
}

// Over a long run at an uneven display rate, for devices that obtained a small, the asked
// for and a large block: the lead of 2048 frames covers two small blocks, but a block of 4096
// frames needs two of its own queued, or the device runs dry between its takes.
TEST(Runner, WithASoundDeviceTheFrameOnScreenIsTheOneBeingHeardOverALongRun) {
    for (int64_t block : {256, 1024, 4096}) {
        SCOPED_TRACE(block);
        Course c;
        platform::Services services;
        platform::SimulatedClock clock;
        platform::headless::Device device(clock, int(block));
        platform::Runner runner(c.f.lib, c.f.registry, services, {.leadFrames = 2048});
        runner.setClock(clock);
        runner.start();
        runner.setSoundSink(&device);
        runner.step();  // the first blocks go in before the device starts
        device.start();

        // Twenty minutes of display refreshes at an uneven rate, as a busy machine gives them.
        int64_t worst = 0, steps = 0;
        std::srand(7);
        while (clock.now() < 20 * 60 * kSecond) {
            clock.advance(500 + std::rand() % 500);
            runner.step();
            ++steps;
            const int64_t heard = tickHeardAt(device.heardFrames());
            worst = std::max(worst, std::abs(runner.shownTick() - heard));
            ASSERT_LE(worst, 1) << "after " << clock.now() / kSecond << " s";
        }
        EXPECT_EQ(device.underruns(), 0);
        // Paced by the device: the ticks made are those heard, plus no more than the lead's
        // worth (two blocks, where they are longer than the lead asked for).
        const int64_t lead = std::max<int64_t>(2048, 2 * block);
        const int64_t made = runner.engine().ticks(), heardTicks = tickHeardAt(device.heardFrames());
        EXPECT_GE(made, heardTicks);
        EXPECT_LE(made, heardTicks + (lead + block) * 24 / kSecond + 2);
        EXPECT_LE(std::abs(heardTicks - clock.now() * 24 / kSecond), block * 24 / kSecond + 2);
        // The frame on screen moved with the sound: it was not merely the same frame all along.
        EXPECT_GT(runner.shownRevision(), uint64_t(steps) / 4);
    }
}

// A device that takes nothing yet, on a clock that each tick moves on by its cost: the time a
// slow tick (a sound opening) takes on the backend's thread.
class SlowTicks : public platform::SoundSink {
public:
    SlowTicks(platform::SimulatedClock& clock, int64_t cost) : clock_(&clock), cost_(cost) {}
    void queue(const std::vector<float>& stereo) override {
        queued_ += int64_t(stereo.size() / 2);
        clock_->advance(cost_);
    }
    int64_t bufferedFrames() const override { return queued_; }
    int64_t heardFrames() const override { return 0; }
    void start() override {}

private:
    platform::SimulatedClock* clock_;
    int64_t cost_, queued_ = 0;
};

// Ticks that take long end their step once half the lead is queued; the next step makes the
// rest. Quick ones make the whole lead at once, and so does a runner given no budget.
TEST(Runner, SlowTicksSpreadTheLeadOverStepsOnceHalfOfItIsQueued) {
    struct Case {
        int64_t cost, budget;
        std::vector<int64_t> ticksAfterEachStep;  // 1837 or 1838 frames a tick; lead 8192: 5 ticks
    };
    for (const Case& k : {Case{600, 1000, {3, 5, 5}}, Case{3000, 1000, {3, 4, 5}}, Case{100, 1000, {5, 5}},
                          Case{3000, 0, {5, 5}}}) {
        SCOPED_TRACE(testing::Message() << "cost " << k.cost << ", budget " << k.budget);
        Course c;
        platform::Services services;
        platform::SimulatedClock clock;
        SlowTicks device(clock, k.cost);
        platform::Runner runner(c.f.lib, c.f.registry, services, {.leadFrames = 8192, .stepBudgetFrames = k.budget});
        runner.setClock(clock);
        runner.start();
        runner.setSoundSink(&device);
        for (int64_t expected : k.ticksAfterEachStep) {
            runner.step();
            EXPECT_EQ(runner.engine().ticks(), expected);
        }
    }
}

// Keeps what is queued; the device takes it as fast as it comes.
class Recording : public platform::SoundSink {
public:
    void queue(const std::vector<float>& stereo) override { heard.insert(heard.end(), stereo.begin(), stereo.end()); }
    int64_t bufferedFrames() const override { return 0; }
    int64_t heardFrames() const override { return int64_t(heard.size() / 2); }
    void start() override {}
    std::vector<float> heard;
};

// Sound is mixed only for a sink or for a caller that asked for it; unmixed, the same streams
// sound through the same ticks.
TEST(Runner, MixesSoundOnlyWhenASinkOrACallerTakesIt) {
    enum class Taker { Nobody, Caller, Sink };
    for (Taker taker : {Taker::Nobody, Taker::Caller, Taker::Sink}) {
        SCOPED_TRACE(int(taker));
        fixture::Fixture f;
        f.symbol("root", 48);
        f.sound("root", "ramp", fixture::rampSound(int(kSecond), 1));
        f.lib.rootSymbol = "root";
        ASSERT_TRUE(f.lib.link());
        platform::Services services;
        platform::SimulatedClock clock;
        Recording device;
        platform::Runner runner(f.lib, f.registry, services);
        runner.setClock(clock);
        runner.start();
        if (taker == Taker::Caller) runner.setMixWanted(true);
        if (taker == Taker::Sink) runner.setSoundSink(&device);
        float loudest = 0;
        bool alwaysSounding = true;
        while (runner.engine().ticks() < 12) {
            clock.advance(kSecond / 24);
            runner.step();
            alwaysSounding &= !runner.engine().soundingStreams().empty();
            for (float v : runner.engine().tickAudio()) loudest = std::max(loudest, v);
        }
        EXPECT_TRUE(alwaysSounding);
        EXPECT_EQ(runner.engine().root()->currentFrame(), runner.engine().ticks() + 1);
        EXPECT_EQ(loudest > 0, taker != Taker::Nobody);
        EXPECT_EQ(device.heard.empty(), taker != Taker::Sink);
        if (taker == Taker::Sink) {
            EXPECT_GT(*std::max_element(device.heard.begin(), device.heard.end()), 0.0f);
        }
    }
}

}  // namespace

// The root sends its box to a label the box does not carry on frames 2 and 3.
class GoesToAMissingLabel : public engine::Logic<GoesToAMissingLabel> {
public:
    explicit GoesToAMissingLabel(engine::Clip& c) : Logic(c) {
        action(2, &GoesToAMissingLabel::go);
        action(3, &GoesToAMissingLabel::go);
    }
    void go() { child("b").gotoAndStop("nowhere"); }
};

TEST(Runner, AGoToAMissingLabelIsNoticedOnceNamingClipSymbolAndLabel) {
    Course c;
    c.f.registry.add<GoesToAMissingLabel>("root");
    platform::Services services;
    platform::SimulatedClock clock;
    platform::Runner runner(c.f.lib, c.f.registry, services);
    std::vector<std::string> notices;
    runner.setNotices([&notices](const std::string& text) { notices.push_back(text); });
    runner.setClock(clock);
    runner.start();
    while (runner.engine().ticks() < 4) {
        clock.advance(kSecond / 24);
        runner.step();
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "symbol 'box': field 'labels': clip /b has no label 'nowhere' to go to");
}

namespace {

// A line of fifty words, each 200 ms with 50 ms between them, laid on frame 2 of a track that
// plays from the start, and the line's text reading along with it.
struct ReadingCourse {
    fixture::Fixture f;
    std::string line;
    engine::WordTimings timings;
    ReadingCourse() {
        f.symbol("root");
        f.symbol("Track", 400);
        f.child("root", "t", "Track");
        engine::TimedSentence s;
        for (int w = 0; w < 50; ++w) {
            const std::string word = "w" + std::to_string(w);
            if (!line.empty()) line += " ";
            s.words.push_back({uint32_t(line.size()), uint32_t(line.size() + word.size()), 250 * w, 250 * w + 200});
            line += word;
        }
        s.text = line;
        s.end = s.words.back().end;
        timings.sentences = {s};
        f.sound("Track", "s", fixture::rampSound(14 * kSecond), 2);
        f.lib.sounds["s"].words = std::make_shared<engine::WordTimings>(timings);
        engine::Placement p;
        p.kind = engine::Placement::Kind::Text;
        p.text.text = line;
        p.text.readAlong.mode = engine::ReadAlong::Mode::Words;
        p.text.readAlong.sounds = {"s"};
        p.depth = f.nextDepth++;
        p.keys = {{1, {}}};
        f.lib.symbols.at("root").placements.push_back(p);
        f.lib.rootSymbol = "root";
        EXPECT_TRUE(f.lib.link());
    }
    std::string lit(const engine::DisplayList& list) const {
        for (const auto& i : list.items)
            if (i.kind == engine::DrawItem::Kind::Text) return line.substr(size_t(i.litFrom), size_t(i.litTo - i.litFrom));
        return "?";
    }
};

}  // namespace

// The lit word follows the sound the device plays, not the ticks made ahead of it: at every
// display refresh it is the word heard, give or take the one frame the picture may lag.
TEST(Runner, TheLitWordIsTheOneBeingHeard) {
    ReadingCourse c;
    platform::Services services;
    platform::SimulatedClock clock;
    platform::headless::Device device(clock, 1024);
    platform::Runner runner(c.f.lib, c.f.registry, services, {.leadFrames = 2048});
    runner.setClock(clock);
    runner.start();
    runner.setSoundSink(&device);
    runner.step();
    device.start();
    const int frameMs = 1000 / 24 + 1;
    int exact = 0, checked = 0;
    std::srand(11);
    while (clock.now() < 12 * kSecond) {
        clock.advance(500 + std::rand() % 500);
        runner.step();
        // Output frame h is sound frame h: the track's frame 2 sounds from the first tick.
        const int ms = int(device.heardFrames() * 1000 / kSecond);
        const std::string lit = c.lit(runner.shown());
        std::string heard;
        for (const auto& w : c.timings.sentences[0].words) {
            if (ms >= w.start && ms < w.end) heard = c.line.substr(w.from, w.to - w.from);
            if (lit == c.line.substr(w.from, w.to - w.from))
                EXPECT_TRUE(w.start < ms + frameMs && w.end > ms - frameMs) << lit << " lit at " << ms << " ms";
        }
        if (!heard.empty()) {
            ++checked;
            exact += lit == heard;
        }
    }
    // Off by a frame only near a word's ends: 2 frames in each 200 ms word at most.
    EXPECT_GT(checked, 400);
    EXPECT_GE(exact, checked * 7 / 10) << exact << " of " << checked;
}

// The headless host paced by its sound device runs a tick at a time as the device takes
// blocks, after a first step that fills the lead: over a minute of it the device never runs dry,
// the frame on screen is the one being heard, and the sound kept is the clock-paced run's,
// sample for sample.
TEST(HeadlessHost, PacedByItsDeviceKeepsTheLeadAndTheSoundOfEveryTick) {
    Course byClock(true), byDevice(true);
    platform::headless::Host clockHost(byClock.f.lib, byClock.f.registry);
    platform::headless::Host deviceHost(byDevice.f.lib, byDevice.f.registry);
    for (platform::headless::Host* host : {&clockHost, &deviceHost}) host->keepAudio(true);
    deviceHost.paceByDevice();
    for (platform::headless::Host* host : {&clockHost, &deviceHost}) host->start();

    deviceHost.tick();
    const int64_t filled = deviceHost.engine().ticks();
    EXPECT_EQ(filled, 2) << "two ticks' sound make the lead of two blocks";
    for (int i = 0; i < 24 * 60; ++i) {
        deviceHost.tick();
        ASSERT_EQ(deviceHost.engine().ticks(), filled + i + 1);
        const int64_t heard = tickHeardAt(deviceHost.device().heardFrames());
        ASSERT_LE(std::abs(deviceHost.runner().shownTick() - heard), 1) << "at tick " << i;
    }
    EXPECT_EQ(deviceHost.device().underruns(), 0);
    clockHost.tick(int(deviceHost.engine().ticks()));
    ASSERT_EQ(clockHost.audio().size(), deviceHost.audio().size());
    EXPECT_GT(*std::max_element(deviceHost.audio().begin(), deviceHost.audio().end()), 0.0f) << "the ramp sounds";
    EXPECT_TRUE(std::equal(clockHost.audio().begin(), clockHost.audio().end(), deviceHost.audio().begin()));
}
