// The bytes a decoder reads: a view of memory that the caller keeps alive.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace bundle {

using ByteSpan = std::span<const unsigned char>;

// "3840 x 2160" style size for messages.
inline std::string sizeText(unsigned long long w, unsigned long long h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

}  // namespace bundle
