// The device services on a desktop: display mode, keep-awake, leaving, web addresses and the
// microphone permission (a desktop has no permission model: always granted).
#pragma once

#include <SDL.h>

#include <string>

#include "engine/services.h"

namespace platform {

class SdlServices : public engine::DeviceServices {
public:
    // `windowedOnly` keeps a development window in a window whatever the logic asks.
    explicit SdlServices(bool windowedOnly) : windowedOnly_(windowedOnly) {}
    void attach(SDL_Window* window);

    void setDisplayMode(engine::DisplayMode mode) override;
    void setKeepAwake(bool awake) override;
    void setStageAlign(engine::StageAlign) override {}  // top-left is the only alignment
    void setScaleMode(engine::ScaleMode) override {}    // exact fit is the only scale mode
    void leave(int code) override;
    void openUrl(const std::string& url) override;
    bool microphonePermissionGranted() override { return true; }
    void requestMicrophonePermission() override {}

    bool leaving() const { return leaving_; }
    int exitCode() const { return exitCode_; }
    engine::DisplayMode displayMode() const { return mode_; }

private:
    void applyDisplayMode();
    SDL_Window* window_ = nullptr;
    bool windowedOnly_;
    engine::DisplayMode mode_ = engine::DisplayMode::FullScreenInteractive;
    bool leaving_ = false;
    int exitCode_ = 0;
};

}  // namespace platform
