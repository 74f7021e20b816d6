// Checks that a bundle's font file is a TrueType font whose tables all lie inside the file,
// so that a damaged font is refused at load time instead of being read out of bounds when
// text is drawn.
#pragma once

#include <string>

namespace bundle {

bool validateFontFile(const std::string& path, std::string& why);

}  // namespace bundle
