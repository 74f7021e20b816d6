// The runner: owns the engine and brings it up to the backend's device time, one step at a time.
//
// Every backend drives the course through it. A step hands waiting input to the engine, then
// runs the ticks that are due, each after the microphone samples captured so far, and decides
// which frame belongs on screen. Nothing in it blocks or sleeps: a desktop calls step() from
// its loop and sleeps for untilDue() in between, a browser calls it from its animation-frame
// callback, a headless run after moving its simulated clock.
//
// What makes a tick due: with a sound sink, the device's unplayed sound falling below the lead
// (the device's sample clock is the master clock, so narration and playhead cannot drift
// apart); without one, the clock at the course's frame rate. With a sink each tick's frame
// waits until the device starts playing that tick's sound, so what is seen and what is heard
// stay within a frame of each other, not a lead apart.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clock.h"
#include "engine/engine.h"
#include "event_source.h"
#include "microphone_source.h"
#include "services.h"
#include "sound_sink.h"

namespace platform {

// What the recorder panel shows (in the fields made for it) when capture cannot work, and how
// to mend it.
inline constexpr const char* kNoMicrophone =
    "No microphone was found. Connect one (or switch it on in the system's sound settings), then press "
    "Record again.";
inline constexpr const char* kMicrophoneRefused =
    "This application may not use the microphone. Allow it in the system's privacy settings, then press "
    "Record again.";

struct RunnerOptions {
    // Sound queued ahead of the device before the next tick: enough to ride out a slow step
    // (one device block plus some; never less than two of the blocks the device obtained),
    // small enough to keep the heard narration close to the frame on screen.
    int leadFrames = 2048;
    // A long stall (a dragged window, a debugger, a hidden tab) catches up this many ticks at
    // most, never a flood.
    int maxTicksPerStep = 8;
    // With a sink: clock frames a step may spend ticking once half the lead is queued (0: no
    // limit). A slow tick (a sound opening, a new screen's logic) then ends its step, and the
    // next step makes the rest of the lead, so that no step of a backend that shares its
    // thread with drawing and input grows long.
    int64_t stepBudgetFrames = 0;
};

class Runner {
public:
    Runner(const engine::Library& library, const engine::LogicRegistry& registry, Services& services,
           RunnerOptions options = {});

    // What the backend provides. The clock is required; the others may be absent (no sound
    // device: paced by the clock; no microphone: recordings stay empty; no input). A sink
    // may be attached after start(), once the first frame is on screen, but only once.
    void setClock(Clock& clock) { clock_ = &clock; }
    void setSoundSink(SoundSink* sink);
    void setMicrophone(MicrophoneSource* microphone);
    void setEvents(EventSource* events) { events_ = events; }
    // While `hold` answers true no tick runs: the timeline stands where it is (a browser waiting
    // for a sound or picture still on its way). Input is still handled. Without one, ticks run
    // whenever they are due; but with a sink, a tick that started a sound whose data is still
    // on its way holds its sound back, and the ticks after it, until the data comes.
    void setHold(std::function<bool()> hold) { hold_ = std::move(hold); }
    // Ticks mix their sound only when something takes it: the sound sink, or a caller that
    // asked for every tick's mix (a headless run keeping its sound, a test reading its
    // levels). Unmixed, the course runs the same ticks, streams and sound ends, unheard.
    void setMixWanted(bool wanted);
    // Where the runner's notices go (a missing microphone, a go-to to a label its clip does
    // not carry); the program prints them.
    void setNotices(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }

    engine::Engine& engine() { return engine_; }
    Services& services() { return *services_; }
    bool leaving() const { return services_->leaving(); }

    // Creates the root clip with its first frame, which is on screen at once.
    void start();
    // Brings the engine up to the clock's (or the sound device's) present.
    void step();
    // Clock frames until the next tick or the next frame change is due (0: now); a blocking
    // backend may sleep this long unless input arrives.
    int64_t untilDue() const;

    // The newest frame made: the one on screen, or, with a sink, the last one still waiting
    // for its sound to be heard.
    const engine::DisplayList& newest() const { return waiting_.empty() ? shown() : waiting_.back().list; }

    // The frame that belongs on screen now, the tick it was made by, and a number that
    // changes whenever it does. Without a sink the frame is what the engine draws, made into a
    // display list only when asked for: a headless run, which draws nothing, never makes one.
    const engine::DisplayList& shown() const {
        makeShown();
        return shown_;
    }
    int64_t shownTick() const { return shownTick_; }
    // With a sink: the frames made and waiting for their sound to be heard, soonest first. A
    // backend may ready what they draw from while they wait.
    size_t waitingFrames() const { return waiting_.size(); }
    const engine::DisplayList& waitingFrame(size_t i) const { return waiting_[i].list; }
    uint64_t shownRevision() const {
        makeShown();
        return shownRevision_;
    }

private:
    int lead() const;
    void runDueTicks();
    bool overBudget(int64_t began) const;
    void tickOnce();
    void queueTickAudio();
    void serveMicrophone();
    void sayOfMicrophone(const std::string& problem);
    void updateMixing() { engine_.setMixing(sink_ || mixWanted_); }
    void updateShown();
    void makeShown() const;
    void show(engine::DisplayList list) const;

    Services* services_;
    engine::Engine engine_;
    RunnerOptions options_;
    Clock* clock_ = nullptr;
    SoundSink* sink_ = nullptr;
    MicrophoneSource* microphone_ = nullptr;
    EventSource* events_ = nullptr;
    std::function<void(const std::string&)> notice_;
    std::function<bool()> hold_;
    bool mixWanted_ = false;
    bool microphoneFailed_ = false;
    std::vector<float> captured_;

    // Without a sink: the clock time at which the next tick is due.
    int64_t nextTickAt_ = -1;
    // With a sink: frames made but not yet heard, each with the queued frame at which its
    // sound starts.
    struct WaitingFrame {
        int64_t heardAt;
        int64_t tick;
        engine::DisplayList list;
    };
    std::deque<WaitingFrame> waiting_;
    int64_t queuedTotal_ = 0;
    bool soundLate_ = false;  // the last tick's sound waits for a stream's data, unqueued
    uint64_t madeRevision_ = 0;  // the engine's visual revision last turned into a frame

    // Without a sink: whether the frame on screen changed since it was last made into shown_.
    mutable bool shownStale_ = false;
    mutable engine::DisplayList shown_;
    int64_t shownTick_ = 0;
    mutable uint64_t shownRevision_ = 0;
};

}  // namespace platform
