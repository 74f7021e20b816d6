#include "fonts.h"

#include <vector>

#include "decoders/font_face.h"

namespace bundle {

engine::Status usableFont(std::span<const unsigned char> bytes) {
    std::string why;
    auto copy = std::make_shared<const std::vector<unsigned char>>(bytes.begin(), bytes.end());
    if (!FontFace::open(std::move(copy), why)) return engine::Problem{.what = why};
    return engine::Done{};
}

}  // namespace bundle
