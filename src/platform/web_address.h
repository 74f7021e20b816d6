// The only addresses the application hands to the system browser: http or https ones.
#pragma once

#include <string_view>

namespace platform {

// True for "http://" or "https://" (scheme in any case) followed by a host and no spaces,
// control characters, quotes or backslashes.
bool isWebAddress(std::string_view url);

}  // namespace platform
