// Narration fitted to its room, levelled, limited and encoded as Ogg Vorbis, and measured back.
//
//   readMeasures, writeMeasures     measures kept beside a clip in the cache
//   limit, limitAtLoudness          sample peaks held under a ceiling at the course's loudness
//   encodeClip                      one clip levelled, tempo-fitted and encoded into the cache
//   measureEncoded                  what the learner hears, decoded and measured
//   encodeOne, encode               every clip: from the cache or encoded, then copied to the bundle
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "narration.h"
#include "narration_check.h"
#include "narration_parts.h"
#include "proc.h"

namespace fs = std::filesystem;

namespace coursec {

namespace {

constexpr const char* kMeasuresVersion = ".meas3";

// The measures of an encoded clip are kept beside it, so an unchanged clip is measured once.
bool readMeasures(const std::string& file, double& seconds, AudioMeasures& m) {
    std::ifstream in(file);
    size_t bands = 0;
    if (!(in >> seconds >> m.loudness >> m.truePeak >> m.medianF0 >> m.centroid >> m.voicedSeconds >> m.endLevel >> bands)) return false;
    m.spectrum.assign(bands, 0);
    for (double& d : m.spectrum) in >> d;
    return bool(in);
}

void writeMeasures(const std::string& file, double seconds, const AudioMeasures& m) {
    std::ofstream out(file);
    out << seconds << " " << m.loudness << " " << m.truePeak << " " << m.medianF0 << " " << m.centroid << " " << m.voicedSeconds << " "
        << m.endLevel << " " << m.spectrum.size();
    for (double d : m.spectrum) out << " " << d;
    out << "\n";
}

engine::Status measureFile(const std::string& file, Audio& a, AudioMeasures& m) {
    auto read = readWav(file);
    if (!read) return read.problem();
    a = std::move(read.value());
    m = measure(a);
    return engine::Done{};
}

// Holds sample peaks under `ceilingDb`: the gain needed at each loud sample is spread 5 ms
// either side (so the sound is turned down ahead of a peak, not clipped) and recovers over
// about 50 ms.
void limit(Audio& a, double ceilingDb) {
    const float ceiling = float(std::pow(10.0, ceilingDb / 20));
    const size_t n = a.samples.size(), reach = size_t(a.rate * 0.005);
    std::vector<float> gain(n, 1.f);
    for (size_t i = 0; i < n; ++i) {
        const float v = std::fabs(a.samples[i]);
        if (v <= ceiling) continue;
        const float g = ceiling / v;
        for (size_t k = i > reach ? i - reach : 0; k < std::min(n, i + reach + 1); ++k) gain[k] = std::min(gain[k], g);
    }
    const float release = float(1.0 / (a.rate * 0.05));
    for (size_t i = 1; i < n; ++i) gain[i] = std::min(gain[i], gain[i - 1] + release);
    for (size_t i = n - 1; i-- > 0;) gain[i] = std::min(gain[i], gain[i + 1] + release);
    for (size_t i = 0; i < n; ++i) a.samples[i] *= gain[i];
}

constexpr double kPeakAim = -2.0;     // aimed true peak before encoding, under the -1 dBTP ceiling
constexpr double kPeakCeiling = -1.2; // what the encoded clip must meet, else it is redone lower

// A tempo to six places: rounded to three, a five-minute narration fitted to its stretch would
// run a third of a second longer or shorter than the fit.
std::string tempoText(double tempo) { return withDecimals(tempo, 6); }

// The tempo change can leave a last few samples above silence: the very end is faded again.
// The encoder can ring into a short fade (the decoded end stays loud): such a clip is redone
// with the next, longer fade.
constexpr double kEndFadeSeconds[] = {0.01, 0.03, 0.08};

// Levels, tempo-fits (every time divided by the tempo) and encodes one clip into the cache (under `key`); `aim` is the highest
// sample peak the limiter lets the levelled audio reach.
// The limiter takes loudness from a peaky clip: what it took is given back and limited again,
// a few times, so the clip still reaches the course's loudness.
void limitAtLoudness(Audio& a, double aim, double targetLufs) {
    limit(a, aim);
    for (int pass = 0; pass < 3; ++pass) {
        const double missing = targetLufs - integratedLoudness(a);
        if (missing < 0.1) break;
        const float up = float(std::pow(10.0, missing / 20));
        for (float& s : a.samples) s *= up;
        limit(a, aim);
    }
}

engine::Status encodeClip(const EncodeJob& j, double gain, double aim, double endFade, double targetLufs, const std::string& cached,
                          const std::string& cacheDir) {
    std::string level = tempName(cacheDir, j.hash, ".level.wav");
    std::vector<std::string> argv = {"sox", j.wav, level};
    if (std::fabs(j.tempo - 1.0) > 0.0005) { argv.push_back("tempo"); argv.push_back("-s"); argv.push_back(tempoText(j.tempo)); }
    argv.push_back("gain"); argv.push_back(number(gain));
    argv.push_back("rate"); argv.push_back("44100");
    auto levelled = [&]() -> engine::Status {
        if (auto ran = run(argv); !ran) return ran;
        auto read = readWav(level);
        if (!read) return read.problem();
        limitAtLoudness(read.value(), aim, targetLufs);
        fadeOut(read.value(), endFade);
        if (!writeWav(level, read.value())) return engine::Problem{.what = "cannot write " + level};
        return engine::Done{};
    }();
    if (!levelled) {
        fs::remove(level);
        return levelled;
    }
    std::string tmp = tempName(cacheDir, j.hash, ".ogg");
    engine::Status encoded = run({"oggenc", "-Q", "-q", "3", "-o", tmp, level});
    fs::remove(level);
    if (!encoded) return encoded;
    fs::rename(tmp, cached);
    return engine::Done{};
}

// Measures what the learner hears: the encoded clip, decoded again.
engine::Status measureEncoded(const std::string& ogg, double& seconds, AudioMeasures& m, const std::string& cacheDir, const std::string& stem) {
    std::string decoded = tempName(cacheDir, stem, ".decoded.wav");
    Audio a;
    engine::Status measured = run({"sox", ogg, "-b", "16", decoded});
    if (measured) measured = measureFile(decoded, a, m);
    fs::remove(decoded);
    seconds = a.seconds();
    return measured;
}

void encodeOne(EncodeJob& j, double targetLufs, const std::string& cacheDir) {
    // The gain follows the source's loudness, measured once per source file.
    AudioMeasures src;
    double srcSeconds = 0;
    // Named by the source's content too: a source rewritten under the same name (a cache shared
    // by builds whose pipelines differ) must not meet measures or clips made from the old one.
    const std::string source = j.hash + "-" + fileHash(j.wav);
    const std::string srcMeasures = (fs::path(cacheDir) / (source + kMeasuresVersion)).string();
    if (!readMeasures(srcMeasures, srcSeconds, src)) {
        // Only the level matters here; pitch and timbre are measured on the encoded clip.
        auto read = readWav(j.wav);
        if (!read) { j.problem = read.problem(); return; }
        const Audio& a = read.value();
        src.loudness = integratedLoudness(a);
        src.truePeak = truePeak(a);
        writeMeasures(srcMeasures, a.seconds(), src);
    }
    const double gain = std::round((targetLufs - src.loudness) * 10) / 10;
    const std::string key = source + "-t" + tempoText(j.tempo) + "-g" + number(gain) + "-ll";
    const std::string cached = (fs::path(cacheDir) / (key + ".ogg")).string();
    const std::string measures = cached + kMeasuresVersion;
    j.fromCache = fs::exists(cached) && readMeasures(measures, j.seconds, j.measured);
    // Encoding can raise peaks a little: a clip over the ceiling is redone with a lower aim;
    // one whose decoded end is not silent, with a longer end fade.
    double aim = kPeakAim;
    size_t fade = 0;
    while (!j.fromCache && aim > kPeakAim - 4) {
        if (auto encoded = encodeClip(j, gain, aim, kEndFadeSeconds[fade], targetLufs, cached, cacheDir); !encoded) {
            j.problem = encoded.problem();
            return;
        }
        if (auto measured = measureEncoded(cached, j.seconds, j.measured, cacheDir, j.hash); !measured) {
            j.problem = engine::Problem{.what = "measuring " + cached + ": " + measured.problem().message()};
            return;
        }
        const bool peakOver = j.measured.truePeak > kPeakCeiling;
        const bool endOver = j.measured.endLevel > kMaxEndLevel && fade + 1 < std::size(kEndFadeSeconds);
        if (!peakOver && !endOver) break;
        if (peakOver) aim -= 1.0;
        if (endOver) ++fade;
    }
    if (!j.fromCache) writeMeasures(measures, j.seconds, j.measured);
    std::error_code ec;
    fs::create_directories(fs::path(j.out).parent_path(), ec);
    fs::copy_file(cached, j.out, fs::copy_options::overwrite_existing, ec);
    if (ec) j.problem = engine::Problem{.what = "cannot copy " + cached + ": " + ec.message()};
}

}  // namespace

void encode(std::vector<EncodeJob>& jobs, double targetLufs, const std::string& cacheDir) {
    fs::create_directories(fs::path(cacheDir) / "tmp");
    parallelFor(jobs.size(), [&](size_t i) { encodeOne(jobs[i], targetLufs, cacheDir); });
}

}  // namespace coursec
