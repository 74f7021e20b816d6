// Where the mixed sound goes: a device that plays what is queued, at its own sample clock.
//
// Each tick's block (interleaved stereo at 44.1 kHz) is queued. The sink reports how much of it
// the device has not yet taken (the runner ticks while that is below its lead, so the device's
// clock paces the course) and which queued frame is being heard now (the runner shows a
// tick's frame when its sound starts to be heard). A blocking desktop queue and a browser's
// audio callback pulling from a ring both fit.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class SoundSink {
public:
    virtual ~SoundSink() = default;
    virtual void queue(const std::vector<float>& stereo) = 0;
    // Queued frames the device has not taken yet.
    virtual int64_t bufferedFrames() const = 0;
    // Frames of the queued stream heard so far (counted from the first frame ever queued).
    virtual int64_t heardFrames() const = 0;
    // Lets the device play; called once, after the first blocks are queued.
    virtual void start() = 0;
    // The frames the device takes from the queue at a time, as it obtained them when it opened
    // (0 where it takes any amount).
    virtual int blockFrames() const { return 0; }
};

}  // namespace platform
