// A sound device on the simulated clock, for runs paced as a real device paces them.
//
// Once started it takes one block of `blockFrames` frames off its queue every `blockFrames`
// clock frames and plays it over the next `blockFrames`; when the queue runs dry it plays
// silence for the rest of the block and counts an underrun. It reports the block it takes, as
// a device reports the block size it obtained, so the runner keeps two of them queued.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/clock.h"
#include "platform/sound_sink.h"

namespace platform::headless {

class Device : public SoundSink {
public:
    static constexpr int kBlockFrames = 1024;  // what the desktop asks of its device

    explicit Device(const Clock& clock, int blockFrames = kBlockFrames) : clock_(&clock), block_(blockFrames) {}

    void queue(const std::vector<float>& stereo) override;
    int64_t bufferedFrames() const override;
    int64_t heardFrames() const override;
    void start() override;
    int blockFrames() const override { return int(block_); }

    bool started() const { return started_; }
    // Blocks the device found short since it started.
    int64_t underruns() const;
    // Everything queued is handed here as well: a headless run that keeps its sound.
    void setTap(std::function<void(const std::vector<float>&)> tap) { tap_ = std::move(tap); }

private:
    void takeDueBlocks() const;

    const Clock* clock_;
    int64_t block_;
    bool started_ = false;
    int64_t queued_ = 0;
    std::function<void(const std::vector<float>&)> tap_;
    // What the device has taken by the clock's present, brought up to it when asked.
    mutable int64_t taken_ = 0, blockStart_ = 0, blockAt_ = 0, nextTake_ = 0, underruns_ = 0;
};

}  // namespace platform::headless
