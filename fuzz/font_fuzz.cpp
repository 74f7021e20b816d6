// Fonts: what text drawing does with one, shaping a line and rasterising its glyphs.
#include <string>
#include <vector>

#include "decoders/font_face.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto opened = bundle::FontFace::open(std::make_shared<const std::vector<unsigned char>>(data, data + size));
    if (!opened) return 0;
    const auto& face = opened.value();
    const auto glyphs = face->shape("AVAWAY To. \xc3\xa9\xef\xac\x81 \xe2\x80\x99");
    bundle::FontFace::Coverage cover;
    for (const auto& g : glyphs) {
        face->rasterise(g.id, 24, 24, cover);
        face->rasterise(g.id, 9.5f, 31, cover);
    }
    return 0;
}
