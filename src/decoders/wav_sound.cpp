/*
 * Walks the chunks of a RIFF/WAVE file, remembers the format chunk and converts the first data
 * chunk to floats. The format has to come before the data: otherwise the zero channel count is
 * refused.
 */
#include "wav_sound.h"

#include <cstdint>
#include <cstring>

#include "limits.h"

namespace bundle {

namespace {

// The top byte is widened to unsigned first, as shifting a value of 128 or more by 24 would not
// fit an int.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

struct Format {
    int tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
};

engine::Result<WavSound> readSamples(ByteSpan data, const Format& f) {
    if (f.channels < 1 || f.channels > 2) return engine::Problem{.what = "must be a mono or stereo WAV file"};
    const bool pcm16 = f.tag == 1 && f.bits == 16, float32 = f.tag == 3 && f.bits == 32;
    if (!pcm16 && !float32) return engine::Problem{.what = "must hold 16-bit PCM or 32-bit float samples"};
    const size_t width = pcm16 ? 2 : 4, frameBytes = width * size_t(f.channels);
    // A partial frame at the end is dropped: 10 bytes of 16-bit stereo make 2 frames of 4 bytes,
    // and 2 bytes are ignored. The limit is checked before memory is taken.
    const size_t frames = data.size() / frameBytes;
    if (frames > size_t(limits::kSoundFrames))
        return engine::Problem{.what = "holds " + std::to_string(frames) + " samples; a sound may last at most an hour"};
    WavSound sound;
    sound.samples.resize(frames * size_t(f.channels));
    for (size_t i = 0; i < sound.samples.size(); ++i) {
        const unsigned char* p = data.data() + i * width;
        if (pcm16) {
            // Maps -32768 to -1.0 and 16384 to 0.5; 32767 stays just below 1.0.
            sound.samples[i] = float(int16_t(le16(p))) / 32768.0f;
        } else {
            // The float's bits are copied as they are, so values outside -1 to 1 are kept.
            uint32_t u = le32(p);
            std::memcpy(&sound.samples[i], &u, 4);
        }
    }
    sound.channels = f.channels;
    sound.rate = int(f.rate > uint32_t(INT32_MAX) ? INT32_MAX : f.rate);
    return sound;
}

}  // namespace

engine::Result<WavSound> decodeWav(ByteSpan b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return engine::Problem{.what = kNotWav};
    Format format;
    for (size_t pos = 12; b.size() - pos >= 8;) {
        const size_t body = pos + 8;
        // A chunk may claim more than the file holds: it ends with the file.
        const size_t size = std::min<size_t>(le32(&b[pos + 4]), b.size() - body);
        const unsigned char* tag = &b[pos];
        if (std::memcmp(tag, "fmt ", 4) == 0 && size >= 16) {
            format.tag = le16(&b[body]);
            format.channels = le16(&b[body + 2]);
            format.rate = le32(&b[body + 4]);
            format.bits = le16(&b[body + 14]);
            // The extensible format keeps the actual sample type in the first two bytes of its
            // subformat field, at offset 24, hence the 26 bytes required.
            if (format.tag == 0xFFFE && size >= 26) format.tag = le16(&b[body + 24]);
        } else if (std::memcmp(tag, "data", 4) == 0) {
            return readSamples(b.subspan(body, size), format);
        }
        // Chunks are padded to an even length: a 5-byte body at 20 puts the next chunk at 26.
        pos = body + size + (size & 1);
        // The padding can step one byte past the end, where the unsigned subtraction in the loop
        // condition would wrap.
        if (pos > b.size()) break;
    }
    return engine::Problem{.what = "has no sample data"};
}

}  // namespace bundle
