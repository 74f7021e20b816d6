// The device services on a desktop: display mode, keep-awake, leaving, web addresses and the
// microphone permission (a desktop has no permission model: always granted).
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/services.h"

namespace platform {

class SdlServices : public Services {
public:
    // `windowedOnly` keeps a development window in a window whatever the logic asks.
    explicit SdlServices(bool windowedOnly) : windowedOnly_(windowedOnly) {
        displayMode = engine::DisplayMode::FullScreenInteractive;
    }
    void attach(SDL_Window* window);
    // Where refusals are told (a full screen the window system refuses, a web address that
    // cannot be opened); the program decides how they reach the learner.
    void setNotices(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }

    void setDisplayMode(engine::DisplayMode mode) override;
    void setKeepAwake(bool awake) override;
    // Top-left and exact fit are the window's only alignment and scale mode.
    void openUrl(const std::string& url) override;

private:
    void applyDisplayMode();
    SDL_Window* window_ = nullptr;
    bool windowedOnly_;
    std::function<void(const std::string&)> notice_ = [](const std::string&) {};
};

}  // namespace platform
