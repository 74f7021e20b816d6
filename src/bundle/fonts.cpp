#include "fonts.h"

#include "decoders/font_face.h"

namespace bundle {

engine::Status usableFont(std::shared_ptr<const std::vector<unsigned char>> bytes) {
    if (auto face = FontFace::open(std::move(bytes)); !face) return face.problem();
    return engine::Done{};
}

}  // namespace bundle
