// Checks that a bundle's font file is one text drawing can use (src/decoders/font_face.h), so that
// a damaged font is refused at load time with a message naming it.
#pragma once

#include <memory>
#include <vector>

#include "engine/result.h"

namespace bundle {

// Done when the bytes are a usable font; otherwise what is wrong with them. The face is opened
// on the bytes themselves (shared, never written), not on a copy.
engine::Status usableFont(std::shared_ptr<const std::vector<unsigned char>> bytes);

}  // namespace bundle
