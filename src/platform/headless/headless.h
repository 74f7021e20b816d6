// The headless backend: the null backend of the platform's interfaces, for tests and automation.
//
// Its clock is simulated: each tick() moves it by one tick's worth of sample frames and steps
// the runner, which then runs exactly that tick. Its microphone delivers, on that same clock,
// samples from a WAV file or silence, and nothing while the permission is refused. Sound is
// mixed only when asked for, and every tick's mix kept in memory only when asked for. Nothing
// depends on wall-clock time, so every run is the same; without kept sound its memory stays
// flat however long it runs.
#pragma once

#include <string>
#include <vector>

#include "engine/result.h"
#include "platform/clock.h"
#include "platform/microphone_source.h"
#include "platform/runner.h"
#include "platform/services.h"

namespace platform::headless {

using Services = platform::Services;

// Samples on the simulated clock: what a microphone would have captured since the last take.
// Opening it between two steps counts from the earlier one, the moment the events between
// them happened at.
class Microphone : public MicrophoneSource {
public:
    explicit Microphone(const SimulatedClock& clock) : clock_(&clock) {}
    engine::Status open() override;
    bool isOpen() const override { return open_; }
    void take(std::vector<float>& out) override;
    void close() override { open_ = false; }

    // From now on delivers the file's samples (then silence), or silence throughout.
    void useSamples(std::vector<float> samples);
    void useSilence() { useSamples({}); }

private:
    const SimulatedClock* clock_;
    bool open_ = false;
    int64_t mark_ = 0;
    std::vector<float> samples_;
    size_t position_ = 0;
};

class Host {
public:
    enum class MicSource { None, Silence, File };

    Host(const engine::Library& library, const engine::LogicRegistry& registry);
    Runner& runner() { return runner_; }
    engine::Engine& engine() { return runner_.engine(); }
    Services& services() { return services_; }

    void start() { runner_.start(); }
    void tick(int count = 1);

    // What the microphone delivers from now on; a problem, said as one sentence that starts
    // with the file's name, if the WAV file cannot be read or is not 44.1 kHz.
    engine::Status setMicrophoneFile(const std::string& wav);
    void setMicrophone(MicSource source);

    // Sound is mixed only when asked for: no one hears a headless run, so by default its
    // ticks decode and add no samples, while streams still sound and end with their frames.
    // Mixes every tick's sound into engine().tickAudio() from now on, or stops mixing it.
    void mixAudio(bool on);
    // Keeps every tick's mixed sound from now on (about 10 MB a minute), or stops keeping it;
    // kept sound is mixed.
    void keepAudio(bool on);
    // The sound mixed while it was kept, interleaved stereo at 44.1 kHz.
    const std::vector<float>& audio() const { return audio_; }

private:
    Services services_;
    SimulatedClock clock_;
    Microphone microphone_{clock_};
    Runner runner_;
    bool mixAudio_ = false;
    bool keepAudio_ = false;
    std::vector<float> audio_;
};

}  // namespace platform::headless
