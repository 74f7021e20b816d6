// Plain PCM audio in memory, and the measures the narration checks rely on: integrated
// loudness and true peak (the broadcast loudness method: K-weighting, 400 ms blocks, absolute
// and relative gates; 4x oversampled peak), median fundamental frequency and a timbre measure
// (median spectral centroid of the voiced frames).
#pragma once

#include <string>
#include <vector>

#include "engine/result.h"

namespace coursec {

struct Audio {
    int rate = 44100;
    std::vector<float> samples;      // mono, -1..1
    double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0; }
};

// Reads a 16-bit PCM WAV (channels are mixed down); the problem names the file.
engine::Result<Audio> readWav(const std::string& file);
bool writeWav(const std::string& file, const Audio& a);

struct AudioMeasures {
    double loudness = -70;           // integrated loudness, LUFS (-70 when silent)
    double truePeak = -120;          // dBTP
    double medianF0 = 0;             // Hz over voiced frames, 0 when none
    double centroid = 0;             // Hz, median spectral centroid of voiced frames
    double voicedSeconds = 0;
};

double integratedLoudness(const Audio& a);
double truePeak(const Audio& a);
// Median f0 and spectral centroid, from frames whose autocorrelation shows a clear period.
void voiceMeasures(const Audio& a, double& medianF0, double& centroid, double& voicedSeconds);
AudioMeasures measure(const Audio& a);

// Semitones between two frequencies (always >= 0).
double semitones(double f1, double f2);

}  // namespace coursec
