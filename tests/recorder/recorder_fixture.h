// A recorder panel laid out the way the course lays out `Recordd`, running in the headless host.
//
// The root holds `Recordd` (symbol `Symbol148_211`, 30 frames: rest 1, opening 2-17, open 18,
// closing 19-30). Its children stand on frames 2 to 30, so they are created at each opening
// and discarded when the panel comes back to rest, as in the course:
//   `exitt2`    clip button, a two-frame hover clip
//   `rec_btn`   clip button; `rec_lab` (2 frames) lies on top of it and draws where the
//               pointer lands, so a click reaches `rec_btn` only if the label lets it through
//   `rec_mesg`  48-frame message, empty on frame 1
//   `play_btn`  push button, with `play_lab` on top of it in the same way
//   `play_mesg` 48-frame message
//   `play_btn1` a drawing the logic does not address
//   `rec_limit` the note of a recording stopped at its longest, empty on frame 1
// Label and message symbols carry the course's own names, which the recorder binds its
// resting logic to.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/driver.h"

namespace recorder_fixture {

engine::Library buildLibrary();

// Writes `samples` as a mono 32-bit float WAV file at 44.1 kHz, so that the microphone
// delivers exactly these values.
void writeFloatWav(const std::string& path, const std::vector<float>& samples);

// Sample i of a ramp has the value i + 1: each output value tells which sample it is, and
// no sample of the recording is silence.
std::vector<float> ramp(size_t count, float first = 1);

class Panel {
public:
    Panel();

    platform::headless::Host& host() { return host_; }
    engine::Engine& engine() { return host_.engine(); }
    engine::Clip& recordd() { return *engine().find("Recordd"); }
    // A child of `Recordd`; the test fails if it does not exist.
    engine::Clip& part(const std::string& name);
    bool exists(const std::string& name) { return engine().find("Recordd/" + name) != nullptr; }

    // The record button's effect: `Recordd` goes to frame 2 and plays; then ticks until the
    // opening run has reached the open frame.
    void open();
    void tick(int n = 1) { host_.tick(n); }
    // Ticks until `done` holds, at most `limit` ticks; returns the ticks taken, or -1.
    template <class Done>
    int ticksUntil(Done done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            tick();
            if (done()) return i;
        }
        return -1;
    }
    // Press and release at the centre of a child of `Recordd`.
    void click(const std::string& name);
    void pointerOnto(const std::string& name);
    void pointerAway();

    // The recorder's fields as it reports them.
    bool flag(const std::string& field);
    size_t bytes(const std::string& field);
    double number(const std::string& field);

    // Output frames mixed so far, and one channel (0 left, 1 right) from output frame `from`.
    size_t outputFrames() const { return host_.audio().size() / 2; }
    std::vector<float> channel(int side, size_t from) const;

    // Output frames of the next `ticks` ticks of the clock.
    int framesInNextTicks(int ticks);

private:
    engine::Library library_;
    engine::LogicRegistry registry_;
    platform::headless::Host host_;
    platform::headless::Driver driver_{host_};
};

}  // namespace recorder_fixture
