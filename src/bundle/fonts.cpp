#include "fonts.h"

#include <vector>

#include "decoders/font_face.h"

namespace bundle {

std::string fontProblem(std::span<const unsigned char> bytes) {
    std::string why;
    auto copy = std::make_shared<const std::vector<unsigned char>>(bytes.begin(), bytes.end());
    return FontFace::open(std::move(copy), why) ? "" : why;
}

}  // namespace bundle
