// Checks that a bundle's font file is one text drawing can use (src/decoders/font_face.h), so that
// a damaged font is refused at load time with a message naming it.
#pragma once

#include <span>

#include "engine/result.h"

namespace bundle {

// Done when the bytes are a usable font; otherwise what is wrong with them.
engine::Status usableFont(std::span<const unsigned char> bytes);

}  // namespace bundle
