/*
 * Accepts an address by its scheme, the character after it and a scan of every byte.
 */
#include "web_address.h"

#include <cctype>

namespace platform {

// Only `s` is folded, so `prefix` must be lower case.
static bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

bool isWebAddress(std::string_view url) {
    size_t rest = startsWithNoCase(url, "https://") ? 8 : startsWithNoCase(url, "http://") ? 7 : 0;
    if (rest == 0 || rest >= url.size() || url[rest] == '/') return false;
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7F || c == '"' || c == '\\') return false;
    return true;
}

}  // namespace platform
