/*
 * Decodes 16-bit WAV files into mono floats, writes them back, and measures or reshapes clips in
 * memory. The voice measures share one path: a period search finds the voiced frames, and their
 * start positions then pick the places where spectra are taken for the centroid and the band
 * shape. Loudness, peak and end level work on the samples directly. Trimming and gating both judge
 * silence from 10 ms frame levels relative to the loudest frame, and trimming ends with the fade.
 * Silent or too short input yields fixed floor values, zeros or empty vectors rather than errors;
 * reading a file is what can return a problem.
 */
#include "audio.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace coursec {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Takes a copy because nth_element reorders it. An even count gives the upper of the two middle
// values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// One second-order section, direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;       // normalised by a0
    // The history starts at silence and carries over from sample to sample, so a section serves
    // one clip, fed in order.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return y;
    }
};

// The two stages of the K-weighting filter (a high shelf for the head, a high pass), designed
// for any sample rate from their analogue definitions.
std::vector<Biquad> kWeighting(int rate) {
    const double gainDb = 3.999843853973347, shelfQ = 0.7071752369554196, shelfF = 1681.974450955533;
    const double passQ = 0.5003270373238773, passF = 38.13547087602444;
    // The tangent pre-warps the corner frequency, so the bilinear transform puts it in the right
    // place at the given rate. K and a0 are worked out again for the second stage.
    double K = std::tan(kPi * shelfF / rate);
    const double vh = std::pow(10.0, gainDb / 20), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + K / shelfQ + K * K;
    // The shelf passes the lowest frequencies at gain 1 and lifts the highest by vh, about 4 dB or
    // a factor of 1.58.
    Biquad shelf{(vh + vb * K / shelfQ + K * K) / a0, 2 * (K * K - vh) / a0, (vh - vb * K / shelfQ + K * K) / a0,
                 2 * (K * K - 1) / a0, (1 - K / shelfQ + K * K) / a0};
    K = std::tan(kPi * passF / rate);
    a0 = 1 + K / passQ + K * K;
    // The numerator 1, -2, 1 sums to zero, so a constant offset in the clip adds nothing to the
    // loudness once the filter settles.
    Biquad pass{1, -2, 1, 2 * (K * K - 1) / a0, (1 - K / passQ + K * K) / a0};
    return {shelf, pass};
}

// In-place forward transform, unscaled. The length must be a power of two, since both the
// reordering and the doubling of len rely on halves.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // Elements trade places with their bit-reversed index, for n = 8 that is 1 with 4 and 3
        // with 6. Without i < j each pair would be swapped twice and end where it began.
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> wl(std::cos(-2 * kPi / double(len)), std::sin(-2 * kPi / double(len)));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k, w *= wl) {
                auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Spectral centroid (Hz) of `n` samples from `from`, Hann-windowed.
double centroidAt(const Audio& a, size_t from, size_t n) {
    std::vector<std::complex<double>> buf(n);
    for (size_t i = 0; i < n; ++i) buf[i] = a.samples[from + i] * (0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(n)));
    fft(buf);
    double num = 0, den = 0;
    // Bin 0 is the constant offset and the upper half mirrors the lower, so both are left out. At
    // 44100 Hz and 2048 samples a bin is about 21.5 Hz wide, so bin 100 counts as 2153 Hz.
    for (size_t k = 1; k < n / 2; ++k) {
        double m = std::abs(buf[k]);
        num += m * double(k) * a.rate / double(n);
        den += m;
    }
    return den > 0 ? num / den : 0;
}

}  // namespace

engine::Result<WavHeader> readWavHeader(std::istream& in, const std::string& file) {
    auto fault = [&](const char* what) { return engine::Problem{.file = file, .what = what}; };
    char hdr[12];
    if (!in.read(hdr, 12) || std::memcmp(hdr, "RIFF", 4) || std::memcmp(hdr + 8, "WAVE", 4)) return fault("not a WAV file");
    WavHeader h;
    while (in) {
        char id[4];
        uint32_t size = 0;
        if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) break;
        // A size of at least 16 keeps the copies below inside the chunk, the last of them reading
        // bytes 14 and 15. The bytes are copied as they stand, which relies on a little-endian
        // machine like the format itself.
        if (!std::memcmp(id, "fmt ", 4) && size >= 16) {
            std::vector<char> fmt(size);
            in.read(fmt.data(), size);
            std::memcpy(&h.channels, fmt.data() + 2, 2);
            std::memcpy(&h.rate, fmt.data() + 4, 4);
            std::memcpy(&h.bits, fmt.data() + 14, 2);
        } else if (!std::memcmp(id, "data", 4)) {
            // Returning here leaves the stream at the first sample, where readWav goes on. If no
            // fmt chunk came before, the fields are still zero and readWav refuses the file.
            h.dataBytes = size;
            return h;
        } else {
            // RIFF chunks are padded to an even length: a chunk of 5 bytes takes 6, and missing
            // the pad byte would misread the next chunk's name.
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return fault("no audio data");
}

engine::Result<Audio> readWav(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    auto header = readWavHeader(in, file);
    if (!header) return header.problem();
    const WavHeader& h = header.value();
    if (h.bits != 16 || h.channels == 0 || h.rate == 0) return engine::Problem{.file = file, .what = "only 16-bit PCM is read"};
    std::vector<int16_t> pcm(h.dataBytes / 2);
    in.read(reinterpret_cast<char*>(pcm.data()), std::streamsize(pcm.size() * 2));
    // The declared length may exceed what the file holds, so the buffer shrinks to what was read:
    // 1000 bytes declared but 600 present gives 300 values.
    pcm.resize(size_t(in.gcount()) / 2);
    Audio out;
    out.rate = int(h.rate);
    out.samples.assign(pcm.size() / h.channels, 0.f);
    for (size_t i = 0; i < out.samples.size(); ++i) {
        float s = 0;
        for (size_t c = 0; c < h.channels; ++c) s += float(pcm[i * h.channels + c]) / 32768.f;
        // Channels are averaged, not summed, so the mix stays within -1..1. An incomplete last
        // group of channels was dropped by the division above.
        out.samples[i] = s / float(h.channels);
    }
    return out;
}

bool writeWav(const std::string& file, const Audio& a) {
    std::ofstream out(file, std::ios::binary);
    auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(a.samples.size() * 2);
    // The 36 covers what follows the size field besides the samples: 4 for WAVE, 24 for the fmt
    // chunk, 8 for the data chunk's header. One second at 44100 Hz is 88200 bytes, so the field
    // holds 88236.
    out.write("RIFF", 4); put32(36 + bytes); out.write("WAVEfmt ", 8);
    put32(16); put16(1); put16(1); put32(uint32_t(a.rate)); put32(uint32_t(a.rate) * 2); put16(2); put16(16);
    out.write("data", 4); put32(bytes);
    // The upper clamp stops one step short of 1 because 32768 does not fit an int16_t and would
    // wrap to a loud negative click. The scale matches readWav's.
    for (float s : a.samples) put16(uint16_t(int16_t(std::lround(std::clamp(s, -1.f, 32767.f / 32768.f) * 32768.f))));
    return bool(out);
}

double integratedLoudness(const Audio& a) {
    if (a.samples.empty() || a.rate <= 0) return -70;
    auto stages = kWeighting(a.rate);
    std::vector<double> sq(a.samples.size());
    for (size_t i = 0; i < sq.size(); ++i) {
        double y = stages[1].step(stages[0].step(a.samples[i]));
        sq[i] = y * y;
    }
    // Mean square of 400 ms blocks, stepping 100 ms; a clip shorter than a block is one block.
    const size_t block = std::min(sq.size(), size_t(a.rate * 0.4)), hop = std::max<size_t>(1, size_t(a.rate * 0.1));
    std::vector<double> z;
    for (size_t s = 0; s + block <= sq.size(); s += hop) {
        double sum = 0;
        for (size_t i = s; i < s + block; ++i) sum += sq[i];
        z.push_back(sum / double(block));
    }
    // The floor of 1e-20 keeps log10 away from zero for silent blocks, which then fall well under
    // the -70 gate.
    auto lufs = [](double ms) { return -0.691 + 10 * std::log10(std::max(ms, 1e-20)); };
    // The gate compares levels in LUFS, but the mean is taken over energies; averaging decibels
    // would give another result.
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double v : z) if (lufs(v) > gate) { sum += v; ++n; }
        return n ? sum / double(n) : 0.0;
    };
    double abs = gatedMean(-70);
    if (abs <= 0) return -70;
    // The second gate lies 10 below the level of the blocks that passed the first: at -20 LUFS,
    // blocks at or under -30 drop out, so pauses don't pull the loudness down.
    double rel = gatedMean(lufs(abs) - 10);
    return rel > 0 ? lufs(rel) : -70;
}

// The wave between samples can rise above them: a full-scale sine at a quarter of the rate,
// sampled at 45 degrees, shows samples of 0.707 but peaks at 1, 3 dB higher.
double truePeak(const Audio& a) {
    // 4x oversampling through a Hann-windowed sinc interpolator, 12 input samples a side.
    constexpr int kUp = 4, kSide = 12;
    static const std::vector<double> taps = [] {
        std::vector<double> t(2 * kSide * kUp + 1);
        for (int i = 0; i < int(t.size()); ++i) {
            double x = double(i - kSide * kUp) / kUp;
            double sinc = x == 0 ? 1 : std::sin(kPi * x) / (kPi * x);
            // The window is 13 samples wide a side, one more than kSide, so the outermost taps
            // keep a small weight instead of being zero.
            t[size_t(i)] = sinc * (0.5 + 0.5 * std::cos(kPi * x / (kSide + 1)));
        }
        return t;
    }();
    const long n = long(a.samples.size());
    double peak = 0;
    for (long i = 0; i < n; ++i) {
        peak = std::max(peak, double(std::fabs(a.samples[size_t(i)])));
        for (int p = 1; p < kUp; ++p) {
            double v = 0;
            for (int k = -kSide + 1; k <= kSide; ++k) {
                long j = i + k;
                if (j < 0 || j >= n) continue;
                // The index is the distance from sample i + k to the point i + p/4, in quarter
                // samples, with 48 as the centre. It runs from 1 to 95, inside the 97 taps.
                v += a.samples[size_t(j)] * taps[size_t((kSide - k) * kUp + p)];
            }
            peak = std::max(peak, std::fabs(v));
        }
    }
    return peak > 0 ? 20 * std::log10(peak) : -120;
}

namespace {

// The voiced frames of a clip: where each starts (in samples of the clip) and its f0.
struct Voiced {
    // starts and f0s run in parallel, one entry each per voiced frame.
    std::vector<size_t> starts;
    std::vector<double> f0s;
    double seconds = 0;
};

constexpr size_t kFftSize = 2048;

Voiced findVoiced(const Audio& a) {
    Voiced out;
    if (a.rate < 8000 || a.samples.empty()) return out;
    // Period search on a copy decimated to about 11 kHz (a moving-average low pass first).
    const int dec = std::max(1, int(std::lround(a.rate / 11025.0)));
    const double r = double(a.rate) / dec;
    std::vector<double> x(a.samples.size() / size_t(dec));
    for (size_t i = 0; i < x.size(); ++i) {
        double s = 0;
        for (int k = 0; k < dec; ++k) s += a.samples[i * size_t(dec) + size_t(k)];
        x[i] = s / dec;
    }
    const size_t frame = size_t(0.04 * r), hop = size_t(0.02 * r);
    // The search covers 60 to 400 Hz: at 11025 Hz, lags 27 to 183. The loop's bound leaves maxLag
    // samples after the frame for the shifted copy.
    const size_t minLag = size_t(r / 400), maxLag = size_t(r / 60);
    double loudest = 0;
    for (double v : x) loudest = std::max(loudest, std::fabs(v));
    for (size_t s = 0; s + frame + maxLag < x.size(); s += hop) {
        double e0 = 0, peakAbs = 0;
        for (size_t i = s; i < s + frame; ++i) { e0 += x[i] * x[i]; peakAbs = std::max(peakAbs, std::fabs(x[i])); }
        if (peakAbs < 0.05 * loudest || e0 <= 0) continue;   // pauses and quiet consonants
        std::vector<double> acf(maxLag + 1, 0);
        double best = 0;
        for (size_t lag = minLag; lag <= maxLag; ++lag) {
            double c = 0, e1 = 0;
            for (size_t i = s; i < s + frame; ++i) { c += x[i] * x[i + lag]; e1 += x[i + lag] * x[i + lag]; }
            // Dividing by both energies makes 1 a perfect repeat however loud the frame is, so the
            // 0.6 below works for swelling and fading speech too.
            acf[lag] = e1 > 0 ? c / std::sqrt(e0 * e1) : 0;
            best = std::max(best, acf[lag]);
        }
        if (best < 0.6) continue;                            // no clear period: unvoiced
        // The shortest lag at a local maximum close to the best one, so a period is never
        // taken for its double.
        size_t lag = 0;
        // A 200 Hz voice repeats at lag 55 but also at 110; taking the first good peak gives 200
        // Hz, not 100. Both ends of the range are left out so that each candidate has two computed
        // neighbours.
        for (size_t l = minLag + 1; l < maxLag && !lag; ++l)
            if (acf[l] >= 0.9 * best && acf[l] >= acf[l - 1] && acf[l] >= acf[l + 1]) lag = l;
        if (!lag) continue;
        out.f0s.push_back(r / double(lag));
        // Scaled back to samples of the full-rate clip, which is what the spectra are cut from.
        out.starts.push_back(s * size_t(dec));
    }
    // Frames overlap by half, so each counts for one hop: 50 voiced frames are about one second.
    out.seconds = double(out.f0s.size()) * double(hop) / r;
    return out;
}

std::vector<std::complex<double>> windowedSpectrum(const Audio& a, size_t from) {
    std::vector<std::complex<double>> buf(kFftSize);
    for (size_t i = 0; i < kFftSize; ++i) buf[i] = a.samples[from + i] * (0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(kFftSize)));
    fft(buf);
    return buf;
}

// Band edges in FFT bins: mel-spaced from 100 Hz to 7 kHz.
std::vector<size_t> bandEdges(int rate) {
    auto mel = [](double f) { return 2595 * std::log10(1 + f / 700); };
    auto hz = [](double m) { return 700 * (std::pow(10.0, m / 2595) - 1); };
    std::vector<size_t> edges;
    for (int b = 0; b <= kSpectrumBands; ++b) {
        const double f = hz(mel(100) + (mel(7000) - mel(100)) * b / kSpectrumBands);
        // Bin 0 is kept out. At 44100 Hz the edges run from bin 5 to bin 325, and one edge more
        // than there are bands closes the last band.
        edges.push_back(std::max<size_t>(1, size_t(std::lround(f * kFftSize / rate))));
    }
    return edges;
}

std::vector<double> shapeOf(const Audio& a, const Voiced& v) {
    // The top band reaches 7 kHz, which must lie below half the sample rate.
    if (a.rate < 16000) return {};
    const std::vector<size_t> edges = bandEdges(a.rate);
    std::vector<double> sum(kSpectrumBands, 0);
    size_t frames = 0;
    for (size_t from : v.starts) {
        if (from + kFftSize > a.samples.size()) continue;
        const auto bins = windowedSpectrum(a, from);
        std::vector<double> db(kSpectrumBands);
        double mean = 0;
        for (int b = 0; b < kSpectrumBands; ++b) {
            double e = 1e-12;
            // When two edges round to the same bin, the band still reads that one, so it never
            // stays empty.
            for (size_t k = edges[size_t(b)]; k < std::max(edges[size_t(b) + 1], edges[size_t(b)] + 1); ++k) e += std::norm(bins[k]);
            db[size_t(b)] = 10 * std::log10(e / double(std::max<size_t>(1, edges[size_t(b) + 1] - edges[size_t(b)])));
            mean += db[size_t(b)] / kSpectrumBands;
        }
        // Doubling the amplitude adds 6 dB to the bands and to their mean alike, so it cancels out
        // here.
        for (int b = 0; b < kSpectrumBands; ++b) sum[size_t(b)] += db[size_t(b)] - mean;
        ++frames;
    }
    if (!frames) return {};
    for (double& d : sum) d /= double(frames);
    return sum;
}

void pitchAndCentroid(const Audio& a, const Voiced& v, double& medianF0, double& centroid, double& voicedSeconds) {
    std::vector<double> cents;
    for (size_t from : v.starts)
        if (from + kFftSize <= a.samples.size()) cents.push_back(centroidAt(a, from, kFftSize));
    medianF0 = median(v.f0s);
    centroid = median(cents);
    voicedSeconds = v.seconds;
}

}  // namespace

void voiceMeasures(const Audio& a, double& medianF0, double& centroid, double& voicedSeconds) {
    pitchAndCentroid(a, findVoiced(a), medianF0, centroid, voicedSeconds);
}

std::vector<double> spectralShape(const Audio& a) { return shapeOf(a, findVoiced(a)); }

double spectralDistance(const std::vector<double>& a, const std::vector<double>& b) {
    // Shapes of different lengths also give 0, so a 0 can mean "not comparable" as well as
    // "equal".
    if (a.empty() || a.size() != b.size()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / double(a.size()));
}

double endLevel(const Audio& a) {
    const size_t n = std::min(a.samples.size(), size_t(kEndSeconds * a.rate));
    if (!n) return -120;
    double sum = 0;
    for (size_t i = a.samples.size() - n; i < a.samples.size(); ++i) sum += double(a.samples[i]) * a.samples[i];
    const double rms = std::sqrt(sum / double(n));
    return rms > 0 ? std::max(-120.0, 20 * std::log10(rms)) : -120;
}

void fadeOut(Audio& a, double seconds) {
    const size_t n = std::min(a.samples.size(), size_t(seconds * a.rate));
    for (size_t k = 0; k < n; ++k) {
        const double x = double(k + 1) / double(n);   // 1/n .. 1 towards the end
        // The last sample is multiplied by 0. Over four samples the factors are about 0.85, 0.5,
        // 0.15 and 0.
        a.samples[a.samples.size() - n + k] *= float(0.5 + 0.5 * std::cos(kPi * x));
    }
}

namespace {

// Level in dB of each 10 ms frame.
std::vector<double> frameLevels(const Audio& a, size_t frame) {
    std::vector<double> db(a.samples.size() / frame);
    for (size_t f = 0; f < db.size(); ++f) {
        double sum = 0;
        for (size_t i = f * frame; i < (f + 1) * frame; ++i) sum += double(a.samples[i]) * a.samples[i];
        // The small addend puts digital silence at -140 dB instead of minus infinity. A tail
        // shorter than a frame gets no level.
        db[f] = 10 * std::log10(sum / double(frame) + 1e-14);
    }
    return db;
}

}  // namespace

void gateBy(Audio& a, const Audio& key) {
    const size_t frame = std::max<size_t>(1, size_t(a.rate * 0.01));
    const std::vector<double> db = frameLevels(key, frame);
    if (db.empty()) return;
    const double threshold = *std::max_element(db.begin(), db.end()) - 60;
    std::vector<float> gain(a.samples.size(), 0.f);
    // Samples beyond the key's last whole frame take that frame's decision.
    for (size_t i = 0; i < gain.size(); ++i) gain[i] = db[std::min(db.size() - 1, i / frame)] >= threshold ? 1.f : 0.f;
    const float ramp = float(1.0 / (a.rate * 0.005));
    // This pass lets the gain fall off gradually after speech, the next one lets it rise ahead of
    // speech. Taking the larger value puts both ramps in the pauses, so the speech itself keeps
    // full gain.
    for (size_t i = 1; i < gain.size(); ++i) gain[i] = std::max(gain[i], gain[i - 1] - ramp);
    for (size_t i = gain.size() - 1; i-- > 0;) gain[i] = std::max(gain[i], gain[i + 1] - ramp);
    for (size_t i = 0; i < a.samples.size(); ++i) a.samples[i] *= gain[i];
}

double trimEnds(Audio& a) {
    const size_t frame = std::max<size_t>(1, size_t(a.rate * 0.01));
    const std::vector<double> db = frameLevels(a, frame);
    const size_t frames = db.size();
    if (!frames) return 0;
    // Sound is whatever lies within 60 dB of the loudest frame and clearly above the quietest
    // one: a synthesiser's decay is kept to its end, a recording's room noise is silence.
    const double loudest = *std::max_element(db.begin(), db.end()), quietest = *std::min_element(db.begin(), db.end());
    // With a loudest frame of -20 dB, digital silence at -140 gives a threshold of -80, while room
    // noise at -50 gives -44.
    const double threshold = std::max(loudest - 60, quietest + 6);
    size_t first = 0, last = frames;
    while (first < frames && db[first] < threshold) ++first;
    while (last > first && db[last - 1] < threshold) --last;
    // A clip whose levels span less than 6 dB has no frame above the threshold and is left
    // untouched, unfaded and with no shift.
    if (first >= last) return 0;
    // One frame of margin each side; the end runs on to the end of the frame after the last.
    const size_t from = (first > 0 ? first - 1 : 0) * frame;
    const size_t to = std::min(a.samples.size(), (last + 1) * frame);
    std::vector<float> kept(size_t(kLeadInSeconds * a.rate), 0.f);
    kept.insert(kept.end(), a.samples.begin() + long(from), a.samples.begin() + long(to));
    a.samples = std::move(kept);
    fadeOut(a, kFadeSeconds);
    // If sound starts in frame 10 at 44100 Hz, the cut is at sample 3969, or 0.09 s, so the shift
    // is -0.05: a word at 0.5 s moves to 0.45.
    return kLeadInSeconds - double(from) / a.rate;
}

AudioMeasures measure(const Audio& a) {
    AudioMeasures m;
    m.loudness = integratedLoudness(a);
    m.truePeak = truePeak(a);
    // The period search is the costly step, so its frames are found once and serve both the pitch
    // and the spectrum.
    const Voiced v = findVoiced(a);
    pitchAndCentroid(a, v, m.medianF0, m.centroid, m.voicedSeconds);
    m.spectrum = shapeOf(a, v);
    m.endLevel = endLevel(a);
    return m;
}

double semitones(double f1, double f2) {
    // An f0 of 0 means no voiced frame was found, and the logarithm would have no finite value. An
    // octave, 440 against 220, gives 12.
    if (f1 <= 0 || f2 <= 0) return 0;
    return std::fabs(12 * std::log2(f1 / f2));
}

}  // namespace coursec
