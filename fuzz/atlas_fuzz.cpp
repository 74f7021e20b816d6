// Atlas images: the header check the loader makes and the whole decode.
#include "bundle/decoders/png_image.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bundle::ByteSpan bytes(data, size);
    bundle::PngSize header;
    bundle::RgbaImage image;
    std::string why;
    const bool stated = bundle::readPngSize(bytes, header, why);
    if (bundle::decodePng(bytes, image, why)) {
        // A decoded image is the size its header states, with every pixel present.
        if (!stated || image.width != header.width || image.height != header.height ||
            image.pixels.size() != size_t(image.width) * size_t(image.height) * 4)
            __builtin_trap();
    }
    return 0;
}
