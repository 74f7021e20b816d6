#include "headless.h"

#include "bundle/audio.h"

namespace headless {

Host::Host(const engine::Library& library, const engine::LogicRegistry& registry)
    : engine_(library, registry, services_) {}

void Host::tick(int count) {
    for (int i = 0; i < count; ++i) {
        feedMicrophone(engine_.framesInTick(engine_.ticks()));
        engine_.tick();
        const auto& block = engine_.tickAudio();
        audio_.insert(audio_.end(), block.begin(), block.end());
    }
}

void Host::feedMicrophone(int frames) {
    // A real microphone delivers only while someone listens; so does this one.
    if (mic_ == MicSource::None || !engine_.microphone().listening()) return;
    std::vector<float> block(size_t(frames), 0.0f);
    if (mic_ == MicSource::File) {
        for (int i = 0; i < frames && micPosition_ < micSamples_.size(); ++i) block[size_t(i)] = micSamples_[micPosition_++];
    }
    engine_.deliverMicrophone(block.data(), frames);
}

bool Host::setMicrophoneFile(const std::string& wav, std::string& error) {
    std::vector<float> samples;
    int channels = 0, rate = 0;
    if (!bundle::readWav(wav, samples, channels, rate, error)) {
        error = wav + " " + error;
        return false;
    }
    if (rate != engine::kSampleRate) {
        error = wav + " has a sample rate of " + std::to_string(rate) + " Hz; the microphone delivers 44100 Hz";
        return false;
    }
    // The microphone is mono: a stereo file is folded down.
    micSamples_.clear();
    for (size_t i = 0; i + size_t(channels) <= samples.size(); i += size_t(channels))
        micSamples_.push_back(channels == 2 ? (samples[i] + samples[i + 1]) / 2 : samples[i]);
    micPosition_ = 0;
    mic_ = MicSource::File;
    return true;
}

}  // namespace headless
