// WAV files, decoded whole.
#include "bundle/decoders/wav_sound.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bundle::WavSound sound;
    std::string why;
    if (bundle::decodeWav(bundle::ByteSpan(data, size), sound, why) && sound.samples.size() % size_t(sound.channels) != 0)
        __builtin_trap();
    return 0;
}
