// The device services every backend starts from: each request of the logic is kept as state
// (display mode, keep-awake, leaving and its code, web addresses asked for, the microphone
// permission). The headless backend uses it as it stands; a real backend derives from it and
// also carries each request out on its device.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/services.h"

namespace platform {

class Services : public engine::DeviceServices {
public:
    void setDisplayMode(engine::DisplayMode mode) override { displayMode = mode; }
    void setKeepAwake(bool awake) override { keepAwake = awake; }
    void setStageAlign(engine::StageAlign) override { stageAligned = true; }
    void setScaleMode(engine::ScaleMode) override { exactFit = true; }
    // The first code asked for wins: leaving is not undone.
    void leave(int code) override {
        if (!exitCode) exitCode = code;
    }
    void openUrl(const std::string& url) override { openedUrls.push_back(url); }
    bool microphonePermissionGranted() override { return permissionGranted; }
    void requestMicrophonePermission() override { ++permissionRequests; }

    bool leaving() const { return exitCode.has_value(); }

    engine::DisplayMode displayMode = engine::DisplayMode::Windowed;
    bool keepAwake = false, stageAligned = false, exactFit = false;
    std::optional<int> exitCode;
    std::vector<std::string> openedUrls;
    bool permissionGranted = true;
    int permissionRequests = 0;
};

}  // namespace platform
