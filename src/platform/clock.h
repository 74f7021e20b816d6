// The device clock a backend runs the course by.
//
// Time is counted in sample frames at the engine's output rate (44.1 kHz), the same unit the
// sound sink counts in, so ticks, sound and microphone samples are measured against one scale.
// A desktop reads a wall clock, a browser its page clock, a headless run a simulated one.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Sample frames since some fixed moment; never goes backwards.
    virtual int64_t now() const = 0;
};

// A clock that moves only when told to: headless runs and tests.
class SimulatedClock : public Clock {
public:
    int64_t now() const override { return now_; }
    // The time before the latest advance: where events between two steps took place.
    int64_t previous() const { return previous_; }
    void advance(int64_t frames) {
        previous_ = now_;
        now_ += frames;
    }

private:
    int64_t now_ = 0, previous_ = 0;
};

}  // namespace platform
