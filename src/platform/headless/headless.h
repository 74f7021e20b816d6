// The headless backend: the null backend of the platform's interfaces, for tests and automation.
//
// Its clock is simulated: each tick() moves it by one tick's worth of sample frames and steps
// the runner, which then runs exactly that tick. Paced by its simulated sound device instead,
// each tick() moves the clock a display refresh at a time and steps the runner after each, as
// a desktop's loop does, until the device's taking of blocks has let a tick run. Its
// microphone delivers, on that same clock, samples from a WAV file or silence, and nothing
// while the permission is refused. Sound is mixed only when asked for (or for the device), and
// every tick's mix kept in memory only when asked for. Nothing depends on wall-clock time, so
// every run is the same; without kept sound, or with sound kept as a ring of its last frames,
// its memory stays flat however long it runs.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "device.h"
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
    // Runs `count` ticks: by the clock, or as the sound device lets them run. Paced by the
    // device, the first tick fills the device's lead before it starts to play, so it may run
    // more than one tick, as a real device's first step does.
    void tick(int count = 1);

    // From now on the sound device paces the course (before or after start(); once). The
    // runner then keeps a lead of sound queued ahead of the device and the frame on screen
    // waits for its sound to be heard; sound is always mixed.
    void paceByDevice(int blockFrames = Device::kBlockFrames);
    bool pacedByDevice() const { return pacedByDevice_; }
    const Device& device() const { return device_; }
    // The clock frames between two steps when paced by the device: a 60 Hz display.
    static constexpr int64_t kRefreshFrames = engine::kSampleRate / 60;

    // What the microphone delivers from now on; a problem, said as one sentence that starts
    // with the file's name, if the WAV file cannot be read or is not 44.1 kHz.
    engine::Status setMicrophoneFile(const std::string& wav);
    void setMicrophone(MicSource source);

    // Sound is mixed only when asked for: no one hears a headless run, so by default its
    // ticks decode and add no samples, while streams still sound and end with their frames.
    // Mixes every tick's sound into engine().tickAudio() from now on, or stops mixing it.
    void mixAudio(bool on);
    // Keeps every tick's mixed sound from now on (about 21 MB a minute), or stops keeping it;
    // kept sound is mixed. With a limit, only the last `lastFrames` stereo frames are kept
    // (a ring: memory stays flat however long the run).
    void keepAudio(bool on, size_t lastFrames = kKeepAll);
    // The sound mixed while it was kept, interleaved stereo at 44.1 kHz: all of it, or the
    // last frames the limit lets through.
    std::span<const float> audio() const;
    static constexpr size_t kKeepAll = 0;

private:
    void tickByClock();
    void tickByDevice();
    void keep(const std::vector<float>& block);

    Services services_;
    SimulatedClock clock_;
    Microphone microphone_{clock_};
    Device device_{clock_};
    bool pacedByDevice_ = false;
    Runner runner_;
    bool mixAudio_ = false;
    bool keepAudio_ = false;
    size_t keptSamples_ = kKeepAll;  // samples, two a frame
    std::vector<float> audio_;
};

}  // namespace platform::headless
