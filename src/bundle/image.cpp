/*
 * Wraps the PNG decoder's results in the engine's image type, passing its problems on, and
 * averages an image down to its next mipmap level.
 */
#include "image.h"

#include <algorithm>

#include "decoders/png_image.h"

namespace bundle {

engine::Result<engine::Image> pngSize(std::span<const unsigned char> bytes) {
    auto size = readPngSize(bytes);
    if (!size) return size.problem();
    return engine::Image{size.value().width, size.value().height, {}};
}

engine::Result<engine::Image> decodePng(std::span<const unsigned char> bytes) {
    auto image = decodePngRgba(bytes);
    if (!image) return image.problem();
    RgbaImage& rgba = image.value();
    return engine::Image{rgba.width, rgba.height, std::move(rgba.pixels)};
}

engine::Image halve(const engine::Image& src) {
    const int w = src.width, h = src.height;
    engine::Image out{std::max(1, w / 2), std::max(1, h / 2), {}};
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int k = 0; k < 4; ++k) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // The clamp matters for a side of 1: its one column or row is read twice,
                        // so the sum still has four terms.
                        int sx = std::min(w - 1, 2 * x + dx), sy = std::min(h - 1, 2 * y + dy);
                        sum += src.rgba[(size_t(sy) * size_t(w) + size_t(sx)) * 4 + size_t(k)];
                    }
                // Adding 2 rounds to nearest: a sum of 7 gives 2, not 1.
                out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4 + size_t(k)] = (unsigned char)((sum + 2) / 4);
            }
    return out;
}

}  // namespace bundle
