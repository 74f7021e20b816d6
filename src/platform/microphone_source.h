// Where captured microphone samples come from: 44.1 kHz mono, taken on the engine's thread.
//
// The runner opens the source only while the logic listens and the device services report the
// permission granted, and closes it otherwise; whatever was captured since the last take is
// handed to the engine before the next tick.
#pragma once

#include <vector>

#include "engine/result.h"

namespace platform {

class MicrophoneSource {
public:
    virtual ~MicrophoneSource() = default;
    // A problem saying why when there is no capture device.
    virtual engine::Status open() = 0;
    virtual bool isOpen() const = 0;
    // Moves what has been captured since the last take (or the open) into `out`.
    virtual void take(std::vector<float>& out) = 0;
    virtual void close() = 0;
};

}  // namespace platform
