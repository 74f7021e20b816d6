// Sound: sources, the mixer, generated sound with its playback channel, and the microphone.
//
// All output is 44.1 kHz stereo float, produced one tick at a time: tick k covers output
// frames [k * 44100 / fps, (k + 1) * 44100 / fps). What sounds during a tick is decided by the
// clip tree after the tick's frame moves:
//  - a streamed sound sounds while its clip plays through the frames it lies on, from the
//    position of the frame the clip stands on. A clip that plays on from one frame to the next
//    continues the sound seamlessly; any other move (a go-to, a wrap, playing on after a stop)
//    re-seeks to the frame's position, so the sound always follows the playhead;
//  - generated sound asks its handler for blocks of up to 8192 frames when it needs more;
//  - one global volume scales everything.
//
// Everything here runs on the engine's thread; a platform backend only moves finished blocks
// to its device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "handlers.h"

namespace engine {

constexpr int kSampleRate = 44100;

// A sound's samples, readable at any frame position. Mono sources are spread to both sides.
class SoundSource {
public:
    virtual ~SoundSource() = default;
    virtual int64_t frames() const = 0;
    virtual int channels() const = 0;
    // Writes `count` frames from `position` as interleaved stereo into `out`; positions
    // outside the sound give silence. Returns false if the data could not be read; the block
    // is then silent, never what `out` held before.
    virtual bool read(int64_t position, int count, float* out) = 0;
    // False while the sound's data is still on its way (a browser fetching the course as it
    // runs): the runner then waits for it rather than letting it sound as silence.
    virtual bool ready() const { return true; }
};

// Samples held in memory (interleaved, 1 or 2 channels).
class PcmSource : public SoundSource {
public:
    PcmSource(std::vector<float> samples, int channels);
    int64_t frames() const override;
    int channels() const override { return channels_; }
    bool read(int64_t position, int count, float* out) override;
    const std::vector<float>& samples() const { return samples_; }

private:
    std::vector<float> samples_;
    int channels_;
};

// A sound transform as the logic holds it: volume 0 (silent) to 1 (full), pan -1..1.
struct SoundTransform {
    double volume = 1;
    double pan = 0;
};

// What a generated sound's handler fills: up to `maxFrames` stereo frames appended to
// `data` (left, right, left, right ...).
struct SampleRequest {
    std::vector<float>& data;
    int maxFrames;
    int64_t position;  // frames already requested from this sound
};

class Mixer;

// The playback of a generated sound. Stopping it ends the sound at once without a completion
// notice; otherwise the notice comes once the ended sound has played out.
class SoundChannel {
public:
    void stop();
    bool playing() const { return playing_; }
    HandlerList<>& completeHandlers() { return complete_; }

private:
    friend class Mixer;
    friend class GeneratedSound;
    HandlerList<> complete_;
    Mixer* mixer_ = nullptr;
    bool playing_ = true;
};

class GeneratedSound : public std::enable_shared_from_this<GeneratedSound> {
public:
    static constexpr int kMaxBlock = 8192;
    // An answer shorter than this cannot keep the sound going: it plays out and ends.
    static constexpr int kMinBlock = 2048;

    explicit GeneratedSound(Mixer& mixer) : mixer_(&mixer) {}
    HandlerList<SampleRequest&>& sampleDataHandlers() { return sampleData_; }
    // Starts a playback and returns its channel; an earlier playback of this sound goes on.
    std::shared_ptr<SoundChannel> play();

private:
    friend class Mixer;
    HandlerList<SampleRequest&> sampleData_;
    Mixer* mixer_;
};

class Mixer {
public:
    void setVolume(const SoundTransform& t) { transform_ = t; }
    const SoundTransform& transform() const { return transform_; }

    // One streamed voice sounding in the coming tick.
    struct StreamVoice {
        const void* clip;         // with `sound`, identifies the voice across ticks
        const void* sound;
        SoundSource* source;
        int64_t position;         // where the frame the clip stands on lies in the sound
        bool continues;           // the clip moved on by exactly one frame since last tick
    };
    // Mixes `frames` output frames into `out` (interleaved stereo, overwritten), given the
    // streams that sound now. Completion notices are queued; `takeNotices` hands them out.
    void mix(const std::vector<StreamVoice>& streams, int frames, float* out);
    // A tick whose sound nobody takes: everything mix() does but reading and adding samples.
    // Stream cursors move on, generated sound asks for its blocks and plays them out, and its
    // completion notices come at the same tick, so mixing can start again at any tick and
    // give exactly the samples it would have given had it mixed all along.
    void follow(const std::vector<StreamVoice>& streams, int frames);
    std::vector<std::function<void()>> takeNotices();
    // A tick in which nothing sounds: what mix() would do with no streams and no generated
    // sound playing, without touching any samples.
    void mixNothing() {
        streams_.clear();
        late_.clear();
    }
    // Whether the last mix() lacks what a stream whose data is still on its way (not ready)
    // could not give; fillLate() adds it into that mix's block (`out`, the same samples) once
    // every such stream's data has come, scaled as the rest of the block was, so the sound
    // starts whole at its frame. False while some are still on their way.
    bool late() const { return !late_.empty(); }
    bool fillLate(float* out);

    bool generatedPlaying() const;
    // Forgets the sample and completion handlers of `owner` in every playback.
    void dropOwner(const void* owner);
    void stopAllGenerated();

private:
    friend class GeneratedSound;
    friend class SoundChannel;
    void start(std::shared_ptr<GeneratedSound> sound, std::shared_ptr<SoundChannel> channel);
    void stop(SoundChannel* channel);
    struct StreamState {
        const void* clip;
        const void* sound;
        int64_t cursor;
    };
    struct GeneratedPlayback {
        std::shared_ptr<GeneratedSound> sound;
        std::shared_ptr<SoundChannel> channel;
        std::vector<float> queue;  // stereo frames waiting to be played
        size_t queueStart = 0;
        int64_t requested = 0;
        bool ended = false;
        bool stopped = false;  // stopped while the mixer was busy with the list
    };
    // Both take `out` null when the samples are not wanted.
    void mixStreams(const std::vector<StreamVoice>& streams, int frames, float* out);
    void mixAllGenerated(int frames, float* out);
    void mixGenerated(GeneratedPlayback& p, int frames, float* out);

    SoundTransform transform_;
    std::vector<StreamState> streams_, nextStreams_;
    std::vector<GeneratedPlayback> generated_;
    // A sample handler may start or stop playbacks while the mixer walks the list: starts wait
    // here and stops only mark the playback until the walk is over.
    std::vector<GeneratedPlayback> startedWhileMixing_;
    bool mixing_ = false;
    std::vector<std::function<void()>> notices_;
    std::vector<float> scratch_;
    struct LateRead {
        SoundSource* source;
        int64_t cursor;
        int frames;
    };
    std::vector<LateRead> late_;
    float lateLeft_ = 1, lateRight_ = 1;  // the scaling of the block the late reads belong to
};

// The device's default microphone as the logic sees it. The platform delivers blocks of mono
// float samples through the engine; while no handler is registered nothing is delivered.
class Microphone {
public:
    void setSilenceLevel(double level, int timeoutMs) { silenceLevel_ = level; silenceTimeout_ = timeoutMs; }
    void setGain(double gain) { gain_ = gain; }
    void setRate(int kHz) { rate_ = kHz; }
    double gain() const { return gain_; }
    int rate() const { return rate_; }
    double silenceLevel() const { return silenceLevel_; }

    HandlerList<const float*, int>& sampleDataHandlers() { return sampleData_; }
    bool listening() const { return !sampleData_.empty(); }
    // Called by the platform (through the engine) with each captured block.
    void deliver(const float* samples, int count);
    // The platform's word on why capture cannot work (no device, permission refused) and how
    // to mend it, or empty while it works. Fields marked for it show it on screen.
    void setProblem(std::string text) { problem_ = std::move(text); }
    const std::string& problem() const { return problem_; }

private:
    HandlerList<const float*, int> sampleData_;
    double silenceLevel_ = 10;
    int silenceTimeout_ = -1;
    double gain_ = 50;
    int rate_ = 44;
    std::string problem_;
};

}  // namespace engine
