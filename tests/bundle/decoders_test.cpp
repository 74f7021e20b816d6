// The decoders of a bundle's files, on the seed files of fuzz/corpus and on damaged forms of
// them: what they decode, and the message each refusal gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "decoders/font_face.h"
#include "decoders/ogg_sound.h"
#include "decoders/png_image.h"
#include "decoders/wav_sound.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes seed(const std::string& name) {
    std::ifstream in(std::string(FUZZ_CORPUS) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes cut(Bytes b, size_t size) {
    b.resize(std::min(size, b.size()));
    return b;
}

bool contains(const std::string& message, const std::string& part) { return message.find(part) != std::string::npos; }

// Each input is refused by `decode` (bytes -> result) with a problem whose text holds the reason.
using Refusals = std::vector<std::pair<Bytes, std::string>>;
template <class Decode>
void expectRefusals(const Refusals& cases, Decode decode) {
    for (const auto& [bytes, reason] : cases) {
        const auto decoded = decode(bytes);
        ASSERT_FALSE(decoded) << reason;
        const std::string why = decoded.problem().message();
        EXPECT_TRUE(contains(why, reason)) << "wanted '" << reason << "', got '" << why << "'";
    }
}

// --- atlas images ---

struct PngCase {
    const char* file;
    int width, height;
    std::array<unsigned char, 4> firstPixel, secondPixel;
};

class PngDecodes : public testing::TestWithParam<PngCase> {};

TEST_P(PngDecodes, ToRgbaOfTheStatedSize) {
    const PngCase& c = GetParam();
    auto decoded = bundle::decodePngRgba(seed(std::string("atlas/") + c.file));
    ASSERT_TRUE(decoded) << decoded.problem().message();
    const bundle::RgbaImage& image = decoded.value();
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    ASSERT_EQ(image.pixels.size(), size_t(c.width * c.height * 4));
    EXPECT_TRUE(std::equal(c.firstPixel.begin(), c.firstPixel.end(), image.pixels.begin()));
    EXPECT_TRUE(std::equal(c.secondPixel.begin(), c.secondPixel.end(), image.pixels.begin() + 4));
}

// 16-bit grey (once a heap overflow), a palette with transparency, Adam7 interlacing.
INSTANTIATE_TEST_SUITE_P(Atlas, PngDecodes,
                         testing::Values(PngCase{"rgba-4x4.png", 4, 4, {0, 0, 100, 200}, {60, 0, 100, 200}},
                                         PngCase{"gray16-2x2.png", 2, 2, {0, 0, 0, 255}, {255, 255, 255, 255}},
                                         PngCase{"palette-2x2.png", 2, 2, {255, 0, 0, 128}, {0, 0, 255, 255}},
                                         PngCase{"interlaced-rgb-3x3.png", 3, 3, {0, 1, 2, 255}, {3, 4, 5, 255}}),
                         [](const auto& info) { return std::to_string(info.index); });

// A header stating `w` x `h`, with nothing after it.
Bytes pngHeader(uint32_t w, uint32_t h) {
    Bytes b = cut(seed("atlas/rgba-4x4.png"), 33);
    for (int i = 0; i < 4; ++i) {
        b[16 + i] = uint8_t(w >> (24 - 8 * i));
        b[20 + i] = uint8_t(h >> (24 - 8 * i));
    }
    return b;
}

TEST(Atlas, RefusesOtherFormatsHugeSizesAndDamageWithAReason) {
    expectRefusals({
        {text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n\x02\x02\x00\x00"), "is not a PNG image"},
        {text("P5 2 2 65535\n\xff\xff\xff\xff\xff\xff\xff\xff"), "is not a PNG image"},
        {pngHeader(16384, 16384), "is 16384 x 16384 pixels"},
        {pngHeader(0, 4), "is 0 x 4 pixels"},
        {cut(seed("atlas/rgba-4x4.png"), 20), "has no header"},
        {cut(seed("atlas/rgba-4x4.png"), 60), "damaged PNG image"},
    }, [](const Bytes& bytes) { return bundle::decodePngRgba(bytes); });
    EXPECT_FALSE(bundle::readPngSize(pngHeader(4097, 16)));
    auto size = bundle::readPngSize(pngHeader(4096, 16));
    ASSERT_TRUE(size) << size.problem().message();
    EXPECT_EQ(size.value().width, 4096);
}

// A chunk stating more bytes than the file holds, after the header of a 2 x 2 image: refused
// from the file's own framing, before anything is allocated for the stated length.
TEST(Atlas, AChunkLongerThanTheFileIsRefusedBeforeItIsRead) {
    Bytes png = cut(seed("atlas/rgba-4x4.png"), 33);
    const Bytes chunk = {0x73, 0x73, 0x73, 0x73, 'z', 'z', 'z', 'z', 0, 0, 0, 0, 0, 0, 0, 0};
    png.insert(png.end(), chunk.begin(), chunk.end());
    expectRefusals({{png, "a chunk at byte 33 runs past the end of the file"},
                    {seed("atlas/chunk-past-end.png"), "runs past the end of the file"}},
                   [](const Bytes& bytes) { return bundle::decodePngRgba(bytes); });
    EXPECT_TRUE(bundle::decodePngRgba(seed("atlas/rgba-4x4.png")));
}

TEST(Atlas, DamagedPixelDataIsRefused) {
    Bytes png = seed("atlas/rgba-4x4.png");
    png[45] ^= 0xFF;  // inside the compressed pixels: the checksum no longer matches
    expectRefusals({{png, "damaged"}}, [](const Bytes& bytes) { return bundle::decodePngRgba(bytes); });
}

// --- Ogg Vorbis ---

TEST(Ogg, OpensAndDecodesMonoAndStereo) {
    for (auto [file, channels] : {std::pair{"ogg/mono.ogg", 1}, std::pair{"ogg/stereo.ogg", 2}}) {
        const Bytes bytes = seed(file);
        auto opened = bundle::OggDecoder::open(bytes);
        ASSERT_TRUE(opened) << file << ": " << opened.problem().message();
        const auto& decoder = opened.value();
        EXPECT_EQ(decoder->info().channels, channels);
        EXPECT_EQ(decoder->info().sampleRate, 44100);
        EXPECT_GT(decoder->info().frames, 1000);
        std::vector<float> samples(size_t(decoder->info().frames + 100) * 2);
        EXPECT_EQ(decoder->readStereo(samples.data(), int(decoder->info().frames + 100)), decoder->info().frames);
        EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](float s) { return std::abs(s) > 0.1f; }));
        if (channels == 1)  // a mono stream sounds the same on both sides
            for (size_t i = 0; i < size_t(decoder->info().frames) * 2; i += 2) ASSERT_EQ(samples[i], samples[i + 1]);
        ASSERT_TRUE(decoder->seek(decoder->info().frames / 2));
        EXPECT_EQ(decoder->readStereo(samples.data(), 100), 100);
    }
}

// Refusals leave nothing behind (the sanitizer build checks for leaks).
TEST(Ogg, RefusesDamagedAndChainedFilesWithAReason) {
    Bytes chained = seed("ogg/mono.ogg");
    const Bytes second = seed("ogg/stereo.ogg");
    chained.insert(chained.end(), second.begin(), second.end());
    Bytes badSetup = seed("ogg/mono.ogg");
    badSetup[200] ^= 0xFF;  // inside the codebooks
    expectRefusals({
        {cut(seed("ogg/mono.ogg"), 170), "headers are missing or damaged"},
        {badSetup, "Ogg Vorbis"},
        {text("OggS but nothing more"), "headers are missing or damaged"},
        {chained, "more than one stream"},
        {seed("ogg/refused-second-stream-leaked.ogg"), "more than one stream"},
    }, [](const Bytes& bytes) { return bundle::OggDecoder::open(bytes); });
}

// --- WAV ---

TEST(Wav, DecodesWhatTheFileHoldsWhateverItsChunksClaim) {
    auto sound = bundle::decodeWav(seed("wav/float32-with-odd-chunk.wav"));
    ASSERT_TRUE(sound) << sound.problem().message();
    EXPECT_EQ(sound.value().channels, 1);
    EXPECT_EQ(sound.value().samples.size(), 32u);
    EXPECT_FLOAT_EQ(sound.value().samples[1], std::sin(0.2f) * 0.5f);

    Bytes claimsMore = seed("wav/stereo16.wav");  // 32 frames, the data chunk claiming 4 GB
    for (int i = 40; i < 44; ++i) claimsMore[size_t(i)] = 0xFF;
    sound = bundle::decodeWav(claimsMore);
    ASSERT_TRUE(sound) << sound.problem().message();
    EXPECT_EQ(sound.value().samples.size(), 64u);
    sound = bundle::decodeWav(cut(claimsMore, 44 + 7));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound.value().samples.size(), 2u);  // a frame cut in half is dropped
}

TEST(Wav, RefusesWithAReason) {
    Bytes eightBit = seed("wav/mono16.wav");
    eightBit[34] = 8;
    Bytes noFormat = seed("wav/mono16.wav");
    std::copy_n("junk", 4, noFormat.begin() + 12);
    expectRefusals({
        {text("RIFF\x04\x00\x00\x00WAVX"), "is not a WAV file"},
        {eightBit, "16-bit PCM or 32-bit float"},
        {noFormat, "mono or stereo"},
        {cut(seed("wav/mono16.wav"), 40), "has no sample data"},
    }, [](const Bytes& bytes) { return bundle::decodeWav(bytes); });
}

// --- fonts ---

TEST(Font, ShapesWithKerningAndRasterises) {
    auto opened = bundle::FontFace::open(std::make_shared<const Bytes>(seed("font/sans-subset.ttf")));
    ASSERT_TRUE(opened) << opened.problem().message();
    const auto& face = opened.value();
    EXPECT_GT(face->ascent(), 0.5f);
    EXPECT_GT(face->descent(), 0.1f);
    const auto alone = face->shape("A");
    const auto pair = face->shape("AV");
    ASSERT_EQ(alone.size(), 1u);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_LT(pair[0].advance, alone[0].advance);  // "AV" is a kerning pair
    EXPECT_EQ(pair[1].byte, 1u);
    const auto quote = face->shape("a\xE2\x80\x99o");  // offsets are bytes of the text
    ASSERT_EQ(quote.size(), 3u);
    EXPECT_EQ(quote[2].byte, 4u);

    bundle::FontFace::Coverage cover;
    ASSERT_TRUE(face->rasterise(alone[0].id, 40, 20, cover));
    EXPECT_GT(cover.width, cover.height);  // stretched along x
    EXPECT_LT(cover.top, 0);               // above the baseline
    EXPECT_TRUE(std::any_of(cover.alpha.begin(), cover.alpha.end(), [](unsigned char a) { return a == 255; }));
    EXPECT_FALSE(face->rasterise(alone[0].id, 5000, 20, cover));
}

// A damaged outline may reach far beyond its em: its image is refused, not rendered (it once
// took tens of megabytes for a glyph drawn 24 pixels high).
TEST(Font, GlyphImagesStayWithinTheirLimit) {
    auto opened = bundle::FontFace::open(std::make_shared<const Bytes>(seed("font/glyph-of-huge-extent.ttf")));
    ASSERT_TRUE(opened) << opened.problem().message();
    const auto& face = opened.value();
    bundle::FontFace::Coverage cover;
    int refused = 0;
    for (const auto& g : face->shape("AVAWAY To. \xc3\xa9")) {
        if (!face->rasterise(g.id, 24, 24, cover)) ++refused;
        EXPECT_LE(cover.width, 2048);
        EXPECT_LE(cover.height, 2048);
    }
    EXPECT_GT(refused, 0);
}

TEST(Font, RefusesDamagedFilesWithAReason) {
    Bytes noDirectory = seed("font/sans-subset.ttf");
    noDirectory.resize(12);
    for (const Bytes& bytes : {text("not a font at all"), noDirectory, cut(seed("font/sans-subset.ttf"), 300)}) {
        auto opened = bundle::FontFace::open(std::make_shared<const Bytes>(bytes));
        ASSERT_FALSE(opened);
        EXPECT_FALSE(opened.problem().what.empty());
    }
}

}  // namespace
