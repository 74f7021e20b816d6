// Opens a bundle's font file as text drawing uses it (src/decoders/font_face.h), so that a
// damaged font is refused at load time with a message naming it, and the face opened then is
// the one the renderer draws with.
#pragma once

#include <memory>
#include <vector>

#include "engine/result.h"

namespace bundle {

class FontFace;

// The face when the bytes are a usable font; otherwise what is wrong with them. The face is
// opened on the bytes themselves (shared, never written), not on a copy.
engine::Result<std::shared_ptr<const FontFace>> openFont(std::shared_ptr<const std::vector<unsigned char>> bytes);

}  // namespace bundle
