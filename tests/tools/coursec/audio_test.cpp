#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "audio.h"
#include "narration.h"

using namespace coursec;

namespace {

std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string le16(uint16_t v) { return {char(v), char(v >> 8)}; }

// A RIFF file of the given chunks (each "ID" + its bytes, padded to an even length).
std::string riff(const std::vector<std::pair<std::string, std::string>>& chunks) {
    std::string body = "WAVE";
    for (const auto& [id, bytes] : chunks) body += id + le32(uint32_t(bytes.size())) + bytes + std::string(bytes.size() % 2, '\0');
    return "RIFF" + le32(uint32_t(body.size())) + body;
}

std::string fmt(uint16_t channels, uint32_t rate, uint16_t bits) {
    return le16(1) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) + le16(uint16_t(channels * bits / 8)) + le16(bits);
}

}  // namespace

// The header is read the same way for the samples (readWav) and for the length alone
// (wavSeconds): other chunks are stepped over, and a fmt chunk too short to hold a format is
// not read past its end.
TEST(Wav, HeaderGivesTheFormatAndTheDataChunk) {
    const struct { std::string file; double seconds; const char* problem; } cases[] = {
        {riff({{"fmt ", fmt(1, 44100, 16)}, {"data", std::string(88200, '\0')}}), 1.0, nullptr},
        {riff({{"LIST", "abc"}, {"fmt ", fmt(2, 22050, 16)}, {"data", std::string(22050, '\0')}}), 0.25, nullptr},
        {riff({{"fmt ", "\x01\x00\x01\x00"}, {"data", std::string(100, '\0')}}), 0, nullptr},
        {riff({{"fmt ", fmt(1, 44100, 16)}}), 0, "no audio data"},
        {"RIFX1234WAVE", 0, "not a WAV file"},
    };
    const std::string path = (std::filesystem::temp_directory_path() / ("coursec-wav-header-" + std::to_string(::getpid()) + ".wav")).string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        { std::ofstream(path, std::ios::binary) << c.file; }
        EXPECT_DOUBLE_EQ(wavSeconds(path), c.seconds);
        std::istringstream in(c.file);
        auto header = readWavHeader(in, path);
        ASSERT_EQ(bool(header), c.problem == nullptr);
        if (c.problem) EXPECT_NE(header.problem().message().find(c.problem), std::string::npos) << header.problem().message();
    }
    std::filesystem::remove(path);
}

// A clip cut off loud (a synthesiser's last phone, a tempo change) comes out of the encoder
// with a quiet end, however the codec rings into the fade: the end check never meets a clip
// that only the encoding left on a step.
TEST(Encode, AClipCutOffLoudEndsQuietOnceEncoded) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("coursec-encode-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Audio tone;
    for (int i = 0; i < tone.rate; ++i) tone.samples.push_back(float(0.5 * std::sin(2 * 3.14159265 * 220.5 * i / tone.rate)));
    ASSERT_TRUE(writeWav((dir / "cut.wav").string(), tone));
    std::vector<EncodeJob> jobs(1);
    jobs[0].wav = (dir / "cut.wav").string();
    jobs[0].hash = "cut";
    jobs[0].out = (dir / "out" / "cut.ogg").string();
    encode(jobs, -20, (dir / "cache").string());
    ASSERT_FALSE(jobs[0].problem) << jobs[0].problem->message();
    EXPECT_TRUE(fs::exists(jobs[0].out));
    EXPECT_LE(jobs[0].measured.endLevel, -50.0);
    EXPECT_NEAR(jobs[0].seconds, 1.0, 0.01);
    fs::remove_all(dir);
}
