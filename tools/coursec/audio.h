// Plain PCM audio in memory, and the measures the narration checks rely on: integrated
// loudness and true peak (the broadcast loudness method: K-weighting, 400 ms blocks, absolute
// and relative gates; 4x oversampled peak), median fundamental frequency and a timbre measure
// (median spectral centroid of the voiced frames).
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "engine/result.h"

namespace coursec {

struct Audio {
    int rate = 44100;
    std::vector<float> samples;      // mono, -1..1
    double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0; }
};

// A WAV file's format as its fmt chunk gives it, read up to its data chunk: the stream is left
// at the first byte of the samples. The problem names `file`.
struct WavHeader {
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    uint32_t dataBytes = 0;          // as the data chunk declares them
};
engine::Result<WavHeader> readWavHeader(std::istream& in, const std::string& file);

// Reads a 16-bit PCM WAV (channels are mixed down); the problem names the file.
engine::Result<Audio> readWav(const std::string& file);
bool writeWav(const std::string& file, const Audio& a);

struct AudioMeasures {
    double loudness = -70;           // integrated loudness, LUFS (-70 when silent)
    double truePeak = -120;          // dBTP
    double medianF0 = 0;             // Hz over voiced frames, 0 when none
    double centroid = 0;             // Hz, median spectral centroid of voiced frames
    double voicedSeconds = 0;
    double endLevel = -120;          // dBFS, RMS of the last kEndSeconds: high when the clip is cut off
    std::vector<double> spectrum;    // dB per band (kSpectrumBands), the voiced frames' average shape
};

inline constexpr double kEndSeconds = 0.01;
// Bands of the spectral shape: mel-spaced from 100 Hz to 7 kHz, each frame's levels taken
// relative to its own mean so loudness does not count, only where the energy lies.
inline constexpr int kSpectrumBands = 24;

double integratedLoudness(const Audio& a);
double truePeak(const Audio& a);
// Median f0 and spectral centroid, from frames whose autocorrelation shows a clear period.
void voiceMeasures(const Audio& a, double& medianF0, double& centroid, double& voicedSeconds);
// The average spectral shape of the voiced frames (empty when none is voiced).
std::vector<double> spectralShape(const Audio& a);
// Root mean square difference of two shapes, in dB (0 when either is empty).
double spectralDistance(const std::vector<double>& a, const std::vector<double>& b);
double endLevel(const Audio& a);

// Cuts leading silence to a lead-in of kLeadInSeconds, keeps the decay at the end down to the
// level of the silence and fades the last kFadeSeconds to nothing, so no clip ends on a step.
// Returns the shift of every moment: a time t in the input lies at t + offset in the output.
inline constexpr double kLeadInSeconds = 0.04;
inline constexpr double kFadeSeconds = 0.03;
double trimEnds(Audio& a);
// Silences `a` wherever `key` (the same speech before a change, at the same rate and times) is
// more than 60 dB under its loudest, with 5 ms ramps: a resynthesis leaves no hiss in the pauses
// the synthesiser left silent. Time is kept.
void gateBy(Audio& a, const Audio& key);
// A raised-cosine fade over the last `seconds` (time is kept).
void fadeOut(Audio& a, double seconds);
AudioMeasures measure(const Audio& a);

// Semitones between two frequencies (always >= 0).
double semitones(double f1, double f2);

}  // namespace coursec
