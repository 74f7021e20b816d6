// Atlas images: PNG only, decoded by libpng into 8-bit RGBA.
//
// The signature is checked first, the stated size against limits::kImageSide before any pixel
// memory is taken, and a damaged file comes back as a message, never as a crash or a hang.
#pragma once

#include <string>
#include <vector>

#include "bytes.h"

namespace bundle {

struct PngSize {
    int width = 0, height = 0;
};

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // width * height * 4, rows top to bottom
};

// Reads the signature and the header's size only. False with a reason ("is not a PNG image").
bool readPngSize(ByteSpan png, PngSize& size, std::string& why);
// Decodes the whole image.
bool decodePng(ByteSpan png, RgbaImage& image, std::string& why);

}  // namespace bundle
