// Sound: streams that follow the playhead, the global volume, generated sound and the
// microphone. The ramp sounds have sample n = n, so each output sample tells its position.
#include <gtest/gtest.h>

#include "fixture.h"

using engine::Clip;
using fixture::Fixture;
using fixture::framePosition;

namespace {

// The left (or right) channel of the last tick's output.
std::vector<float> channel(const engine::Engine& e, int side = 0) {
    const auto& a = e.tickAudio();
    std::vector<float> out;
    for (size_t i = size_t(side); i < a.size(); i += 2) out.push_back(a[i]);
    return out;
}

// Whether `samples` run on from `first` one by one.
::testing::AssertionResult runsFrom(const std::vector<float>& samples, double first) {
    for (size_t i = 0; i < samples.size(); ++i)
        if (double(samples[i]) != first + double(i))
            return ::testing::AssertionFailure() << "sample " << i << " is " << samples[i] << ", expected "
                                                 << first + double(i);
    return ::testing::AssertionSuccess();
}

bool silent(const std::vector<float>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](float v) { return v == 0; });
}

// A narration-like track: 96 frames with a four-second ramp laid on frame 1.
struct Track : Fixture {
    Track() {
        symbol("root");
        symbol("Track", 96);
        child("root", "track", "Track");
        sound("Track", "ramp", fixture::rampSound(4 * engine::kSampleRate));
        start();
    }
    Clip& track() { return *at("track"); }
    double here() const { return double(framePosition(at("track")->currentFrame())); }
};

TEST(Stream, PlaysOnSeamlesslyFromFrameToFrame) {
    Track f;
    f.ticks(1);
    double next = f.here();
    ASSERT_GT(next, 0);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        auto left = channel(*f.engine);
        ASSERT_EQ(left.size(), size_t(f.engine->framesInTick(f.engine->ticks() - 1)));
        EXPECT_TRUE(runsFrom(left, next));
        EXPECT_TRUE(runsFrom(channel(*f.engine, 1), next));
        next += double(left.size());
        f.ticks(1);
    }
}

// Stopped it falls silent; played again it resumes from the frame it stands on; a go-to
// moves the sound to the new frame's position, forward or back.
TEST(Stream, FollowsThePlayheadThroughStopGotoAndResume) {
    enum Heard { Silence, FrameStoodOn, RunsOn };
    struct Step {
        const char* name;
        std::function<void(Clip&)> change;
        Heard heard;
    };
    const Step steps[] = {
        {"stop", [](Clip& t) { t.stop(); }, Silence},
        {"stays stopped", [](Clip&) {}, Silence},
        {"play", [](Clip& t) { t.play(); }, FrameStoodOn},
        {"plays on", [](Clip&) {}, RunsOn},
        {"goto forward", [](Clip& t) { t.gotoAndPlay(40); }, FrameStoodOn},
        {"goto back", [](Clip& t) { t.gotoAndPlay(3); }, FrameStoodOn},
        {"goto and stop", [](Clip& t) { t.gotoAndStop(50); }, Silence},
        {"goto the frame stood on and play", [](Clip& t) { t.gotoAndPlay(50); }, FrameStoodOn},
        {"hidden", [](Clip& t) { t.setVisible(false); }, RunsOn},
    };
    Track f;
    f.ticks(5);
    double next = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change(f.track());
        f.ticks(1);
        auto left = channel(*f.engine);
        switch (s.heard) {
            case Silence: EXPECT_TRUE(silent(left)); break;
            case FrameStoodOn: EXPECT_TRUE(runsFrom(left, f.here())); break;
            case RunsOn: EXPECT_TRUE(runsFrom(left, next)); break;
        }
        next = double(left[0]) + double(left.size());
    }
}

TEST(Stream, GotoFromAnotherClipsActionMovesTheSoundInTheSameTick) {
    // The cue clip's frame 2 sends the stopped track to frame 60 and plays it.
    Fixture g;
    g.symbol("root");
    g.symbol("Cue", 3);
    g.symbol("Track", 96);
    g.child("root", "cue", "Cue");
    g.child("root", "track", "Track");
    g.sound("Track", "ramp", fixture::rampSound(4 * engine::kSampleRate));
    g.action("Track", 1, [](Clip& t) { t.stop(); });
    g.action("Cue", 1, [](Clip& c) { c.stop(); });
    g.action("Cue", 2, [&](Clip&) { g.at("track")->gotoAndPlay(60); });
    g.start();
    g.ticks(2);
    EXPECT_TRUE(silent(channel(*g.engine)));
    g.at("cue")->play();
    g.ticks(1);
    EXPECT_EQ(g.at("track")->currentFrame(), 60);
    EXPECT_TRUE(runsFrom(channel(*g.engine), double(framePosition(60))));
}

// Three stereo streams at once, each on its own side or both, each at its own position.
TEST(Stream, SeveralStreamsSoundTogether) {
    Fixture f;
    f.symbol("root");
    f.symbol("L", 48);
    f.symbol("R", 48);
    f.symbol("Both", 48);
    f.child("root", "l", "L");
    f.child("root", "r", "R");
    f.child("root", "both", "Both");
    auto stereo = [](bool left, bool right) {
        std::vector<float> s;
        for (int i = 0; i < 2 * engine::kSampleRate; ++i) {
            s.push_back(left ? float(i) : 0);
            s.push_back(right ? float(i) : 0);
        }
        return std::make_shared<engine::PcmSource>(std::move(s), 2);
    };
    f.sound("L", "l", stereo(true, false));
    f.sound("R", "r", stereo(false, true));
    f.sound("Both", "both", stereo(true, true));
    f.start();
    f.at("r")->gotoAndPlay(30);
    f.at("both")->stop();
    f.ticks(1);
    auto right = channel(*f.engine, 1);
    EXPECT_TRUE(runsFrom(channel(*f.engine, 0), double(framePosition(f.at("l")->currentFrame()))));
    EXPECT_TRUE(runsFrom(right, double(framePosition(f.at("r")->currentFrame()))));
    EXPECT_EQ(f.engine->soundingStreams().size(), 2u);
    const double rNext = double(right[0]) + double(right.size());

    f.at("both")->play();
    f.at("l")->stop();
    f.ticks(1);
    auto left = channel(*f.engine, 0);
    right = channel(*f.engine, 1);
    EXPECT_TRUE(runsFrom(left, double(framePosition(f.at("both")->currentFrame()))));
    // The right side adds "r", which runs on from where it was.
    std::vector<float> rOnly;
    for (size_t i = 0; i < right.size(); ++i) rOnly.push_back(right[i] - left[i]);
    EXPECT_TRUE(runsFrom(rOnly, rNext));
}

TEST(Stream, GlobalVolumeScalesAllOutput) {
    for (double volume : {1.0, 0.5, 0.0}) {
        SCOPED_TRACE(volume);
        Track f;
        f.engine->setSoundTransform({volume, 0});
        f.track().gotoAndPlay(10);
        f.ticks(1);
        auto left = channel(*f.engine);
        double first = f.here();
        for (size_t i = 0; i < left.size(); ++i) ASSERT_EQ(double(left[i]), volume * (first + double(i)));
    }
}

// A generated sound that answers with `total` frames, value n at frame n, in blocks as large
// as asked for.
struct Generator {
    int total;
    std::vector<int> asked;  // maxFrames of every request
    std::vector<float> heard;
    int notices = 0;
    std::shared_ptr<engine::GeneratedSound> sound;
    std::shared_ptr<engine::SoundChannel> channel;

    Generator(engine::Engine& e, int frames) : total(frames) {
        sound = e.createGeneratedSound();
        sound->sampleDataHandlers().add(this, "data", [this](engine::SampleRequest& r) {
            asked.push_back(r.maxFrames);
            int n = std::max(0, std::min<int>(r.maxFrames, total - int(r.position)));
            for (int i = 0; i < n; ++i) r.data.insert(r.data.end(), 2, float(r.position + i));
        });
        channel = sound->play();
        channel->completeHandlers().add(this, "done", [this] { ++notices; });
    }
    void listen(const engine::Engine& e) {
        const auto& a = e.tickAudio();
        for (size_t i = 0; i < a.size(); i += 2) heard.push_back(a[i]);
    }
};

class GeneratedTest : public ::testing::TestWithParam<int> {};

// Blocks of at most 8192 frames are asked for; an answer shorter than 2048 frames ends the
// sound, which plays out and then brings exactly one completion notice.
TEST_P(GeneratedTest, PlaysItsAnswersThenNotifiesOnce) {
    const int total = GetParam();
    Fixture f;
    f.symbol("root");
    f.start();
    Generator g(*f.engine, total);
    size_t requestsAtEnd = 0;
    for (int i = 0; i < 20; ++i) {
        f.ticks(1);
        g.listen(*f.engine);
        bool playedOut = g.heard.size() >= size_t(total);
        EXPECT_EQ(g.notices, playedOut ? 1 : 0) << "tick " << i + 1;
        EXPECT_EQ(g.channel->playing(), !playedOut);
        if (playedOut && !requestsAtEnd) requestsAtEnd = g.asked.size();
    }
    for (int max : g.asked) EXPECT_LE(max, engine::GeneratedSound::kMaxBlock);
    EXPECT_EQ(g.asked.size(), requestsAtEnd) << "requests after the sound ended";
    for (size_t i = 0; i < g.heard.size(); ++i)
        ASSERT_EQ(g.heard[i], i < size_t(total) ? float(i) : 0.0f) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Lengths, GeneratedTest, ::testing::Values(0, 1000, 8192, 8192 + 1808, 8192 + 3000, 3 * 8192));

TEST(Generated, StoppedChannelEndsAtOnceWithoutNotice) {
    Fixture f;
    f.symbol("root");
    f.start();
    Generator g(*f.engine, 10 * 8192);
    f.ticks(2);
    g.channel->stop();
    size_t asked = g.asked.size();
    f.ticks(10);
    EXPECT_EQ(g.notices, 0);
    EXPECT_FALSE(g.channel->playing());
    EXPECT_EQ(g.asked.size(), asked);
    EXPECT_TRUE(silent(channel(*f.engine)));
}

// A sample handler may start another playback or stop its own while the mixer is asking it:
// the new playback sounds from the next block on, the stopped one at once falls silent.
TEST(Generated, HandlerMayStartAndStopPlaybacksWhileAsked) {
    Fixture f;
    f.symbol("root");
    f.start();
    auto first = f.engine->createGeneratedSound();
    auto second = f.engine->createGeneratedSound();
    std::shared_ptr<engine::SoundChannel> firstChannel, secondChannel;
    int asked = 0;
    first->sampleDataHandlers().add(&f, "first", [&](engine::SampleRequest& r) {
        r.data.assign(size_t(r.maxFrames) * 2, 0.25f);
        if (++asked == 2) {
            secondChannel = second->play();
            firstChannel->stop();
        }
    });
    second->sampleDataHandlers().add(&f, "second", [&](engine::SampleRequest& r) {
        r.data.assign(size_t(r.maxFrames) * 2, 0.5f);
    });
    firstChannel = first->play();
    for (int i = 0; i < 12; ++i) f.ticks(1);  // the first block of 8192 frames is used up by now
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(firstChannel->playing());
    ASSERT_TRUE(secondChannel);
    f.ticks(1);
    EXPECT_EQ(f.engine->tickAudio().front(), 0.5f);
}

// A sound that counts the reads asked of it.
class CountedReads : public engine::SoundSource {
public:
    explicit CountedReads(std::shared_ptr<engine::SoundSource> inner) : inner_(std::move(inner)) {}
    int64_t frames() const override { return inner_->frames(); }
    int channels() const override { return inner_->channels(); }
    bool read(int64_t position, int count, float* out) override {
        ++reads;
        return inner_->read(position, count, out);
    }
    int reads = 0;

private:
    std::shared_ptr<engine::SoundSource> inner_;
};

// A track with a two-second ramp and a generated sound of 10 blocks, in an engine that mixes
// or not.
struct Sounding : Fixture {
    std::shared_ptr<CountedReads> ramp = std::make_shared<CountedReads>(fixture::rampSound(2 * engine::kSampleRate));
    std::unique_ptr<Generator> generated;
    explicit Sounding(bool mixing) {
        symbol("root");
        symbol("Track", 96);
        child("root", "track", "Track");
        sound("Track", "ramp", ramp);
        start();
        engine->setMixing(mixing);
        generated = std::make_unique<Generator>(*engine, 10 * engine::GeneratedSound::kMaxBlock);
    }
};

// Unmixed, ticks read no samples and give silence, but the streams sound, move and end as
// mixed ones do, and generated sound asks for the same blocks and completes at the same tick.
// Mixing switched on again mid-stream gives exactly the samples of a mix that never stopped.
TEST(Stream, UnmixedTicksRunTheSameSoundAndMixingResumesExactly) {
    Sounding mixed(true), unmixed(false);
    const std::map<int, std::function<void(Clip&)>> moves = {
        {5, [](Clip& t) { t.stop(); }},
        {8, [](Clip& t) { t.play(); }},
        {12, [](Clip& t) { t.gotoAndPlay(30); }},
    };
    // Mid-block of the generated sound, on a tick where the stream's cursor lies a sample off
    // its frame's position (a mix that forgot the cursor would be heard a sample late).
    constexpr int kMixAgainAt = 25;
    bool streamEnded = false, generatedEnded = false;
    for (int tick = 1; tick <= 70; ++tick) {
        SCOPED_TRACE(tick);
        if (tick == kMixAgainAt) unmixed.engine->setMixing(true);
        for (Sounding* f : {&mixed, &unmixed}) {
            if (moves.count(tick)) moves.at(tick)(*f->at("track"));
            f->ticks(1);
        }
        EXPECT_EQ(unmixed.at("track")->currentFrame(), mixed.at("track")->currentFrame());
        EXPECT_EQ(unmixed.engine->soundingStreams(), mixed.engine->soundingStreams());
        EXPECT_EQ(unmixed.generated->asked, mixed.generated->asked);
        EXPECT_EQ(unmixed.generated->notices, mixed.generated->notices);
        EXPECT_EQ(unmixed.engine->tickAudio().size(), mixed.engine->tickAudio().size());
        if (tick < kMixAgainAt) {
            EXPECT_EQ(unmixed.ramp->reads, 0);
            EXPECT_TRUE(silent(unmixed.engine->tickAudio()));
        } else {
            ASSERT_EQ(unmixed.engine->tickAudio(), mixed.engine->tickAudio());
        }
        streamEnded |= tick > kMixAgainAt && mixed.engine->soundingStreams().empty();
        generatedEnded |= tick > kMixAgainAt && mixed.generated->notices == 1;
    }
    // Both ends came while mixed again, so the sums above covered both sounds.
    EXPECT_TRUE(streamEnded);
    EXPECT_TRUE(generatedEnded);
}

TEST(Microphone, DeliveriesReachTheHandlerInOrderUntilItIsRemoved) {
    Fixture f;
    f.symbol("root");
    f.start();
    engine::Microphone& mic = f.engine->microphone();
    std::vector<float> got;
    mic.sampleDataHandlers().add(&got, "mic", [&](const float* s, int n) { got.insert(got.end(), s, s + n); });
    const float a[] = {0.25f, -0.5f, 0.75f}, b[] = {1, 2};
    f.engine->deliverMicrophone(a, 3);
    f.engine->deliverMicrophone(b, 2);
    EXPECT_EQ(got, (std::vector<float>{0.25f, -0.5f, 0.75f, 1, 2}));
    mic.sampleDataHandlers().remove(&got, "mic");
    EXPECT_FALSE(mic.listening());
    f.engine->deliverMicrophone(a, 3);
    EXPECT_EQ(got.size(), 5u);
}

}  // namespace

namespace {

// A track created anew starts its sound from its first frame, even when it replaces, in the
// next tick, a track of the same placement that was sounding.
TEST(Stream, RecreatedTrackStartsFromItsFirstFrame) {
    Fixture f;
    f.symbol("root");
    f.symbol("P", 3);
    f.symbol("Track", 48);
    f.child("root", "p", "P");
    f.child("P", "track", "Track", 1, 2);
    f.sound("Track", "ramp", fixture::rampSound(2 * engine::kSampleRate));
    f.action("P", 1, [](Clip& p) { p.stop(); });
    f.start();
    f.ticks(6);
    ASSERT_FALSE(silent(channel(*f.engine)));
    f.at("p")->gotoAndStop(3);  // the track is discarded
    f.at("p")->play();
    f.ticks(1);  // p wraps to frame 1, where a new track begins
    ASSERT_NE(f.at("p/track"), nullptr);
    EXPECT_EQ(f.at("p/track")->currentFrame(), 1);
    EXPECT_TRUE(runsFrom(channel(*f.engine), 0));
}

// An action that makes its own clip's parent leave the clip's span discards the clip under
// its feet; the action goes on safely and the clip is gone.
TEST(Stream, ActionDiscardingItsOwnClipReturnsSafely) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> trigger;
    };
    const Case cases[] = {
        {"by a tick", [](Fixture& f) { f.ticks(1); }},
        {"by a go-to", [](Fixture& f) { f.at("p/k")->gotoAndStop(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.symbol("root");
        f.symbol("P", 3);
        f.symbol("K", 3);
        f.child("root", "p", "P");
        f.child("P", "k", "K", 1, 1);
        f.sound("K", "ramp", fixture::rampSound(engine::kSampleRate));
        f.action("P", 1, [](Clip& p) { p.stop(); });
        f.action("K", 2, [&](Clip& k) {
            k.parent()->gotoAndStop(3);
            k.gotoAndStop(3);  // on a discarded clip: nothing
            k.setVisible(false);
            f.log.push_back(k.alive() ? "k alive" : "k gone");
        });
        f.start();
        c.trigger(f);
        EXPECT_EQ(f.at("p/k"), nullptr);
        EXPECT_EQ(f.log.back(), "k gone");
        f.ticks(1);
        EXPECT_TRUE(silent(channel(*f.engine)));
    }
}

}  // namespace

namespace {

// Handlers that a discarded clip's logic registered elsewhere (keys, the microphone, another
// clip) are forgotten with it, so nothing calls into freed logic.
TEST(Stream, DiscardedLogicHandlersElsewhereAreForgotten) {
    Fixture f;
    f.symbol("root", 2);
    f.symbol("K");
    f.symbol("B");
    f.child("root", "b", "B");
    f.child("root", "k", "K", 1, 1);
    f.rect("B", {0, 0, 50, 50});
    int calls = 0;
    f.action("root", 1, [](Clip& r) { r.stop(); });
    f.action("K", 1, [&](Clip& k) {
        const void* owner = k.logic();
        engine::Engine& e = k.engine();
        e.keyHandlers().add(owner, "key", [&](engine::KeyEvent&) { ++calls; });
        e.microphone().sampleDataHandlers().add(owner, "mic", [&](const float*, int) { ++calls; });
        k.parent()->child("b")->on(engine::PointerKind::Click, owner, "click", [&](const engine::PointerEvent&) { ++calls; });
    });
    f.start();
    f.engine->keyDown({});
    ASSERT_EQ(calls, 1);
    f.at("/")->gotoAndStop(2);  // k's span ends: k and its logic go
    f.engine->keyDown({});
    float sample = 0;
    f.engine->deliverMicrophone(&sample, 1);
    f.clickAt({10, 10});
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(f.engine->microphone().listening());
}

}  // namespace
