// Atlas images: PNG only, decoded by libpng into 8-bit RGBA.
//
// The signature is checked first, the stated size against limits::kImageSide before any pixel
// memory is taken, and a damaged file comes back as a message, never as a crash or a hang.
#pragma once

#include <vector>

#include "bytes.h"
#include "engine/result.h"

namespace bundle {

struct PngSize {
    int width = 0, height = 0;
};

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // width * height * 4, rows top to bottom
};

// Reads the signature and the header's size only; a problem saying why ("is not a PNG image").
engine::Result<PngSize> readPngSize(ByteSpan png);
// Decodes the whole image.
engine::Result<RgbaImage> decodePngRgba(ByteSpan png);

}  // namespace bundle
