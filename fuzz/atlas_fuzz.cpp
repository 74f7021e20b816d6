// Atlas images: the header check the loader makes and the whole decode.
#include "decoders/png_image.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bundle::ByteSpan bytes(data, size);
    const auto header = bundle::readPngSize(bytes);
    if (auto decoded = bundle::decodePngRgba(bytes)) {
        // A decoded image is the size its header states, with every pixel present.
        const bundle::RgbaImage& image = decoded.value();
        if (!header || image.width != header.value().width || image.height != header.value().height ||
            image.pixels.size() != size_t(image.width) * size_t(image.height) * 4)
            __builtin_trap();
    }
    return 0;
}
