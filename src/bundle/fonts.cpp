/*
 * Turns font bytes into a shared, read-only face, passing on the decoder's problem when they are
 * refused.
 */
#include "fonts.h"

#include "decoders/font_face.h"

namespace bundle {

engine::Result<std::shared_ptr<const FontFace>> openFont(std::shared_ptr<const std::vector<unsigned char>> bytes) {
    auto face = FontFace::open(std::move(bytes));
    if (!face) return face.problem();
    return std::shared_ptr<const FontFace>(std::move(face.value()));
}

}  // namespace bundle
