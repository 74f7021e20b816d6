// The page's clock, sound output and microphone as the runner's clock, sound sink and
// microphone source. The browser objects behind them live in web/page.js.
#pragma once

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

// Web Audio: each tick's block becomes a buffer scheduled right after the previous one, so the
// output is seamless and its clock is the audio context's. A context at another rate than
// 44.1 kHz resamples the buffers itself.
class PageSound : public SoundSink {
public:
    void queue(const std::vector<float>& stereo) override;
    int64_t bufferedFrames() const override;
    int64_t heardFrames() const override { return queuedTotal_ - bufferedFrames(); }
    void start() override {}  // the learner's first tap started the audio context already

private:
    int64_t queuedTotal_ = 0;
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
