/*
 * Checks that the buffer covers the picture, packs it from four bytes a pixel to three and has stb
 * write it, returning failures as problems.
 */
#include "png.h"

#include <stb_image_write.h>

namespace render {

engine::Status writeOpaquePng(const std::vector<unsigned char>& rgba, int width, int height, const std::string& file) {
    const size_t pixels = size_t(width) * size_t(height);
    // The buffer may be larger than needed, not smaller: 2 x 2 needs 16 bytes and gives 12.
    if (width <= 0 || height <= 0 || rgba.size() < pixels * 4)
        return engine::Problem{.file = file,
                               .what = "no picture of " + std::to_string(width) + " x " + std::to_string(height) + " to write"};
    std::vector<unsigned char> rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i)
        for (size_t k = 0; k < 3; ++k) rgb[i * 3 + k] = rgba[i * 4 + k];
    if (!stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3))
        return engine::Problem{.file = file, .what = "the screenshot could not be written"};
    return engine::Done{};
}

}  // namespace render
