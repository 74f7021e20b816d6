/*
 * Decodes an Ogg Vorbis file held in memory into interleaved stereo floats. Opening first walks
 * the pages to screen the structure, then hands the same bytes to libvorbisfile through callbacks
 * that share one State, and checks stream count, rate, channels and length before a decoder is
 * returned. After that, seeking and reading act on the same OggVorbis_File, so a read goes on from
 * wherever the last seek or read left it.
 */
#include "ogg_sound.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "limits.h"

namespace bundle {

// The decoder and the read position in the caller's bytes.
struct OggDecoder::State {
    ByteSpan bytes;
    // Stays at or below bytes.size(): both callbacks that change it keep to that, so the
    // subtraction in readMemory cannot wrap.
    size_t at = 0;
    OggVorbis_File file{};
    // Set only after a successful open, because a failed open has already cleared the file and the
    // destructor must not clear it again.
    bool opened = false;

    ~State() {
        if (opened) ov_clear(&file);
    }
};

namespace {

// Follows fread: it hands out whole items only and returns their number, 0 at the end. With 10
// bytes left, size 4 and count 5, it copies 2 items (8 bytes) and leaves 2 bytes unread.
size_t readMemory(void* out, size_t size, size_t count, void* source) {
    auto* s = static_cast<OggDecoder::State*>(source);
    if (size == 0) return 0;
    const size_t n = std::min(count, (s->bytes.size() - s->at) / size);
    std::memcpy(out, s->bytes.data() + s->at, n * size);
    s->at += n * size;
    return n;
}

// Follows fseek, with a refused move leaving the position alone. For 100 bytes, offset -10 from
// the end gives base 100 and position 90; landing exactly on the end is allowed.
int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<OggDecoder::State*>(source);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(s->at) : ogg_int64_t(s->bytes.size());
    // Compares offset with the room on either side of base, so the sum is formed only once it is
    // known to fit.
    if (offset < -base || offset > ogg_int64_t(s->bytes.size()) - base) return -1;
    s->at = size_t(base + offset);
    return 0;
}

long tellMemory(void* source) { return long(static_cast<OggDecoder::State*>(source)->at); }

// The close callback is null because the bytes are borrowed and there is nothing to close.
const ov_callbacks kMemory = {readMemory, seekMemory, nullptr, tellMemory};

// Reads the file's pages with libogg and its three header packets with libvorbis alone, and
// refuses damaged headers and a second logical stream (chained or multiplexed) before
// libvorbisfile ever sees them: on those it leaks what it holds.
engine::Status structureReadable(ByteSpan bytes) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state stream;
    bool haveStream = false, damaged = false, second = false;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    int headers = 0;
    size_t at = 0;
    while (!damaged && !second) {
        ogg_page page;
        const int found = ogg_sync_pageout(&sync, &page);
        if (found == 0) {  // more bytes needed
            if (at >= bytes.size()) break;
            // Feeds at most 64 KiB at a time: 150000 bytes go in as 65536, 65536 and 18928.
            const size_t n = std::min<size_t>(1 << 16, bytes.size() - at);
            std::memcpy(ogg_sync_buffer(&sync, long(n)), bytes.data() + at, n);
            ogg_sync_wrote(&sync, long(n));
            at += n;
            continue;
        }
        if (found < 0) continue;  // bytes skipped to the next page
        if (!haveStream) {
            // A file whose first page does not begin a stream leaves with no headers counted and
            // is refused below.
            if (!ogg_page_bos(&page)) break;
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            haveStream = true;
        }
        second = ogg_page_serialno(&page) != stream.serialno;
        // Once the three headers are in, later pages are still walked, but only to compare their
        // serial numbers.
        if (second || headers == 3) continue;
        damaged = ogg_stream_pagein(&stream, &page) != 0;
        ogg_packet packet;
        // One page may hold several packets or only part of one; 0 means the packet needs another
        // page, a negative result means data is missing.
        while (!damaged && headers < 3) {
            const int got = ogg_stream_packetout(&stream, &packet);
            if (got == 0) break;
            damaged = got < 0 || vorbis_synthesis_headerin(&info, &comment, &packet) != 0;
            if (!damaged) ++headers;
        }
    }
    // Every way out of the loop arrives here, and the stream was set up only if a page was found.
    if (haveStream) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Tested before the header count, since a second stream can end the loop before the third
    // header and is then the real reason.
    if (second) return engine::Problem{.what = "holds more than one stream; a sound must be one Vorbis stream"};
    if (headers < 3)
        return engine::Problem{.what = "is not a readable Ogg Vorbis file (its headers are missing or damaged)"};
    return engine::Done{};
}

}  // namespace

OggDecoder::OggDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because destroying the unique_ptr needs the complete State.
OggDecoder::~OggDecoder() = default;

engine::Result<std::unique_ptr<OggDecoder>> OggDecoder::open(ByteSpan bytes) {
    if (auto readable = structureReadable(bytes); !readable) return readable.problem();
    // Lives on the heap because libvorbisfile keeps its address as the data source; moving the
    // unique_ptr later does not change that address.
    auto state = std::make_unique<State>();
    state->bytes = bytes;
    // On failure ov_open_callbacks clears what it opened itself.
    if (int err = ov_open_callbacks(state.get(), &state->file, nullptr, 0, kMemory); err != 0)
        return engine::Problem{.what = "is not a readable Ogg Vorbis file (decoder error " + std::to_string(err) + ")"};
    // From here on each refusal closes the file through State's destructor.
    state->opened = true;
    OggVorbis_File& f = state->file;
    if (ov_streams(&f) != 1)
        return engine::Problem{.what = "holds " + std::to_string(ov_streams(&f)) +
                                       " chained streams; a sound must be one stream"};
    const vorbis_info* vi = ov_info(&f, 0);
    // Without stream info the rate becomes 0 and is refused below; a failed length query is
    // negative and is refused too.
    OggInfo info{vi ? vi->channels : 0, vi ? vi->rate : 0, ov_pcm_total(&f, 0)};
    if (info.sampleRate != 44100)
        return engine::Problem{.what = "has a sample rate of " + std::to_string(info.sampleRate) +
                                       " Hz; sounds must be 44100 Hz"};
    if (info.channels < 1 || info.channels > 2) return engine::Problem{.what = "must be mono or stereo"};
    if (info.frames < 0 || info.frames > limits::kSoundFrames)
        return engine::Problem{.what = "states a length of " + std::to_string(info.frames) +
                                       " samples; a sound may last at most an hour"};
    auto decoder = std::unique_ptr<OggDecoder>(new OggDecoder(std::move(state)));
    decoder->info_ = info;
    return decoder;
}

bool OggDecoder::seek(int64_t frame) { return ov_pcm_seek(&state_->file, frame) == 0; }

// Loops because libvorbisfile may return fewer frames than asked for. Damage met after some frames
// returns those frames; -1 comes only from a call that decoded none.
int OggDecoder::readStereo(float* out, int frames) {
    int got = 0, holes = 0;
    while (got < frames) {
        float** planes = nullptr;
        int section = 0;
        long n = ov_read_float(&state_->file, &planes, frames - got, &section);
        // Up to 63 gaps are passed over per call; the 64th is treated as damage, which bounds the
        // loop.
        if (n == OV_HOLE && ++holes < 64) continue;  // a gap in the stream: decoding goes on after it
        if (n < 0) return got > 0 ? got : -1;
        if (n == 0) break;
        // The planes belong to the decoder and hold only until its next read, so they are copied
        // out at once.
        const float* left = planes[0];
        const float* right = info_.channels == 2 ? planes[1] : planes[0];
        float* to = out + size_t(got) * 2;
        for (long i = 0; i < n; ++i) {
            to[2 * i] = left[i];
            to[2 * i + 1] = right[i];
        }
        got += int(n);
    }
    return got;
}

}  // namespace bundle
