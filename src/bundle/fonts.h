// Checks that a bundle's font file is a TrueType font whose tables all lie inside the file,
// so that a damaged font is refused at load time instead of being read out of bounds when
// text is drawn.
#pragma once

#include <span>
#include <string>

namespace bundle {

// Empty when the bytes are a usable font; otherwise what is wrong with them.
std::string fontProblem(std::span<const unsigned char> bytes);

}  // namespace bundle
