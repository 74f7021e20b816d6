// Ogg Vorbis: opening, reading a stretch, seeking back and reading again, as playback does.
#include <vector>

#include "decoders/ogg_sound.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto opened = bundle::OggDecoder::open(bundle::ByteSpan(data, size));
    if (!opened) return 0;
    const auto& decoder = opened.value();
    std::vector<float> buffer(size_t(4096) * 2);
    for (int i = 0; i < 64 && decoder->readStereo(buffer.data(), 4096) > 0; ++i) {
    }
    if (decoder->seek(decoder->info().frames / 2)) decoder->readStereo(buffer.data(), 4096);
    return 0;
}
