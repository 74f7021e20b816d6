// The bundle owns its assets: every file comes through one reader (a folder, or bytes fetched
// ahead), fonts arrive as bytes, and atlases are handed over decoded, every mipmap level.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "bundle/bundle.h"

namespace {

using nlohmann::json;

// An RGBA image of one colour, as PNG bytes.
bundle::Bytes png(int w, int h, unsigned char red) {
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4, 255);
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = red;
    bundle::Bytes out;
    stbi_write_png_to_func(
        [](void* to, void* data, int size) {
            auto* bytes = static_cast<unsigned char*>(data);
            static_cast<bundle::Bytes*>(to)->insert(static_cast<bundle::Bytes*>(to)->end(), bytes, bytes + size);
        },
        &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

bundle::Bytes fileBytes(const std::filesystem::path& file) {
    auto read = bundle::FolderReader(file.parent_path().string()).read(file.filename().string());
    EXPECT_TRUE(read) << read.problem().message();
    return read ? read.value() : bundle::Bytes{};
}

// A fetched bundle: an 8 x 8 atlas storing two of its four levels, one font, one symbol.
std::shared_ptr<bundle::MemoryReader> fetched(int storedLevelSize = 4) {
    auto reader = std::make_shared<bundle::MemoryReader>();
    const json manifest = {{"format", 1}, {"frameRate", 24}, {"width", 1280}, {"height", 720}, {"root", "main"},
                           {"atlases", {{{"file", "art/a.png"}, {"width", 8}, {"height", 8}, {"levels", 2}}}},
                           {"fonts", {{"body", {{"file", "fonts/body.ttf"}}}}},
                           {"symbols", {{"main", {{"frames", 1}}}}}};
    const std::string text = manifest.dump();
    reader->add("manifest.json", bundle::Bytes(text.begin(), text.end()));
    reader->add("art/a.png", png(8, 8, 200));
    reader->add("art/a.1.png", png(storedLevelSize, storedLevelSize, 40));  // not the mean of level 0
    reader->add("fonts/body.ttf", fileBytes(COURSE_TEST_FONT));
    return reader;
}

TEST(Assets, AFetchedBundleLoadsWithItsFontBytesAndEveryMipmapLevel) {
    auto loaded = bundle::load(fetched());
    ASSERT_TRUE(loaded) << loaded.problem().message();
    const engine::Library& lib = *loaded.value();
    ASSERT_TRUE(lib.fonts.at("body").bytes);
    EXPECT_EQ(*lib.fonts.at("body").bytes, fileBytes(COURSE_TEST_FONT));

    ASSERT_TRUE(lib.atlases.at(0).pixels);
    auto levels = lib.atlases[0].pixels->decode();
    ASSERT_TRUE(levels) << levels.problem().message();
    ASSERT_EQ(levels.value().size(), 4u);  // 8, 4 stored; 2, 1 made from the smallest stored
    for (size_t level = 0; level < 4; ++level) {
        const engine::Image& image = levels.value()[level];
        EXPECT_EQ(image.width, 8 >> level);
        EXPECT_EQ(image.rgba.size(), size_t(image.width * image.height * 4));
        EXPECT_EQ(image.rgba[0], level == 0 ? 200 : 40) << "level " << level;
    }
}

// A bundle may load before an atlas's files come: the atlas is not ready while any of its
// levels is on its way, and decodes, its sizes checked, once they have all come.
TEST(Assets, AnAtlasStillOnItsWayLoadsAndIsReadyOnceEveryLevelCame) {
    auto reader = fetched();
    auto levels = std::map<std::string, bundle::Bytes>{{"art/a.png", reader->read("art/a.png").value()},
                                                      {"art/a.1.png", png(3, 3, 40)}};
    auto later = std::make_shared<bundle::MemoryReader>();
    later->add("manifest.json", reader->read("manifest.json").value());
    later->add("fonts/body.ttf", reader->read("fonts/body.ttf").value());
    for (const auto& [name, bytes] : levels) later->expect(name);
    auto loaded = bundle::load(later);
    ASSERT_TRUE(loaded) << loaded.problem().message();
    const auto& pixels = *loaded.value()->atlases[0].pixels;
    EXPECT_FALSE(pixels.ready());
    later->add("art/a.png", levels["art/a.png"]);
    EXPECT_FALSE(pixels.ready());
    EXPECT_FALSE(pixels.decode());
    later->add("art/a.1.png", levels["art/a.1.png"]);
    EXPECT_TRUE(pixels.ready());
    auto decoded = pixels.decode();
    ASSERT_FALSE(decoded) << "a level of the wrong size is found when it comes";
    EXPECT_NE(decoded.problem().what.find("4 x 4"), std::string::npos);
}

TEST(Assets, AStoredLevelOfTheWrongSizeIsAProblemNamingItsFile) {
    auto loaded = bundle::load(fetched(3));
    ASSERT_TRUE(loaded) << loaded.problem().message();
    auto levels = loaded.value()->atlases[0].pixels->decode();
    ASSERT_FALSE(levels);
    EXPECT_EQ(levels.problem().file, "art/a.1.png");
    EXPECT_NE(levels.problem().what.find("4 x 4"), std::string::npos) << levels.problem().what;
}

// A file's ends come apart when it is longer than the two, whole in each when it is not, and a
// missing file is a problem as for a whole read; from a folder and from fetched bytes alike.
TEST(Assets, AFilesEndsAreItsFirstAndLastBytes) {
    const auto folder = std::filesystem::temp_directory_path() / ("ends-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    bundle::Bytes bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (unsigned char)i;
    { std::ofstream(folder / "f.bin", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 100); }
    bundle::MemoryReader fetchedFiles;
    fetchedFiles.add("f.bin", bytes);
    const bundle::FolderReader folderFiles(folder.string());
    for (const bundle::AssetReader* reader : std::initializer_list<const bundle::AssetReader*>{&folderFiles, &fetchedFiles}) {
        auto parts = reader->readEnds("f.bin", 10, 20);
        ASSERT_TRUE(parts) << parts.problem().message();
        EXPECT_EQ(parts.value().size, 100u);
        EXPECT_EQ(parts.value().head, bundle::Bytes(bytes.begin(), bytes.begin() + 10));
        EXPECT_EQ(parts.value().tail, bundle::Bytes(bytes.end() - 20, bytes.end()));
        EXPECT_FALSE(parts.value().whole());
        for (auto [head, tail] : {std::pair<size_t, size_t>{60, 40}, {SIZE_MAX, SIZE_MAX}}) {
            auto all = reader->readEnds("f.bin", head, tail);
            ASSERT_TRUE(all) << all.problem().message();
            EXPECT_TRUE(all.value().whole());
            EXPECT_EQ(all.value().head, bytes);
            EXPECT_EQ(all.value().tail, bytes);
        }
        auto missing = reader->readEnds("gone.bin", 10, 20);
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.problem().what, reader->read("gone.bin").problem().what);
    }
    std::filesystem::remove_all(folder);
}

// A body streamed in pieces: the file is held but on its way, read neither whole nor by its ends,
// until the last piece is in; a stream that failed and starts over is on its way again.
TEST(Assets, AFileBeingFilledIsReadOnlyOnceFilled) {
    bundle::MemoryReader reader;
    reader.expect("a.ogg");
    for (int attempt = 0; attempt < 2; ++attempt) {
        unsigned char* room = reader.roomToFill("a.ogg", 4);
        room[0] = 'O';
        EXPECT_TRUE(reader.has("a.ogg"));
        EXPECT_TRUE(reader.pending("a.ogg"));
        for (auto problem : {reader.read("a.ogg").problem().what, reader.readEnds("a.ogg", 1, 1).problem().what})
            EXPECT_NE(problem.find("has not arrived yet"), std::string::npos) << problem;
        std::copy_n("OggS", 4, room);
    }
    reader.filled("a.ogg");
    EXPECT_FALSE(reader.pending("a.ogg"));
    auto bytes = reader.read("a.ogg");
    ASSERT_TRUE(bytes) << bytes.problem().message();
    EXPECT_EQ(bytes.value(), bundle::Bytes({'O', 'g', 'g', 'S'}));
    // A name never given room stays as it was.
    reader.filled("gone.ogg");
    EXPECT_FALSE(reader.has("gone.ogg"));
}

TEST(Assets, FetchedBytesAreConfinedToTheBundleAsFilesAre) {
    bundle::MemoryReader reader;
    reader.add("../secret", {1});
    for (const char* name : {"../secret", "/etc/hostname", "a\\b", "c:x", ""}) {
        EXPECT_FALSE(reader.has(name)) << name;
        EXPECT_FALSE(reader.read(name)) << name;
    }
    auto missing = reader.read("gone.png");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.problem().what.find("does not exist"), std::string::npos);
}

}  // namespace
