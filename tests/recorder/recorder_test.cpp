// The voice recorder panel: its toggles, recording and playback, closing and reopening.
//
// The microphone delivers a ramp (sample i has the value i + 1), so the mixed output tells
// exactly which recorded samples it carries, in what order and on which channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "recorder_fixture.h"

using recorder_fixture::Panel;
using recorder_fixture::ramp;

namespace {

constexpr size_t kAnswer = 8192;  // the most frames one sample request is answered with
constexpr int kClosingRunTicks = 12;  // frames 19 to 30, then the wrap to frame 1

struct Look {
    int frame;
    bool playing;
    bool operator==(const Look&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Look& l) {
    return os << "frame " << l.frame << (l.playing ? " playing" : " stopped");
}
Look look(Panel& p, const std::string& name) {
    engine::Clip& c = p.part(name);
    return {c.currentFrame(), c.playing()};
}
const Look kIdle{1, false};
const Look kActiveLabel{2, false};

bool shown(Panel& p, const std::string& name) { return p.part(name).visible(); }

// The microphone from now on delivers a ramp of `samples` samples, then silence.
void useRampMicrophone(Panel& p, size_t samples = 200000) {
    const std::string path = ::testing::TempDir() + "recorder_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
    recorder_fixture::writeFloatWav(path, ramp(samples));
    auto used = p.host().setMicrophoneFile(path);
    ASSERT_TRUE(used) << used.problem().message();
}

// Records for `ticks` ticks and stops; returns the number of samples delivered meanwhile.
size_t recordFor(Panel& p, int ticks) {
    p.click("rec_btn");
    const size_t delivered = size_t(p.framesInNextTicks(ticks));
    p.tick(ticks);
    p.click("rec_btn");
    return delivered;
}

// Starts a playback and ticks until it has ended by itself; returns the output frame at
// which the playback started.
size_t playToEnd(Panel& p, int limit = 200) {
    const size_t from = p.outputFrames();
    p.click("play_btn");
    EXPECT_GT(p.ticksUntil([&] { return !p.flag("playMode"); }, limit), 0) << "the playback did not end";
    return from;
}

// The output carries the recording sample by sample at `volume`, then silence.
::testing::AssertionResult carries(const std::vector<float>& out, const std::vector<float>& recording,
                                   float volume = 1) {
    if (out.size() < recording.size())
        return ::testing::AssertionFailure() << "only " << out.size() << " output frames for "
                                             << recording.size() << " recorded samples";
    for (size_t i = 0; i < out.size(); ++i) {
        const float expected = i < recording.size() ? recording[i] * volume : 0.0f;
        if (out[i] != expected)
            return ::testing::AssertionFailure() << "output frame " << i << " is " << out[i] << ", expected "
                                                 << expected << " (recording of " << recording.size() << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult bothChannelsCarry(Panel& p, size_t from, const std::vector<float>& recording,
                                             float volume = 1) {
    auto left = carries(p.channel(0, from), recording, volume);
    if (!left) return left << " on the left";
    auto right = carries(p.channel(1, from), recording, volume);
    if (!right) return right << " on the right";
    return ::testing::AssertionSuccess();
}

bool silent(const std::vector<float>& out) {
    return std::all_of(out.begin(), out.end(), [](float v) { return v == 0; });
}

// ---- opening ---------------------------------------------------------------------------------

TEST(RecorderOpening, OffersOnlyTheRecordToggleWithTheMicrophoneSetUp) {
    Panel p;
    EXPECT_EQ(p.recordd().currentFrame(), 1);
    EXPECT_FALSE(p.recordd().playing());
    engine::Microphone& mic = p.engine().microphone();
    mic.setSilenceLevel(30, 2000);
    mic.setGain(80);
    mic.setRate(11);

    p.open();
    EXPECT_EQ(p.recordd().currentFrame(), 18);
    EXPECT_FALSE(p.recordd().playing());
    EXPECT_EQ(mic.silenceLevel(), 0);
    EXPECT_EQ(mic.gain(), 50);
    EXPECT_EQ(mic.rate(), 44);
    EXPECT_TRUE(shown(p, "rec_btn"));
    EXPECT_TRUE(shown(p, "rec_lab"));
    EXPECT_FALSE(shown(p, "play_btn"));
    EXPECT_FALSE(shown(p, "play_lab"));
    // Created on frame 2, sixteen ticks ago: they rest on their idle frame until a toggle moves them.
    for (const char* name : {"rec_lab", "rec_mesg", "play_lab", "play_mesg"}) EXPECT_EQ(look(p, name), kIdle) << name;
    EXPECT_FALSE(p.flag("recMode"));
    EXPECT_FALSE(p.flag("playMode"));
    EXPECT_EQ(p.bytes("soundBytes"), 0u);
    EXPECT_EQ(p.bytes("soundO"), 0u);
    EXPECT_TRUE(p.part("exitt2").handCursor());

    // The click lands on the label, which lets it through to the record toggle beneath.
    p.click("rec_btn");
    EXPECT_TRUE(p.flag("recMode"));
    EXPECT_FALSE(shown(p, "play_btn"));
    p.tick();
    p.click("rec_btn");
    EXPECT_FALSE(p.flag("recMode"));
    EXPECT_TRUE(shown(p, "play_btn"));
    EXPECT_TRUE(shown(p, "play_lab"));
}

TEST(RecorderOpening, ExitControlIsAHoverToggle) {
    Panel p;
    p.open();
    engine::Clip& exit = p.part("exitt2");
    exit.stop();
    p.pointerOnto("exitt2");
    EXPECT_TRUE(exit.playing()) << "pointer coming in";
    exit.stop();
    p.pointerAway();
    EXPECT_TRUE(exit.playing()) << "pointer going out";
}

// ---- recording and playback ------------------------------------------------------------------

TEST(RecorderPlayback, PlaysTheRecordingFromItsStartOnBothChannelsAtTheVolumeSet) {
    Panel p;
    useRampMicrophone(p);
    p.engine().setSoundTransform({0.5, 0});
    p.open();

    p.click("rec_btn");
    EXPECT_TRUE(p.flag("recMode"));
    EXPECT_EQ(look(p, "rec_lab"), kActiveLabel);
    EXPECT_EQ(look(p, "rec_mesg"), (Look{2, true}));
    const int recordingTicks = 60;  // longer than the message's 48 frames: it loops on
    const size_t n = size_t(p.framesInNextTicks(recordingTicks));
    p.tick(recordingTicks);
    EXPECT_TRUE(p.part("rec_mesg").playing());
    EXPECT_EQ(p.bytes("soundBytes"), 4 * n);

    p.click("rec_btn");
    EXPECT_FALSE(p.flag("recMode"));
    EXPECT_EQ(look(p, "rec_lab"), kIdle);
    EXPECT_EQ(look(p, "rec_mesg"), kIdle);
    EXPECT_EQ(p.bytes("soundO"), 4 * n);
    EXPECT_EQ(p.bytes("soundBytes"), 0u);

    const size_t from = p.outputFrames();
    p.click("play_btn");
    EXPECT_TRUE(p.flag("playMode"));
    EXPECT_EQ(look(p, "play_lab"), kActiveLabel);
    EXPECT_EQ(look(p, "play_mesg"), (Look{2, true}));
    EXPECT_FALSE(shown(p, "rec_btn"));
    EXPECT_FALSE(shown(p, "rec_lab"));
    ASSERT_GT(p.ticksUntil([&] { return !p.flag("playMode"); }, 200), 0);

    EXPECT_TRUE(bothChannelsCarry(p, from, ramp(n), 0.5f));
    EXPECT_EQ(look(p, "play_lab"), kIdle);
    EXPECT_EQ(look(p, "play_mesg"), kIdle);
    EXPECT_TRUE(shown(p, "rec_btn"));
    EXPECT_TRUE(shown(p, "rec_lab"));
    EXPECT_TRUE(shown(p, "play_btn"));
    EXPECT_EQ(p.number("soundO.position"), 0);
}

// A stop by the learner keeps the read position, so the samples already handed to the output
// but not yet heard are skipped; a playback that ran to its end starts over.
TEST(RecorderPlayback, StoppedPlaybackResumesAfterTheSamplesHandedOutAndAFinishedOneStartsOver) {
    Panel p;
    useRampMicrophone(p);
    p.open();
    const size_t n = recordFor(p, 20);
    ASSERT_GT(n, 3 * kAnswer);

    const size_t from = p.outputFrames();
    p.click("play_btn");
    p.tick(4);  // four ticks hear less than the first answer holds
    ASSERT_LT(p.outputFrames() - from, kAnswer);
    EXPECT_TRUE(carries(p.channel(0, from), ramp(p.outputFrames() - from)));
    p.click("play_btn");
    EXPECT_FALSE(p.flag("playMode"));
    EXPECT_EQ(look(p, "play_lab"), kIdle);
    EXPECT_EQ(look(p, "play_mesg"), kIdle);
    EXPECT_TRUE(shown(p, "rec_btn"));
    EXPECT_EQ(p.number("soundO.position"), double(4 * kAnswer));

    const size_t stoppedAt = p.outputFrames();
    p.tick(3);
    EXPECT_TRUE(silent(p.channel(0, stoppedAt)));
    EXPECT_EQ(p.number("soundO.position"), double(4 * kAnswer)) << "no notice, no rewind";

    size_t resumed = playToEnd(p);
    EXPECT_TRUE(bothChannelsCarry(p, resumed, ramp(n - kAnswer, 1 + float(kAnswer))));

    resumed = playToEnd(p);
    EXPECT_TRUE(bothChannelsCarry(p, resumed, ramp(n)));
}

TEST(RecorderPlayback, ASecondRecordingReplacesTheFirstOnlyOnceStopped) {
    Panel p;
    useRampMicrophone(p);
    p.open();
    const size_t first = recordFor(p, 5);

    const size_t secondStart = p.outputFrames();
    p.click("rec_btn");
    EXPECT_TRUE(shown(p, "play_btn")) << "the play toggle stays while recording again";
    EXPECT_EQ(look(p, "play_lab"), kIdle);

    // Play while the second recording is under way: the first one sounds, capture goes on.
    const size_t playFrom = p.outputFrames();
    p.click("play_btn");
    EXPECT_TRUE(p.flag("recMode"));
    EXPECT_TRUE(p.flag("playMode"));
    EXPECT_FALSE(shown(p, "rec_btn"));
    EXPECT_TRUE(p.part("rec_mesg").playing());
    EXPECT_TRUE(p.part("play_mesg").playing());
    ASSERT_GT(p.ticksUntil([&] { return !p.flag("playMode"); }, 100), 0);
    EXPECT_TRUE(bothChannelsCarry(p, playFrom, ramp(first)));
    EXPECT_TRUE(p.flag("recMode"));
    EXPECT_TRUE(shown(p, "rec_btn"));
    EXPECT_EQ(look(p, "rec_lab"), kActiveLabel);

    p.tick(2);
    p.click("rec_btn");
    const size_t second = p.outputFrames() - secondStart;
    EXPECT_EQ(p.bytes("soundO"), 4 * second);
    const size_t from = playToEnd(p);
    EXPECT_TRUE(bothChannelsCarry(p, from, ramp(second, 1 + float(first))));
}

// Answers hold at most 8192 frames; an answer too short to go on ends the sound after it has
// played out. Every length must come out whole, in order, and end by itself.
TEST(RecorderPlayback, RecordingsOfEveryLengthAroundTheAnswerSizePlayWholeAndEnd) {
    const size_t lengths[] = {1, 2047, 2048, kAnswer - 1, kAnswer, kAnswer + 1, kAnswer + 2047,
                              kAnswer + 2048, 3 * kAnswer + 5};
    for (size_t n : lengths) {
        SCOPED_TRACE("recording of " + std::to_string(n) + " samples");
        Panel p;
        p.host().setMicrophone(platform::headless::Host::MicSource::None);
        p.open();
        const std::vector<float> samples = ramp(n);
        p.click("rec_btn");
        for (size_t at = 0; at < n; at += 1000)  // delivered in several blocks
            p.engine().deliverMicrophone(samples.data() + at, int(std::min<size_t>(1000, n - at)));
        p.click("rec_btn");
        ASSERT_EQ(p.bytes("soundO"), 4 * n);

        const size_t from = playToEnd(p);
        EXPECT_TRUE(bothChannelsCarry(p, from, samples));
        EXPECT_EQ(look(p, "play_lab"), kIdle);
        EXPECT_TRUE(shown(p, "rec_btn"));
    }
}

// A refused permission is a microphone that delivers nothing: a second of recording holds no
// samples, and the samples come back once the learner allows it.
TEST(RecorderPlayback, WithThePermissionRefusedNoSamplesArrive) {
    Panel p;
    useRampMicrophone(p);
    p.host().services().permissionGranted = false;
    p.open();
    recordFor(p, 24);
    EXPECT_EQ(p.bytes("soundO"), 0u);

    p.host().services().permissionGranted = true;
    const size_t delivered = recordFor(p, 24);
    EXPECT_GT(delivered, 0u);
    EXPECT_EQ(p.bytes("soundO"), 4 * delivered);
}

TEST(RecorderPlayback, WithoutMicrophoneTheRecordingIsEmptyAndPlayEndsAtOnce) {
    Panel p;
    p.host().setMicrophone(platform::headless::Host::MicSource::None);
    p.open();
    recordFor(p, 10);
    EXPECT_EQ(p.bytes("soundO"), 0u);
    EXPECT_TRUE(shown(p, "play_btn"));

    const size_t from = p.outputFrames();
    p.click("play_btn");
    p.tick();
    EXPECT_FALSE(p.flag("playMode"));
    EXPECT_EQ(look(p, "play_lab"), kIdle);
    EXPECT_EQ(look(p, "play_mesg"), kIdle);
    EXPECT_TRUE(shown(p, "rec_btn"));
    EXPECT_TRUE(silent(p.channel(0, from)));
}

// ---- closing and reopening -------------------------------------------------------------------

void expectEmptyRecorder(Panel& p) {
    EXPECT_FALSE(p.flag("recMode"));
    EXPECT_FALSE(p.flag("playMode"));
    EXPECT_EQ(p.bytes("soundBytes"), 0u);
    EXPECT_EQ(p.bytes("soundO"), 0u);
    EXPECT_TRUE(shown(p, "rec_btn"));
    EXPECT_TRUE(shown(p, "rec_lab"));
    EXPECT_FALSE(shown(p, "play_btn"));
    EXPECT_FALSE(shown(p, "play_lab"));
}

TEST(RecorderClosing, ReopenedPanelStartsWithoutARecording) {
    Panel p;
    useRampMicrophone(p);
    p.open();
    recordFor(p, 5);
    ASSERT_GT(p.bytes("soundO"), 0u);

    p.click("exitt2");
    EXPECT_EQ(p.recordd().currentFrame(), 19);
    EXPECT_TRUE(p.recordd().playing());
    EXPECT_EQ(p.ticksUntil([&] { return p.recordd().currentFrame() == 1; }, 40), kClosingRunTicks);
    EXPECT_FALSE(p.recordd().playing());
    EXPECT_FALSE(p.exists("rec_btn"));

    p.open();
    expectEmptyRecorder(p);
    for (const char* name : {"rec_lab", "rec_mesg", "play_lab", "play_mesg"}) EXPECT_EQ(look(p, name), kIdle) << name;
    p.click("exitt2");
    EXPECT_EQ(p.recordd().currentFrame(), 19) << "the exit is wired again at the second opening";
}

// The microphone and the sound output serve only a panel that is not closed: whatever runs
// when the panel has closed, or when it is sent through its opening run again while open, ends
// there, and the next set-up finds nothing still writing into its fresh buffers or resetting
// its controls.
TEST(RecorderClosing, LeavingTheOpenPanelEndsWhatRuns) {
    struct Running {
        const char* name;
        std::function<void(Panel&)> start;
    };
    const Running running[] = {
        {"recording", [](Panel& p) { p.click("rec_btn"); }},
        {"playing",
         [](Panel& p) {
             recordFor(p, 10);
             p.click("play_btn");
         }},
        {"recording again and playing",
         [](Panel& p) {
             recordFor(p, 10);
             p.click("rec_btn");
             p.click("play_btn");
         }},
    };
    // The panel is left and opened again, either by its exit or by the record button's
    // go-to to frame 2, which replays the opening run and the set-up.
    struct Leaving {
        const char* name;
        bool byExit;
    };
    const Leaving leavings[] = {{"exit click, then reopened", true}, {"opening run again while open", false}};
    for (const Running& r : running) {
        for (const Leaving& l : leavings) {
            SCOPED_TRACE(std::string(r.name) + ", " + l.name);
            Panel p;
            useRampMicrophone(p);
            p.open();
            r.start(p);
            p.tick(2);
            if (l.byExit) {
                p.click("exitt2");
                p.ticksUntil([&] { return p.recordd().currentFrame() == 1; }, 40);
                EXPECT_FALSE(p.engine().microphone().listening());
                EXPECT_FALSE(p.engine().mixer().generatedPlaying());
            }
            p.open();
            expectEmptyRecorder(p);
            EXPECT_FALSE(p.engine().microphone().listening());
            EXPECT_FALSE(p.engine().mixer().generatedPlaying());
            const size_t from = p.outputFrames();
            p.tick(5);
            EXPECT_TRUE(silent(p.channel(0, from)));
            EXPECT_EQ(p.bytes("soundBytes"), 0u);
        }
    }
}

// The exit runs the closing run and nothing else: the play toggle of a recording stays shown,
// both toggles still take clicks there, and what they start ends once the panel has closed;
// the next opening starts afresh.
TEST(RecorderClosing, TheClosingPanelKeepsItsToggles) {
    struct Case {
        const char* toggle;
        const char* runningFlag;
    };
    for (const Case& c : {Case{"rec_btn", "recMode"}, Case{"play_btn", "playMode"}}) {
        SCOPED_TRACE(c.toggle);
        Panel p;
        useRampMicrophone(p);
        p.open();
        recordFor(p, 10);
        p.click("exitt2");
        EXPECT_EQ(p.recordd().currentFrame(), 19);
        EXPECT_TRUE(shown(p, "play_btn"));
        EXPECT_TRUE(shown(p, "play_lab"));
        p.tick(2);
        p.click(c.toggle);
        EXPECT_TRUE(p.flag(c.runningFlag)) << "a click in the closing run starts its toggle";
        EXPECT_TRUE(p.engine().microphone().listening() || p.engine().mixer().generatedPlaying());
        ASSERT_GT(p.ticksUntil([&] { return p.recordd().currentFrame() == 1; }, 40), 0);
        EXPECT_FALSE(p.engine().microphone().listening());
        EXPECT_FALSE(p.engine().mixer().generatedPlaying());
        EXPECT_FALSE(p.flag("recMode"));
        EXPECT_FALSE(p.flag("playMode"));
        const size_t from = p.outputFrames();
        p.tick(5);
        EXPECT_TRUE(silent(p.channel(0, from)));
        p.open();
        expectEmptyRecorder(p);
        p.click("rec_btn");
        EXPECT_TRUE(p.engine().microphone().listening());
    }
}

}  // namespace

namespace {

// A recording stops by itself at ten minutes, keeping exactly that much, and the note says so
// until the next recording starts; the memory it holds stays bounded however long the learner
// leaves the microphone on.
TEST(RecorderLimit, ARecordingStopsAtTenMinutesWithANoteAndIsKept) {
    constexpr size_t kLimit = size_t(10) * 60 * 44100;
    Panel p;
    p.open();
    EXPECT_EQ(p.part("rec_limit").currentFrame(), 1);
    p.click("rec_btn");
    ASSERT_TRUE(p.flag("recMode"));
    const std::vector<float> block(1 << 20, 0.25f);
    for (size_t delivered = 0; delivered < kLimit + block.size(); delivered += block.size())
        p.engine().deliverMicrophone(block.data(), int(block.size()));
    EXPECT_FALSE(p.flag("recMode"));
    EXPECT_FALSE(p.flag("mic.listening"));
    EXPECT_EQ(p.bytes("soundBytes"), 0u);
    EXPECT_EQ(p.bytes("soundO"), kLimit * 4);
    EXPECT_EQ(look(p, "rec_lab"), kIdle);
    EXPECT_EQ(p.part("rec_limit").currentFrame(), 2);
    EXPECT_TRUE(shown(p, "play_btn"));

    p.click("rec_btn");  // a new recording: the note goes
    EXPECT_TRUE(p.flag("recMode"));
    EXPECT_EQ(p.part("rec_limit").currentFrame(), 1);
}

}  // namespace
