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
#include "reader.h"

namespace bundle {

namespace {

// Ogg Vorbis decoded on demand. Only a few decoders stay open at once (each holds a few
// hundred kilobytes of state); a sound whose decoder was closed reopens it when it sounds.
class OggSource : public engine::SoundSource {
public:
    static std::shared_ptr<OggSource> open(std::vector<unsigned char> bytes, std::string& error) {
        auto s = std::shared_ptr<OggSource>(new OggSource(std::move(bytes)));
        // The container tells what start-up needs; the decoder opens when the sound first sounds.
        OggInfo info;
        if (!readOggInfo(s->bytes_.data(), s->bytes_.size(), info, error)) {
            // A file refused by its pages is damaged anyway; the decoder's own checks, when
            // they refuse it too, say more precisely why.
            std::string why;
            if (!OggDecoder::open(s->bytes_, why)) error = why;
            return nullptr;
        }
        s->channels_ = info.channels;
        s->frames_ = info.frames;
        if (info.sampleRate != engine::kSampleRate) {
            error = "has a sample rate of " + std::to_string(info.sampleRate) + " Hz; sounds must be 44100 Hz";
            return nullptr;
        }
        if (s->channels_ < 1 || s->channels_ > 2) {
            error = "must be mono or stereo";
            return nullptr;
        }
        if (s->frames_ > limits::kSoundFrames) {
            error = "is longer than an hour";
            return nullptr;
        }
        return s;
    }

    ~OggSource() override { close(); }
    int64_t frames() const override { return frames_; }
    int channels() const override { return channels_; }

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
        silence(position, begin);
        if (!ensureOpen()) return false;
        if (begin != cursor_) {
            if (!decoder_->seek(begin)) return false;
            cursor_ = begin;
        }
        const int got = decoder_->readStereo(out + (begin - position) * 2, int(end - begin));
        if (got < 0) return false;
        cursor_ = begin + got;
        silence(cursor_, position + count);
        return true;
    }

private:
    explicit OggSource(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    // Never freed: sources held by other statics may outlive any static list.
    static std::list<OggSource*>& openOnes() {
        static auto* list = new std::list<OggSource*>;
        return *list;
    }
    static constexpr size_t kMaxOpen = 8;

    bool ensureOpen() {
        auto& list = openOnes();
        if (decoder_) {
            list.remove(this);
            list.push_front(this);
            return true;
        }
        while (list.size() >= kMaxOpen) list.back()->close();
        std::string why;
        decoder_ = OggDecoder::open(bytes_, why);
        if (!decoder_) return false;
        cursor_ = 0;
        list.push_front(this);
        return true;
    }

    void close() {
        if (!decoder_) return;
        decoder_.reset();
        openOnes().remove(this);
    }

    std::vector<unsigned char> bytes_;
    std::unique_ptr<OggDecoder> decoder_;
    int64_t cursor_ = 0;
    int64_t frames_ = 0;
    int channels_ = 1;
};

}  // namespace

engine::Result<WavSound> readWav(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (!readWholeFile(path, bytes)) return engine::Problem{.file = path, .what = "cannot be read"};
    WavSound sound;
    std::string why;
    if (!decodeWav(bytes, sound, why)) return engine::Problem{.file = path, .what = why};
    return sound;
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int channels, int rate) {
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

engine::Result<std::shared_ptr<engine::SoundSource>> openSound(std::vector<unsigned char> bytes) {
    std::string error;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        if (auto source = OggSource::open(std::move(bytes), error)) return std::shared_ptr<engine::SoundSource>(source);
        return engine::Problem{.what = error};
    }
    WavSound sound;
    if (!decodeWav(bytes, sound, error)) {
        if (error == "is not a WAV file") error = "is neither an Ogg Vorbis nor a WAV file";
        return engine::Problem{.what = error};
    }
    if (sound.rate != engine::kSampleRate)
        return engine::Problem{.what = "has a sample rate of " + std::to_string(sound.rate) + " Hz; sounds must be 44100 Hz"};
    return std::shared_ptr<engine::SoundSource>(
        std::make_shared<engine::PcmSource>(std::move(sound.samples), sound.channels));
}

}  // namespace bundle
