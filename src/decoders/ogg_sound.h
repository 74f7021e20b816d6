// Ogg Vorbis sounds, decoded by libvorbisfile from bytes in memory.
//
// A stream is opened to learn its format and length, which are checked (44100 Hz, mono or
// stereo, one logical stream, at most limits::kSoundFrames) before a single sample is decoded;
// every decoder opened is closed again on every path, refused files included.
#pragma once

#include <cstdint>
#include <memory>

#include "bytes.h"
#include "ogg_info.h"

namespace bundle {


// An open decoder over bytes the caller keeps alive.
class OggDecoder {
public:
    // Opens and checks the stream; a problem saying why when it is refused.
    static engine::Result<std::unique_ptr<OggDecoder>> open(ByteSpan bytes);
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    const OggInfo& info() const { return info_; }
    bool seek(int64_t frame);
    // Decodes up to `frames` frames into `out` as interleaved stereo (room for frames * 2), a
    // mono stream on both sides: the form the mixer takes, written in one pass.
    // Returns the number decoded: 0 at the end, -1 when the stream is damaged there.
    int readStereo(float* out, int frames);

    struct State;  // the decoder and its read position, reached by the memory callbacks

private:
    explicit OggDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
    OggInfo info_;
};

}  // namespace bundle
