/*
 * Carries the logic's device requests out through SDL after the base class has recorded them.
 * Refusals go to the notice callback and are not returned to the caller.
 */
#include "services.h"


#include "platform/web_address.h"

namespace platform {

void SdlServices::attach(SDL_Window* window) {
    window_ = window;
    // Applies a mode that was chosen before there was a window.
    applyDisplayMode();
}

void SdlServices::setDisplayMode(engine::DisplayMode mode) {
    Services::setDisplayMode(mode);
    applyDisplayMode();
}

void SdlServices::applyDisplayMode() {
    if (!window_ || windowedOnly_) return;
    // Desktop full screen keeps the keyboard and the system's own resolution.
    Uint32 flags = displayMode == engine::DisplayMode::FullScreenInteractive ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    // SDL's desktop full-screen value spans more than one bit, so the masked flags are compared
    // whole. A window already in the wanted mode is left alone.
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == flags) return;
    if (SDL_SetWindowFullscreen(window_, flags) != 0)
        notice_(std::string("display mode: full screen refused by the window system: ") + SDL_GetError());
}

void SdlServices::setKeepAwake(bool awake) {
    Services::setKeepAwake(awake);
    if (awake) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

void SdlServices::openUrl(const std::string& url) {
    // Recorded before the check, so openedUrls also holds refused addresses.
    Services::openUrl(url);
    if (!isWebAddress(url)) {
        notice_("web address '" + url + "' refused: only http:// and https:// addresses are opened");
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0)
        notice_("web address '" + url + "': the system browser could not be asked: " + SDL_GetError());
}

}  // namespace platform
