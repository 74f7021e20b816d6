#include "fonts.h"

#include <vector>

#include "decoders/font_face.h"

namespace bundle {

engine::Status usableFont(std::span<const unsigned char> bytes) {
    auto copy = std::make_shared<const std::vector<unsigned char>>(bytes.begin(), bytes.end());
    if (auto face = FontFace::open(std::move(copy)); !face) return face.problem();
    return engine::Done{};
}

}  // namespace bundle
