// WAV sounds (16-bit PCM or 32-bit float), decoded whole into interleaved floats.
//
// Memory is taken only for the samples the file actually holds, and at most
// limits::kSoundFrames of them, whatever its chunk sizes claim.
#pragma once

#include <vector>

#include "bytes.h"
#include "engine/result.h"

namespace bundle {

struct WavSound {
    std::vector<float> samples;  // interleaved
    int channels = 0;
    int rate = 0;
};

// What a file that is no WAV at all is told: a caller that reads other formats too says more.
inline constexpr const char* kNotWav = "is not a WAV file";

// The sound, or a problem saying why: kNotWav, "has no sample data", ...
engine::Result<WavSound> decodeWav(ByteSpan bytes);

}  // namespace bundle
