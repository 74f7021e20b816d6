#include "headless.h"

#include <algorithm>

#include "bundle/audio.h"

namespace platform::headless {

engine::Status Microphone::open() {
    open_ = true;
    mark_ = clock_->previous();
    return engine::Done{};
}

void Microphone::take(std::vector<float>& out) {
    out.assign(size_t(std::max<int64_t>(0, clock_->now() - mark_)), 0.0f);
    mark_ = clock_->now();
    for (float& sample : out) {
        if (position_ >= samples_.size()) break;
        sample = samples_[position_++];
    }
}

void Microphone::useSamples(std::vector<float> samples) {
    samples_ = std::move(samples);
    position_ = 0;
}

Host::Host(const engine::Library& library, const engine::LogicRegistry& registry)
    : runner_(library, registry, services_) {
    runner_.setClock(clock_);
    runner_.setMicrophone(&microphone_);
}

void Host::tick(int count) {
    for (int i = 0; i < count; ++i) pacedByDevice_ ? tickByDevice() : tickByClock();
}

void Host::tickByClock() {
    const int64_t before = engine().ticks();
    clock_.advance(engine().framesInTick(before));
    runner_.step();
    if (engine().ticks() == before) return;  // left, or nothing was due
    if (keepAudio_) keep(engine().tickAudio());
}

void Host::tickByDevice() {
    const int64_t before = engine().ticks();
    if (!device_.started()) {
        // The first blocks go in before the device starts, so it never plays a gap first.
        runner_.step();
        device_.start();
    }
    // A tick's sound lasts longer than a block, so the device asks for one within a few
    // refreshes; past that bound the course has stopped ticking (it left).
    const int64_t most = 4 * (engine().framesInTick(before) + device_.blockFrames()) / kRefreshFrames;
    for (int64_t n = 0; n < most && engine().ticks() == before && !services_.leaving(); ++n) {
        clock_.advance(kRefreshFrames);
        runner_.step();
    }
}

void Host::paceByDevice(int blockFrames) {
    device_ = Device(clock_, blockFrames);
    device_.setTap([this](const std::vector<float>& block) {
        if (keepAudio_) keep(block);
    });
    pacedByDevice_ = true;
    runner_.setSoundSink(&device_);
}

void Host::keep(const std::vector<float>& block) {
    audio_.insert(audio_.end(), block.begin(), block.end());
    // A ring, trimmed once it holds twice its length: each sample is moved at most once.
    if (keptSamples_ != kKeepAll && audio_.size() >= 2 * keptSamples_)
        audio_.erase(audio_.begin(), audio_.end() - long(keptSamples_));
}

std::span<const float> Host::audio() const {
    std::span<const float> all = audio_;
    return keptSamples_ == kKeepAll || all.size() <= keptSamples_ ? all : all.last(keptSamples_);
}

void Host::mixAudio(bool on) {
    mixAudio_ = on;
    runner_.setMixWanted(mixAudio_ || keepAudio_);
}

void Host::keepAudio(bool on, size_t lastFrames) {
    keepAudio_ = on;
    keptSamples_ = lastFrames * 2;
    if (keptSamples_ != kKeepAll) audio_.reserve(2 * keptSamples_ + 2 * 4096);
    runner_.setMixWanted(mixAudio_ || keepAudio_);
}

void Host::setMicrophone(MicSource source) {
    if (source == MicSource::None) return runner_.setMicrophone(nullptr);
    if (source == MicSource::Silence) microphone_.useSilence();
    runner_.setMicrophone(&microphone_);
}

engine::Status Host::setMicrophoneFile(const std::string& wav) {
    auto sound = bundle::readWav(wav);
    if (!sound) return engine::Problem{.what = wav + " " + sound.problem().what};
    const auto& [samples, channels, rate] = sound.value();
    if (rate != engine::kSampleRate)
        return engine::Problem{.what = wav + " has a sample rate of " + std::to_string(rate) +
                                       " Hz; the microphone delivers 44100 Hz"};
    // The microphone is mono: a stereo file is folded down.
    std::vector<float> mono;
    for (size_t i = 0; i + size_t(channels) <= samples.size(); i += size_t(channels))
        mono.push_back(channels == 2 ? (samples[i] + samples[i + 1]) / 2 : samples[i]);
    microphone_.useSamples(std::move(mono));
    setMicrophone(MicSource::File);
    return engine::Done{};
}

}  // namespace platform::headless
