#include "services.h"

#include <iostream>

#include "page.h"
#include "platform/sdl/web_address.h"

namespace web {

void Services::setDisplayMode(engine::DisplayMode mode) {
    course_page_full_screen(mode == engine::DisplayMode::FullScreenInteractive);
}

void Services::setKeepAwake(bool awake) { course_page_keep_awake(awake); }

void Services::leave(int code) {
    if (leaving_) return;
    leaving_ = true;
    exitCode_ = code;
    // The page ends the run once the current event has run to its end.
    course_page_leave(code);
}

void Services::openUrl(const std::string& url) {
    if (!platform::isWebAddress(url)) {
        std::cerr << "web address '" << url << "' refused: only http:// and https:// addresses are opened\n";
        return;
    }
    course_page_open_url(url.c_str());
}

bool Services::microphonePermissionGranted() { return course_page_microphone_permission() != 0; }

void Services::requestMicrophonePermission() { course_page_request_microphone(); }

}  // namespace web
