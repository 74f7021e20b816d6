/*
 * Produces the stereo samples of one tick from the streams that sound and the generated playbacks
 * under way. Streams come first because the first of them overwrites the block; generated sound is
 * then added, and the volume and pan scaling comes last. Between ticks the mixer keeps a cursor
 * for each stream and a queue for each playback, and these move on even when no samples are
 * wanted. Streams whose data has not come are noted as late reads, to be added afterwards with the
 * scaling of that same block. Completion notices are only queued during a tick and handed over
 * separately.
 */
#include "sound.h"

#include <algorithm>
#include <cstring>

namespace engine {

// Only a count of 2 means stereo; other counts are read as mono.
PcmSource::PcmSource(std::vector<float> samples, int channels)
    : samples_(std::move(samples)), channels_(channels == 2 ? 2 : 1) {}

int64_t PcmSource::frames() const { return int64_t(samples_.size()) / channels_; }

// A block may straddle either end of the sound: from position -2 with count 4, two silent frames
// come before frames 0 and 1.
bool PcmSource::read(int64_t position, int count, float* out) {
    const int64_t total = frames();
    for (int i = 0; i < count; ++i) {
        int64_t f = position + i;
        float l = 0, r = 0;
        if (f >= 0 && f < total) {
            l = samples_[size_t(f * channels_)];
            r = channels_ == 2 ? samples_[size_t(f * 2 + 1)] : l;
        }
        out[2 * i] = l;
        out[2 * i + 1] = r;
    }
    return true;
}

void SoundChannel::stop() {
    if (mixer_) mixer_->stop(this);
    playing_ = false;
}

// The sound must already be owned by a shared_ptr, or shared_from_this throws. The playback shares
// ownership of both sound and channel, so they last until it is removed.
std::shared_ptr<SoundChannel> GeneratedSound::play() {
    auto channel = std::make_shared<SoundChannel>();
    channel->mixer_ = mixer_;
    mixer_->start(shared_from_this(), channel);
    return channel;
}

// Adding to `generated_` during the walk could move its elements while mixGenerated still holds a
// reference to one.
void Mixer::start(std::shared_ptr<GeneratedSound> sound, std::shared_ptr<SoundChannel> channel) {
    GeneratedPlayback p;
    p.sound = std::move(sound);
    p.channel = std::move(channel);
    (mixing_ ? startedWhileMixing_ : generated_).push_back(std::move(p));
}

void Mixer::stop(SoundChannel* channel) {
    auto isIt = [&](const GeneratedPlayback& p) { return p.channel.get() == channel; };
    std::erase_if(startedWhileMixing_, isIt);
    if (!mixing_) {
        std::erase_if(generated_, isIt);
        return;
    }
    for (auto& p : generated_)
        if (isIt(p)) p.stopped = true;
}

void Mixer::dropOwner(const void* owner) {
    for (auto& p : generated_) {
        p.sound->sampleData_.removeOwner(owner);
        p.channel->complete_.removeOwner(owner);
    }
}

bool Mixer::generatedPlaying() const { return !generated_.empty() || !startedWhileMixing_.empty(); }

void Mixer::stopAllGenerated() {
    for (auto& p : generated_) p.channel->playing_ = false;
    for (auto& p : startedWhileMixing_) p.channel->playing_ = false;
    generated_.clear();
    startedWhileMixing_.clear();
}

void Mixer::mix(const std::vector<StreamVoice>& streams, int frames, float* out) {
    late_.clear();
    mixStreams(streams, frames, out);
    mixAllGenerated(frames, out);

    // Full volume, centred, is the common case: multiplying by one changes no sample.
    const float volume = float(std::max(0.0, transform_.volume));
    // Pan only lowers the opposite side: volume 0.5 with pan 0.5 gives left 0.25 and right 0.5.
    const float pan = float(std::clamp(transform_.pan, -1.0, 1.0));
    const float left = volume * (pan > 0 ? 1 - pan : 1), right = volume * (pan < 0 ? 1 + pan : 1);
    // Stored before the early return, so fillLate also has the right scaling for an unscaled
    // block.
    lateLeft_ = left;
    lateRight_ = right;
    if (left == 1 && right == 1) return;
    for (int i = 0; i < frames; ++i) {
        out[2 * i] *= left;
        out[2 * i + 1] *= right;
    }
}

void Mixer::follow(const std::vector<StreamVoice>& streams, int frames) {
    late_.clear();
    mixStreams(streams, frames, nullptr);
    mixAllGenerated(frames, nullptr);
}

// The first stream is read straight into `out`, the others added to it; with no stream `out`
// starts silent.
void Mixer::mixStreams(const std::vector<StreamVoice>& streams, int frames, float* out) {
    const size_t samples = size_t(frames) * 2;
    if (out && streams.empty()) std::fill(out, out + samples, 0.0f);
    if (out && streams.size() > 1) scratch_.resize(samples);
    std::vector<StreamState>& next = nextStreams_;
    next.clear();
    for (const StreamVoice& v : streams) {
        int64_t cursor = v.position;
        // A voice that continues but was absent last tick has no cursor and falls back to its
        // frame's position. With ticks of 1470 frames, one that began at 0 goes on at 1470, then
        // 2940.
        if (v.continues) {
            for (const StreamState& s : streams_)
                if (s.clip == v.clip && s.sound == v.sound) cursor = s.cursor;
        }
        // Recorded before the readiness check, so a late voice keeps its place in time.
        next.push_back({v.clip, v.sound, cursor + frames});
        if (!out) continue;
        const bool first = next.size() == 1;
        if (!v.source->ready()) {
            // Read into the block once the data comes (fillLate); silent until then.
            late_.push_back({v.source, cursor, frames});
            // Later voices add to `out`, so it must not keep its old contents.
            if (first) std::fill(out, out + samples, 0.0f);
            continue;
        }
        float* to = first ? out : scratch_.data();
        v.source->read(cursor, frames, to);  // silent where it cannot be read
        if (!first)
            for (size_t i = 0; i < samples; ++i) out[i] += to[i];
    }
    streams_.swap(next);
}

bool Mixer::fillLate(float* out) {
    // All sources are checked before any is added; otherwise a repeated call would add the early
    // ones twice.
    for (const LateRead& r : late_)
        if (!r.source->ready()) return false;
    for (const LateRead& r : late_) {
        scratch_.resize(size_t(r.frames) * 2);
        r.source->read(r.cursor, r.frames, scratch_.data());
        for (int i = 0; i < r.frames; ++i) {
            out[2 * i] += scratch_[2 * i] * lateLeft_;
            out[2 * i + 1] += scratch_[2 * i + 1] * lateRight_;
        }
    }
    late_.clear();
    return true;
}

void Mixer::mixAllGenerated(int frames, float* out) {
    mixing_ = true;
    for (size_t i = 0; i < generated_.size(); ++i)
        if (!generated_[i].stopped) mixGenerated(generated_[i], frames, out);
    mixing_ = false;
    // Stopped playbacks go before the search for finished ones, so they give no notice.
    std::erase_if(generated_, [](const GeneratedPlayback& p) { return p.stopped; });
    // These join after the walk and are first heard in the next tick.
    for (auto& p : startedWhileMixing_) generated_.push_back(std::move(p));
    startedWhileMixing_.clear();
    for (auto it = generated_.begin(); it != generated_.end();) {
        bool done = it->ended && it->queueStart >= it->queue.size();
        if (!done) { ++it; continue; }
        auto channel = it->channel;
        channel->playing_ = false;
        notices_.push_back([channel] { channel->complete_.call(); });
        it = generated_.erase(it);
    }
}

// `queueStart` counts floats, `available` counts frames. With ticks of 1470 frames, a block of
// 8192 lasts five ticks; the 842 frames left are too few for the sixth, so the handler is asked
// again at position 8192. An answer of 2047 frames or fewer is still played, but sets `ended`.
void Mixer::mixGenerated(GeneratedPlayback& p, int frames, float* out) {
    auto available = [&] { return int((p.queue.size() - p.queueStart) / 2); };
    while (available() < frames && !p.ended) {
        if (p.queueStart > 0) {
            p.queue.erase(p.queue.begin(), p.queue.begin() + long(p.queueStart));
            p.queueStart = 0;
        }
        std::vector<float> block;
        SampleRequest request{block, GeneratedSound::kMaxBlock, p.requested};
        p.sound->sampleData_.call(request);
        // Frames past the limit and an odd last sample are dropped.
        int got = std::min(int(block.size() / 2), GeneratedSound::kMaxBlock);
        p.queue.insert(p.queue.end(), block.begin(), block.begin() + got * 2);
        p.requested += got;
        if (got < GeneratedSound::kMinBlock) p.ended = true;
    }
    int take = std::min(available(), frames);
    if (out) {
        const float* src = p.queue.data() + p.queueStart;
        for (int i = 0; i < take * 2; ++i) out[i] += src[i];
    }
    p.queueStart += size_t(take) * 2;
}

std::vector<std::function<void()>> Mixer::takeNotices() {
    std::vector<std::function<void()>> out;
    // The swap empties the queue, so each notice is handed out once.
    out.swap(notices_);
    return out;
}

void Microphone::deliver(const float* samples, int count) {
    if (count > 0) sampleData_.call(samples, count);
}

}  // namespace engine
