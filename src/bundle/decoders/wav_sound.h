// WAV sounds (16-bit PCM or 32-bit float), decoded whole into interleaved floats.
//
// Memory is taken only for the samples the file actually holds, and at most
// limits::kSoundFrames of them, whatever its chunk sizes claim.
#pragma once

#include <string>
#include <vector>

#include "bytes.h"

namespace bundle {

struct WavSound {
    std::vector<float> samples;  // interleaved
    int channels = 0;
    int rate = 0;
};

// Returns false with a reason: "is not a WAV file", "has no sample data", ...
bool decodeWav(ByteSpan bytes, WavSound& sound, std::string& why);

}  // namespace bundle
