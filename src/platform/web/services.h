// The device services in a browser tab: full screen, keep-awake through a screen wake lock,
// new tabs for web addresses, the microphone permission of the site, and leaving, which ends
// the run and leaves a plain page behind (a tab cannot close itself).
#pragma once

#include "engine/services.h"

namespace web {

class Services : public engine::DeviceServices {
public:
    void setDisplayMode(engine::DisplayMode mode) override;
    void setKeepAwake(bool awake) override;
    // The stage always fills the canvas from the top-left; nothing else is offered.
    void setStageAlign(engine::StageAlign) override {}
    void setScaleMode(engine::ScaleMode) override {}
    void leave(int code) override;
    void openUrl(const std::string& url) override;
    bool microphonePermissionGranted() override;
    void requestMicrophonePermission() override;

    bool leaving() const { return leaving_; }
    int exitCode() const { return exitCode_; }

private:
    bool leaving_ = false;
    int exitCode_ = 0;
};

}  // namespace web
