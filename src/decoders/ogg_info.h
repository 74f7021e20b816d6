// What a sound needs to know of an Ogg Vorbis file before it sounds, read from the container
// alone: the channels and sample rate from the identification header on the first page, and
// the length from the granule position of the last page (for Vorbis, the number of samples per
// channel decoded up to the end of that page). No decoder is opened, so learning the length of
// each of hundreds of sounds at start-up costs a few hundred bytes read from each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes.h"
#include "engine/result.h"

namespace bundle {

struct OggInfo {
    int channels = 0;
    int64_t sampleRate = 0;
    int64_t frames = 0;  // samples per channel
};

// A problem saying why for bytes that are not a single Vorbis stream in well-formed Ogg pages.
engine::Result<OggInfo> readOggInfo(const unsigned char* data, size_t size);
// The same from the file's first bytes (`head`, holding the first page) and its last bytes
// (`tail`, holding the last pages). A problem also when the pages it needs reach outside them:
// the whole file then has the last word.
engine::Result<OggInfo> readOggInfo(ByteSpan head, ByteSpan tail);

}  // namespace bundle
