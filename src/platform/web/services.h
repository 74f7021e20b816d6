// The device services in a browser tab: full screen, keep-awake through a screen wake lock,
// new tabs for web addresses, the site's microphone permission, and leaving, which ends the
// run and leaves a plain page behind (a tab cannot close itself). Each request is also kept
// as state, as every backend's services do.
#pragma once

#include "platform/services.h"

namespace platform::web {

class WebServices : public Services {
public:
    void setDisplayMode(engine::DisplayMode mode) override;
    void setKeepAwake(bool awake) override;
    void leave(int code) override;
    void openUrl(const std::string& url) override;
    bool microphonePermissionGranted() override;
    void requestMicrophonePermission() override;
};

}  // namespace platform::web
