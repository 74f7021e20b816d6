// WAV files, decoded whole.
#include "decoders/wav_sound.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto sound = bundle::decodeWav(bundle::ByteSpan(data, size));
    // The sample count must divide evenly by the channels: 7 samples in a stereo sound would trap.
    if (sound && sound.value().samples.size() % size_t(sound.value().channels) != 0) __builtin_trap();
    return 0;
}
