#include "image.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>

namespace bundle {

namespace {
std::string reason() {
    const char* r = stbi_failure_reason();
    return std::string("is not a readable PNG image (") + (r ? r : "unknown fault") + ")";
}
}  // namespace

engine::Result<engine::Image> pngSize(std::span<const unsigned char> bytes) {
    int w = 0, h = 0, n = 0;
    if (bytes.size() > size_t(INT_MAX) || !stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n))
        return engine::Problem{.what = reason()};
    return engine::Image{w, h, {}};
}

engine::Result<engine::Image> decodePng(std::span<const unsigned char> bytes) {
    int w = 0, h = 0, n = 0;
    unsigned char* pixels =
        bytes.size() > size_t(INT_MAX) ? nullptr : stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    if (!pixels) return engine::Problem{.what = reason()};
    engine::Image image{w, h, std::vector<unsigned char>(pixels, pixels + size_t(w) * size_t(h) * 4)};
    stbi_image_free(pixels);
    return image;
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
                        int sx = std::min(w - 1, 2 * x + dx), sy = std::min(h - 1, 2 * y + dy);
                        sum += src.rgba[(size_t(sy) * size_t(w) + size_t(sx)) * 4 + size_t(k)];
                    }
                out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4 + size_t(k)] = (unsigned char)((sum + 2) / 4);
            }
    return out;
}

}  // namespace bundle
