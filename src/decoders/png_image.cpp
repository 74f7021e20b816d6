#include "png_image.h"

#include <png.h>

#include <cstring>
#include <string>

#include "limits.h"

namespace bundle {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The size the header states, read before libpng sees the file, so that an oversized image is
// named with its size and refused before anything is allocated for it.
engine::Result<PngSize> statedSize(ByteSpan png) {
    if (png.size() < sizeof kSignature || std::memcmp(png.data(), kSignature, sizeof kSignature) != 0)
        return engine::Problem{.what = "is not a PNG image"};
    if (png.size() < 8 + 8 + 13 || be32(png.data() + 8) != 13 || std::memcmp(png.data() + 12, "IHDR", 4) != 0)
        return engine::Problem{.what = "is a damaged PNG image: it has no header"};
    const uint32_t w = be32(png.data() + 16), h = be32(png.data() + 20);
    if (w == 0 || h == 0 || w > limits::kImageSide || h > limits::kImageSide)
        return engine::Problem{.what = "is " + sizeText(w, h) + " pixels; an atlas image must lie between 1 x 1 and " +
                                       sizeText(limits::kImageSide, limits::kImageSide)};
    return PngSize{int(w), int(h)};
}

// Every chunk's stated length must fit in what is left of the file. libpng allocates a chunk's
// stated length before it reads the chunk, so one damaged length would otherwise ask for up to
// 2 GiB however small the file is. Bytes too few for a chunk header after the last chunk are
// left to libpng, as before.
engine::Status chunksFitTheFile(ByteSpan png) {
    constexpr size_t kChunkFrame = 12;  // length, type, checksum
    for (size_t at = sizeof kSignature; png.size() - at >= kChunkFrame;) {
        const uint32_t length = be32(png.data() + at);
        if (length > png.size() - at - kChunkFrame)
            return engine::Problem{.what = "is a damaged PNG image: a chunk at byte " + std::to_string(at) +
                                           " runs past the end of the file"};
        if (std::memcmp(png.data() + at + 4, "IEND", 4) == 0) break;
        at += kChunkFrame + length;
    }
    return engine::Done{};
}

// libpng reports errors by a long jump; the reader keeps its message and the input.
struct Reader {
    ByteSpan bytes;
    size_t at = 0;
    char message[160] = "";
};

void readBytes(png_structp png, png_bytep out, size_t count) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (count > r->bytes.size() - r->at) png_error(png, "the file ends inside the image");
    std::memcpy(out, r->bytes.data() + r->at, count);
    r->at += count;
}

void onError(png_structp png, png_const_charp message) {
    auto* r = static_cast<Reader*>(png_get_error_ptr(png));
    std::strncpy(r->message, message, sizeof r->message - 1);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Every format libpng reads becomes 8-bit RGBA.
void askForRgba(png_structp png, png_infop info) {
    const int type = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// libpng reports errors by a long jump back to where setjmp was called. The two functions that
// call it make only C calls and hold nothing with a destructor, so a jump skips no clean-up and
// they need no exception handling of their own (the module's exceptions and long jumps may
// not meet in one function). Each returns false after libpng's error, its message in `reader`.
bool readHeader(png_structp png, png_infop info, png_uint_32& w, png_uint_32& h, size_t& rowBytes) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, limits::kImageSide, limits::kImageSide);
    png_set_chunk_malloc_max(png, limits::kPngChunkBytes);
    png_set_chunk_cache_max(png, 64);
    png_read_info(png, info);
    askForRgba(png, info);
    w = png_get_image_width(png, info);
    h = png_get_image_height(png, info);
    rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool readRows(png_structp png, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

// Decodes the image: the pixels and row pointers live in the caller's objects, made between
// the two long-jump-guarded reads.
engine::Status run(ByteSpan bytes, RgbaImage& image, std::vector<png_bytep>& rows) {
    Reader reader{bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return engine::Problem{.what = "cannot be read: out of memory"};
    }
    png_set_read_fn(png, &reader, readBytes);
    png_uint_32 w = 0, h = 0;
    size_t rowBytes = 0;
    bool read = readHeader(png, info, w, h, rowBytes);
    if (read && rowBytes != size_t(w) * 4) {
        std::strncpy(reader.message, "unexpected pixel layout", sizeof reader.message - 1);
        read = false;
    }
    if (read) {
        image.width = int(w);
        image.height = int(h);
        image.pixels.assign(size_t(w) * h * 4, 0);
        rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y) rows[y] = image.pixels.data() + size_t(y) * w * 4;
        read = readRows(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) return engine::Problem{.what = std::string("is a damaged PNG image: ") + reader.message};
    return engine::Done{};
}

}  // namespace

engine::Result<PngSize> readPngSize(ByteSpan png) { return statedSize(png); }

engine::Result<RgbaImage> decodePngRgba(ByteSpan png) {
    if (auto size = statedSize(png); !size) return size.problem();
    if (auto framed = chunksFitTheFile(png); !framed) return framed.problem();
    RgbaImage image;
    std::vector<png_bytep> rows;
    if (auto decoded = run(png, image, rows); !decoded) return decoded.problem();
    return image;
}

}  // namespace bundle
