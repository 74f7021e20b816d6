// The device services in a browser tab: full screen, keep-awake through a screen wake lock,
// new tabs for web addresses, the site's microphone permission, and leaving, which ends the
// run and leaves a plain page behind (a tab cannot close itself). Each request is also kept
// as state, as every backend's services do.
#pragma once

#include <functional>
#include <string>

#include "platform/services.h"

namespace platform::web {

class WebServices : public Services {
public:
    // Where refusals are told (a web address that is not one); the program decides how they
    // reach the learner.
    void setNotices(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }

    void setDisplayMode(engine::DisplayMode mode) override;
    void setKeepAwake(bool awake) override;
    void leave(int code) override;
    void openUrl(const std::string& url) override;
    bool microphonePermissionGranted() override;
    void requestMicrophonePermission() override;

private:
    std::function<void(const std::string&)> notice_ = [](const std::string&) {};
};

}  // namespace platform::web
