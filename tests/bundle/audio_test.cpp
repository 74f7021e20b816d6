// Sound files: WAV round trip, and Ogg Vorbis read at any position gives the same samples as
// reading it straight through (narration is sought to whatever frame a track is sent to); an
// Ogg sound reads its file only while it sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bundle/audio.h"
#include "decoders/ogg_info.h"

namespace fs = std::filesystem;

namespace {

fs::path tempFile(const std::string& name) {
    return fs::temp_directory_path() / ("audio-test-" + std::to_string(::getpid()) + "-" + name);
}

std::vector<float> sweep(int frames) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[size_t(i)] = 0.5f * std::sin(float(i) * (0.01f + float(i) * 1e-6f));
    return s;
}

std::vector<unsigned char> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A bundle of one file, "voice.snd", that counts how often it is read whole and can lose the
// file. Its ends are read apart, the last bytes no more than `tailLimit` of them.
class OneFile : public bundle::AssetReader {
public:
    explicit OneFile(bundle::Bytes bytes) { files_.add("voice.snd", std::move(bytes)); }
    engine::Result<bundle::Bytes> read(const std::string& name) const override {
        ++reads;
        if (lost) return engine::Problem{.what = "names file '" + name + "', which does not exist"};
        return files_.read(name);
    }
    engine::Result<bundle::FileEnds> readEnds(const std::string& name, size_t head, size_t tail) const override {
        if (lost) return engine::Problem{.what = "names file '" + name + "', which does not exist"};
        return files_.readEnds(name, head, std::min(tail, tailLimit));
    }
    bool has(const std::string& name) const override { return !lost && files_.has(name); }
    std::string where(const std::string& name) const override { return name; }

    mutable int reads = 0;
    bool lost = false;
    size_t tailLimit = SIZE_MAX;

private:
    bundle::MemoryReader files_;
};

auto openBytes(bundle::Bytes bytes) { return bundle::openSound(std::make_shared<OneFile>(std::move(bytes)), "voice.snd"); }

TEST(Audio, WavRoundTripSpreadsMonoToBothSides) {
    auto path = tempFile("mono.wav");
    std::vector<float> samples = sweep(1000);
    ASSERT_TRUE(bundle::writeWav(path.string(), samples, 1, 44100));
    auto opened = openBytes(bytesOf(path));
    ASSERT_TRUE(opened) << opened.problem().message();
    auto source = opened.value();
    EXPECT_EQ(source->frames(), 1000);
    std::vector<float> out(20);
    source->read(995, 10, out.data());  // runs past the end: silence there
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(out[size_t(2 * i)], samples[size_t(995 + i)], 1e-4);
        EXPECT_EQ(out[size_t(2 * i)], out[size_t(2 * i + 1)]);
    }
    for (int i = 5; i < 10; ++i) EXPECT_EQ(out[size_t(2 * i)], 0.0f);
    fs::remove(path);
}

TEST(Audio, OggReadAtAnyPositionMatchesStraightDecoding) {
    auto wav = tempFile("speech.wav"), ogg = tempFile("speech.ogg");
    ASSERT_TRUE(bundle::writeWav(wav.string(), sweep(44100), 1, 44100));
    std::string command = "oggenc -Q -o '" + ogg.string() + "' '" + wav.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "oggenc is needed (vorbis-tools)";
    auto opened = openBytes(bytesOf(ogg));
    ASSERT_TRUE(opened) << opened.problem().message();
    auto source = opened.value();
    EXPECT_EQ(source->frames(), 44100);

    std::vector<float> straight(size_t(44100) * 2);
    for (int pos = 0; pos < 44100; pos += 1837) source->read(pos, std::min(1837, 44100 - pos), &straight[size_t(pos) * 2]);
    std::vector<float> jumped(2000 * 2);
    for (int pos : {30000, 100, 20000}) {
        source->read(pos, 1000, jumped.data());
        for (int i = 0; i < 1000; ++i) ASSERT_NEAR(jumped[size_t(2 * i)], straight[size_t(pos + i) * 2], 1e-5) << pos + i;
    }
    fs::remove(wav);
    fs::remove(ogg);
}

TEST(Audio, RefusesWhatIsNoSound) {
    auto path = tempFile("text.wav");
    { std::ofstream(path) << "plain words"; }
    auto opened = openBytes(bytesOf(path));
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.problem().what.find("neither"), std::string::npos);
    fs::remove(path);
}

// Encodes `frames` of a sweep (mono, or the same sweep on both sides) and returns the bytes.
std::vector<unsigned char> encodedOgg(int frames, int channels) {
    auto wav = tempFile("enc.wav"), ogg = tempFile("enc.ogg");
    std::vector<float> samples;
    for (float v : sweep(frames))
        for (int c = 0; c < channels; ++c) samples.push_back(v);
    EXPECT_TRUE(bundle::writeWav(wav.string(), samples, channels, 44100));
    EXPECT_EQ(std::system(("oggenc -Q -o '" + ogg.string() + "' '" + wav.string() + "'").c_str()), 0);
    std::ifstream in(ogg, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(wav);
    fs::remove(ogg);
    return bytes;
}

// Only the file's ends are read to check it; it is read whole when the sound first sounds, and
// let go when the sound ends; a file lost meanwhile gives silence and a failed read, and is read
// again next time.
TEST(Audio, OggFileIsHeldOnlyWhileItSounds) {
    auto reader = std::make_shared<OneFile>(encodedOgg(4410, 1));
    auto opened = bundle::openSound(reader, "voice.snd");
    ASSERT_TRUE(opened) << opened.problem().message();
    auto source = opened.value();
    EXPECT_EQ(reader->reads, 0);
    std::vector<float> out(2000 * 2);
    ASSERT_TRUE(source->read(0, 2000, out.data()));
    ASSERT_TRUE(source->read(2000, 2000, out.data()));
    EXPECT_EQ(reader->reads, 1) << "one read for the whole time it sounds";
    EXPECT_NE(out[0], 0.0f);
    ASSERT_TRUE(source->read(4410, 100, out.data()));  // past its end: it closes
    reader->lost = true;
    EXPECT_FALSE(source->read(0, 2000, out.data()));
    EXPECT_EQ(out[2000], 0.0f);
    reader->lost = false;
    EXPECT_TRUE(source->read(2000, 2000, out.data()));
    EXPECT_EQ(reader->reads, 3);
}

// A last page longer than the end that was read (pages may be 64 KB) leaves the length to the
// whole file; a damaged file is refused either way.
TEST(Audio, OggLengthNotInTheEndsReadComesFromTheWholeFile) {
    const auto good = encodedOgg(12345, 2);
    for (size_t tail : {size_t(0), size_t(40), SIZE_MAX}) {
        SCOPED_TRACE("last bytes read: " + std::to_string(tail));
        auto reader = std::make_shared<OneFile>(good);
        reader->tailLimit = tail;
        auto opened = bundle::openSound(reader, "voice.snd");
        ASSERT_TRUE(opened) << opened.problem().message();
        EXPECT_EQ(opened.value()->frames(), 12345);
        EXPECT_EQ(opened.value()->channels(), 2);
        EXPECT_EQ(reader->reads, tail == SIZE_MAX ? 0 : 1);

        auto cut = std::make_shared<OneFile>(bundle::Bytes(good.begin(), good.end() - 10));
        cut->tailLimit = tail;
        auto refused = bundle::openSound(cut, "voice.snd");
        ASSERT_FALSE(refused);
        EXPECT_FALSE(refused.problem().what.empty());
    }
}

// A file still on its way is placed by the length the manifest states: it is not ready and
// reads as silence until its bytes come, then sounds as any other. A file at hand must agree
// with what the manifest states.
TEST(Audio, AnOggStillOnItsWayIsPlacedByTheStatedLengthAndSoundsOnceItComes) {
    const auto bytes = encodedOgg(4410, 2);
    auto reader = std::make_shared<bundle::MemoryReader>();
    reader->expect("voice.ogg");
    auto opened = bundle::openSound(reader, "voice.ogg", {4410, 2});
    ASSERT_TRUE(opened) << opened.problem().message();
    auto source = opened.value();
    EXPECT_EQ(source->frames(), 4410);
    EXPECT_FALSE(source->ready());
    std::vector<float> out(1000 * 2, 1.0f);
    EXPECT_FALSE(source->read(0, 1000, out.data()));
    EXPECT_EQ(out[500], 0.0f);
    reader->add("voice.ogg", bytes);
    EXPECT_TRUE(source->ready());
    ASSERT_TRUE(source->read(0, 1000, out.data()));
    EXPECT_NE(out[500], 0.0f);

    for (auto [stated, problem] : {std::pair{bundle::SoundShape{4410, 1}, "in 1"}, std::pair{bundle::SoundShape{99, 2}, "99"}}) {
        auto refused = bundle::openSound(reader, "voice.ogg", stated);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.problem().what.find(problem), std::string::npos) << refused.problem().what;
    }
    auto pending = std::make_shared<bundle::MemoryReader>();
    pending->expect("voice.ogg");
    auto unplaced = bundle::openSound(pending, "voice.ogg", {});
    ASSERT_FALSE(unplaced);
    EXPECT_NE(unplaced.problem().what.find("frames and channels"), std::string::npos);
}

TEST(OggInfo, LengthChannelsAndRateComeFromTheContainer) {
    for (auto [frames, channels] : {std::pair{44100, 1}, std::pair{12345, 2}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(frames) + " frames, " + std::to_string(channels) + " channels");
        const auto bytes = encodedOgg(frames, channels);
        auto read = bundle::readOggInfo(bytes.data(), bytes.size());
        ASSERT_TRUE(read) << read.problem().message();
        EXPECT_EQ(read.value().frames, frames);
        EXPECT_EQ(read.value().channels, channels);
        EXPECT_EQ(read.value().sampleRate, 44100);
        // From the first 100 bytes and the last 8 KB alone, the same.
        const bundle::ByteSpan all(bytes);
        auto fromEnds = bundle::readOggInfo(all.first(100), all.last(std::min<size_t>(8192, all.size())));
        ASSERT_TRUE(fromEnds) << fromEnds.problem().message();
        EXPECT_EQ(fromEnds.value().frames, frames);
        EXPECT_EQ(fromEnds.value().channels, channels);
    }
}

TEST(OggInfo, DamagedContainersAreRefusedWithAReason) {
    const auto good = encodedOgg(4410, 1);
    auto otherSerial = encodedOgg(4410, 1);
    auto chained = good;
    chained.insert(chained.end(), otherSerial.begin(), otherSerial.end());
    auto notVorbis = good;
    notVorbis[28 + 1] = 'X';  // "vorbis" in the identification header
    const std::pair<const char*, std::vector<unsigned char>> cases[] = {
        {"empty", {}},
        {"not Ogg", std::vector<unsigned char>(200, 'x')},
        {"first page cut", std::vector<unsigned char>(good.begin(), good.begin() + 40)},
        {"last page cut", std::vector<unsigned char>(good.begin(), good.end() - 10)},
        {"not Vorbis", notVorbis},
        {"chained streams", chained},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        auto read = bundle::readOggInfo(bytes.data(), bytes.size());
        ASSERT_FALSE(read);
        EXPECT_FALSE(read.problem().what.empty());
    }
}

}  // namespace
