/*
 * Passes each device request on to the page through a `course_page_` call. Requests go to the base
 * class first, so its state is set before the page acts; the permission query works the other way,
 * reading the page and refreshing the stored flag.
 */
#include "services.h"

#include "page.h"
#include "platform/web_address.h"

namespace platform::web {

void WebServices::setDisplayMode(engine::DisplayMode mode) {
    Services::setDisplayMode(mode);
    course_page_full_screen(mode == engine::DisplayMode::FullScreenInteractive);
}

void WebServices::setKeepAwake(bool awake) {
    Services::setKeepAwake(awake);
    course_page_keep_awake(awake);
}

void WebServices::leave(int code) {
    // Once leaving, a further call ends here, so the page hears only the first code.
    if (leaving()) return;
    Services::leave(code);
    // The page ends the run once the current event has run to its end.
    course_page_leave(code);
}

void WebServices::openUrl(const std::string& url) {
    Services::openUrl(url);
    // The base class has the address by now, even a refused one; only the page is spared it.
    if (!isWebAddress(url)) {
        notice_("web address '" + url + "' refused: only http:// and https:// addresses are opened");
        return;
    }
    course_page_open_url(url.c_str());
}

bool WebServices::microphonePermissionGranted() {
    permissionGranted = course_page_microphone_permission() != 0;
    return permissionGranted;
}

void WebServices::requestMicrophonePermission() {
    Services::requestMicrophonePermission();
    course_page_request_microphone();
}

}  // namespace platform::web
