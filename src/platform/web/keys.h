// A browser key press (KeyboardEvent.key) as the engine's key event.
#pragma once

#include <string_view>

#include "engine/engine.h"

namespace platform::web {

// `key` is the event's key value ("Enter", "ArrowLeft", "a", "’", ...); "BrowserBack" stands
// for the browser's back navigation, which is the device's back key here.
engine::KeyEvent keyEvent(std::string_view key, bool shift);

}  // namespace platform::web
