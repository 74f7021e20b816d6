// The page's clock, sound output and microphone as the runner's clock, sound sink and
// microphone source. The browser objects behind them live in web/page.js.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/microphone_source.h"
#include "platform/sound_sink.h"

namespace platform::web {

// The page's monotonic clock (performance.now), in sample frames: the clock without sound.
class PageClock : public Clock {
public:
    int64_t now() const override;
};

// The page's sound output (web/sound-output.js): each tick's block is queued into a ring that
// an audio worklet plays from, at the audio context's clock. What is heard is what the output
// took, less its latency. A context at another rate than 44.1 kHz is resampled on the way.
class PageSound : public SoundSink {
public:
    void queue(const std::vector<float>& stereo) override;
    int64_t bufferedFrames() const override;
    int64_t heardFrames() const override;
    void start() override {}  // the learner's first tap started the audio context already

    // The number of the last queued block whose first frame has been heard, counted from 1 (0
    // with nothing queued): each tick queues one block, so it is the tick whose sound the
    // listener hears.
    int64_t heardBlock() const;

private:
    int64_t queuedTotal_ = 0;
    int64_t blocks_ = 0;
    // Where the last blocks start in the queued stream, by block number modulo their count.
    std::array<int64_t, 64> blockStarts_{};
};

// getUserMedia through the page. Opening asks the page for a stream, which arrives (or is
// refused) later; until then, and after a refusal, takes are empty.
class PageMicrophone : public MicrophoneSource {
public:
    engine::Status open() override;
    bool isOpen() const override { return open_; }
    void take(std::vector<float>& out) override;
    void close() override;

private:
    bool open_ = false;
};

}  // namespace platform::web
