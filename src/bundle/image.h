// Decoding the bundle's PNG images from bytes, and making the mipmap levels a bundle does not
// store, in the engine's image type; the PNG decoder itself is src/decoders/png_image.h.
#pragma once

#include <span>
#include <vector>

#include "engine/symbol.h"

namespace bundle {

// The image's size without decoding it; a problem when the bytes are not a readable PNG.
engine::Result<engine::Image> pngSize(std::span<const unsigned char> bytes);
// The image as RGBA; a problem when the bytes are not a readable PNG.
engine::Result<engine::Image> decodePng(std::span<const unsigned char> bytes);

// The next smaller mipmap level: each pixel the mean of the (up to) four above it.
engine::Image halve(const engine::Image& image);

}  // namespace bundle
