// The headless backend: runs the engine on a virtual clock, for tests and automation.
//
// Each tick first hands the microphone its share of samples (44100 / fps frames, from a WAV
// file, silence, or nothing when there is no microphone), then ticks the engine and keeps the
// tick's mixed sound. Nothing depends on wall-clock time, so every run is the same.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace headless {

class Services : public engine::DeviceServices {
public:
    void setDisplayMode(engine::DisplayMode mode) override { displayMode = mode; }
    void setKeepAwake(bool awake) override { keepAwake = awake; }
    void setStageAlign(engine::StageAlign) override { stageAligned = true; }
    void setScaleMode(engine::ScaleMode) override { exactFit = true; }
    void leave(int code) override {
        if (!exitCode) exitCode = code;
    }
    void openUrl(const std::string& url) override { openedUrls.push_back(url); }
    bool microphonePermissionGranted() override { return permissionGranted; }
    void requestMicrophonePermission() override { ++permissionRequests; }

    engine::DisplayMode displayMode = engine::DisplayMode::Windowed;
    bool keepAwake = false, stageAligned = false, exactFit = false;
    std::optional<int> exitCode;
    std::vector<std::string> openedUrls;
    bool permissionGranted = true;
    int permissionRequests = 0;
};

class Host {
public:
    enum class MicSource { None, Silence, File };

    Host(const engine::Library& library, const engine::LogicRegistry& registry);
    engine::Engine& engine() { return engine_; }
    Services& services() { return services_; }

    void start() { engine_.start(); }
    void tick(int count = 1);

    // What the microphone delivers from now on. Returns false (with a reason) if the WAV file
    // cannot be read or is not 44.1 kHz.
    bool setMicrophoneFile(const std::string& wav, std::string& error);
    void setMicrophone(MicSource source) { mic_ = source; }

    // All sound mixed since start, interleaved stereo at 44.1 kHz.
    const std::vector<float>& audio() const { return audio_; }

private:
    void feedMicrophone(int frames);

    Services services_;
    engine::Engine engine_;
    MicSource mic_ = MicSource::Silence;
    std::vector<float> micSamples_;
    size_t micPosition_ = 0;
    std::vector<float> audio_;
};

}  // namespace headless
