#include "audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <list>

#include "decoders/limits.h"
#include "decoders/ogg_info.h"
#include "decoders/ogg_sound.h"
#include "decoders/wav_sound.h"

namespace bundle {

namespace {

// Ogg Vorbis decoded on demand from the file's compressed bytes, which are held only while the
// sound is open. Only a few sounds stay open at once (each holds its file and a few hundred
// kilobytes of decoder state); a sound that ended or was closed for another reads its file
// again, in one sized read, when it next sounds.
class OggSource : public engine::SoundSource {
public:
    // The container tells what start-up needs; the decoder opens when the sound first sounds.
    static engine::Result<std::shared_ptr<engine::SoundSource>> open(std::shared_ptr<const AssetReader> reader,
                                                                     const std::string& name, const OggInfo& info) {
        if (info.sampleRate != engine::kSampleRate)
            return engine::Problem{.what = "has a sample rate of " + std::to_string(info.sampleRate) +
                                           " Hz; sounds must be 44100 Hz"};
        if (info.channels < 1 || info.channels > 2) return engine::Problem{.what = "must be mono or stereo"};
        if (info.frames > limits::kSoundFrames) return engine::Problem{.what = "is longer than an hour"};
        auto s = std::shared_ptr<OggSource>(new OggSource(std::move(reader), name));
        s->channels_ = info.channels;
        s->frames_ = info.frames;
        return std::shared_ptr<engine::SoundSource>(std::move(s));
    }

    ~OggSource() override { close(); }
    int64_t frames() const override { return frames_; }
    int channels() const override { return channels_; }
    bool ready() const override { return !reader_->pending(name_); }

    // Decodes straight into `out`; only what lies outside the sound, or past where the
    // decoder ended early, is filled with silence.
    bool read(int64_t position, int count, float* out) override {
        int64_t begin = std::max<int64_t>(position, 0), end = std::min<int64_t>(position + count, frames_);
        if (begin >= end) {
            std::fill(out, out + size_t(count) * 2, 0.0f);
            if (position >= frames_) close();
            return true;
        }
        auto silence = [&](int64_t from, int64_t to) {
            std::fill(out + (from - position) * 2, out + (to - position) * 2, 0.0f);
        };
        // Data that cannot be had sounds as silence, never as what the block held before.
        auto failed = [&] {
            silence(position, position + count);
            return false;
        };
        silence(position, begin);
        if (!ensureOpen()) return failed();
        if (begin != cursor_) {
            if (!decoder_->seek(begin)) return failed();
            cursor_ = begin;
        }
        const int got = decoder_->readStereo(out + (begin - position) * 2, int(end - begin));
        if (got < 0) return failed();
        cursor_ = begin + got;
        silence(cursor_, position + count);
        return true;
    }

private:
    OggSource(std::shared_ptr<const AssetReader> reader, std::string name)
        : reader_(std::move(reader)), name_(std::move(name)) {}

    // Never freed: sources held by other statics may outlive any static list.
    static std::list<OggSource*>& openOnes() {
        static auto* list = new std::list<OggSource*>;
        return *list;
    }
    static constexpr size_t kMaxOpen = 8;

    // False when the file can no longer be read or decoded (it changed since it was loaded):
    // the sound is silent then, and tries again when it next sounds.
    bool ensureOpen() {
        auto& list = openOnes();
        if (decoder_) {
            list.remove(this);
            list.push_front(this);
            return true;
        }
        while (list.size() >= kMaxOpen) list.back()->close();
        auto bytes = reader_->read(name_);
        if (!bytes) return false;
        bytes_ = std::move(bytes.value());
        auto decoder = OggDecoder::open(bytes_);
        if (!decoder) {
            letFileGo();
            return false;
        }
        decoder_ = std::move(decoder.value());
        cursor_ = 0;
        list.push_front(this);
        return true;
    }

    void close() {
        if (!decoder_) return;
        decoder_.reset();
        letFileGo();
        openOnes().remove(this);
    }

    // Frees the file's bytes: emptied alone (`bytes_ = {}` or clear()), a vector keeps its
    // room, and every sound once heard would go on holding its file.
    void letFileGo() { Bytes().swap(bytes_); }

    std::shared_ptr<const AssetReader> reader_;
    std::string name_;
    Bytes bytes_;  // the file, while the decoder is open
    std::unique_ptr<OggDecoder> decoder_;
    int64_t cursor_ = 0;
    int64_t frames_ = 0;
    int channels_ = 1;
};

}  // namespace

engine::Result<WavSound> readWav(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (!readWholeFile(path, bytes)) return engine::Problem{.file = path, .what = "cannot be read"};
    auto sound = decodeWav(bytes);
    if (!sound) return engine::Problem{.file = path, .what = sound.problem().what};
    return sound;
}

bool writeWav(const std::string& path, std::span<const float> samples, int channels, int rate) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(char((v >> (8 * i)) & 0xFF)); };
    auto put16 = [&](uint16_t v) { out.put(char(v & 0xFF)); out.put(char(v >> 8)); };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    put32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(uint16_t(channels));
    put32(uint32_t(rate));
    put32(uint32_t(rate * channels * 2));
    put16(uint16_t(channels * 2));
    put16(16);
    out.write("data", 4);
    put32(dataBytes);
    for (float s : samples) put16(uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    return bool(out);
}

namespace {

// The whole file whose ends were read: those, when they hold all of it.
engine::Result<Bytes> wholeFile(const AssetReader& reader, const std::string& name, FileEnds& ends) {
    if (ends.whole()) return std::move(ends.head);
    return reader.read(name);
}

// What an Ogg file's first page and last pages say of it, read without the pages between (a
// narration file is read whole only when it sounds), or why the file cannot be played.
engine::Result<OggInfo> oggInfoOf(const AssetReader& reader, const std::string& name, FileEnds& ends) {
    auto info = readOggInfo(ends.head, ends.tail);
    if (info) return info;
    // Pages larger than the ends read are rare but allowed: the whole file decides.
    const bool sawAll = ends.whole();
    auto whole = wholeFile(reader, name, ends);
    if (!whole) return whole.problem();
    if (!sawAll) info = readOggInfo(whole.value().data(), whole.value().size());
    if (info) return info;
    // A file refused by its pages is damaged anyway; the decoder's own checks, when they
    // refuse it too, say more precisely why.
    auto decoder = OggDecoder::open(whole.value());
    return decoder ? info.problem() : decoder.problem();
}

// The first page of a narration file is some 60 bytes, its last a few kilobytes.
constexpr size_t kOggHeadBytes = 4096, kOggTailBytes = 16384;

}  // namespace

engine::Result<std::shared_ptr<engine::SoundSource>> openSound(std::shared_ptr<const AssetReader> reader,
                                                               const std::string& name, const SoundShape& stated) {
    if (reader->pending(name)) {
        if (!name.ends_with(".ogg")) return engine::Problem{.what = "is still on its way, and only an Ogg sound may be"};
        if (stated.frames <= 0 || stated.channels <= 0)
            return engine::Problem{.what = "is still on its way, so the manifest must give its frames and channels"};
        return OggSource::open(std::move(reader), name, {stated.channels, engine::kSampleRate, stated.frames});
    }
    auto opened = openSound(reader, name);
    if (!opened || stated.frames <= 0) return opened;
    const auto& source = *opened.value();
    if (source.frames() != stated.frames || source.channels() != stated.channels)
        return engine::Problem{.what = "holds " + std::to_string(source.frames()) + " frames in " +
                                       std::to_string(source.channels()) + " channels, but the manifest says " +
                                       std::to_string(stated.frames) + " in " + std::to_string(stated.channels)};
    return opened;
}

engine::Result<std::shared_ptr<engine::SoundSource>> openSound(std::shared_ptr<const AssetReader> reader,
                                                               const std::string& name) {
    auto ends = reader->readEnds(name, kOggHeadBytes, kOggTailBytes);
    if (!ends) return ends.problem();
    const Bytes& head = ends.value().head;
    if (head.size() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0) {
        auto info = oggInfoOf(*reader, name, ends.value());
        if (!info) return info.problem();
        return OggSource::open(std::move(reader), name, info.value());
    }
    // A WAV file is decoded whole.
    auto whole = wholeFile(*reader, name, ends.value());
    if (!whole) return whole.problem();
    const Bytes& bytes = whole.value();
    auto decoded = decodeWav(bytes);
    if (!decoded) {
        if (decoded.problem().what == kNotWav) return engine::Problem{.what = "is neither an Ogg Vorbis nor a WAV file"};
        return decoded.problem();
    }
    WavSound& sound = decoded.value();
    if (sound.rate != engine::kSampleRate)
        return engine::Problem{.what = "has a sample rate of " + std::to_string(sound.rate) + " Hz; sounds must be 44100 Hz"};
    return std::shared_ptr<engine::SoundSource>(
        std::make_shared<engine::PcmSource>(std::move(sound.samples), sound.channels));
}

}  // namespace bundle
