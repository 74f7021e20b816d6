// Checks that a bundle's font file is one text drawing can use (decoders/font_face.h), so that
// a damaged font is refused at load time with a message naming it.
#pragma once

#include <span>
#include <string>

namespace bundle {

// Empty when the bytes are a usable font; otherwise what is wrong with them.
std::string fontProblem(std::span<const unsigned char> bytes);

}  // namespace bundle
