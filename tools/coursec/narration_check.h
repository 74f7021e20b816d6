// The rules the compiled narration must meet, checked on the encoded clips as measured back,
// and the figures the compiler reports about it.
//
// - Timing: a narration never runs past the cue frame that ends its stretch, and ends close to
//   it (a conversation line at most 1.5 s before, a grammar segment at most 5 s before), so a
//   learner never waits through long silence.
// - Voices: within a lesson every two speakers lie apart both in median pitch and in the shape of
//   their spectrum (the average level per band of their voiced frames), so a listener tells
//   them apart by either.
// - Ends: no clip ends on a step; its last few milliseconds are silent.
// - Loudness: every clip lies within a narrow window around the course's loudness target, so
//   neighbouring clips never jump, and its true peak stays under the ceiling.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "audio.h"
#include "problems.h"

namespace coursec {

inline constexpr double kLineEndSeconds = 1.5;      // most silence after a line before its cue
inline constexpr double kSegmentEndSeconds = 5.0;   // most silence after a grammar segment
// A line holds at most 25 words, and the voices speak at a natural 150 words a minute or more,
// slowed by the tempo fit by at most 10 %: no line is heard slower than 135 words a minute, so it
// cannot fill a stretch longer than about 11.1 s; such a stretch must be filled that far.
inline constexpr double kLongestLineSeconds = 25 * 60.0 / 135;
inline double lineEndLimit(double roomSeconds) { return roomSeconds - kLongestLineSeconds > kLineEndSeconds ? roomSeconds - kLongestLineSeconds : kLineEndSeconds; }
inline constexpr double kTargetLufs = -20.0;        // the course's integrated loudness
inline constexpr double kLoudnessTolerance = 0.5;   // each clip within target +- this (LU)
inline constexpr double kTruePeakCeiling = -1.0;    // dBTP
inline constexpr double kMinVoiceSemitones = 2.0;   // speakers of a lesson at least this far apart in pitch
inline constexpr double kMinSpectralDb = 2.0;       // ... and this far apart in spectral shape (dB)
inline constexpr double kMaxEndLevel = -50.0;       // dBFS: the last moments of a clip are quieter

// One narration clip where it lies on its track.
struct Placement {
    std::string id;                  // sound id ("line012", "g_l1_3")
    std::string what;                // how a problem names it ("line 12", "segment 3 of grammar track l1")
    int start = 0;                   // frame the sound starts on
    int cue = 0;                     // the cue frame (or final stop frame) ending its stretch
    double seconds = 0;              // length of the encoded clip
    double endLimit = kLineEndSeconds;   // most silence allowed after it
};

Problems checkTiming(const std::vector<Placement>& placements, int frameRate);

// The voice of one speaker in one lesson, from the measures of the clips it speaks.
struct SpeakerVoice {
    int lesson = 0;
    std::string speaker;             // portrait label or "narrator"
    std::vector<AudioMeasures> clips;
};
struct VoiceFigure {
    double medianF0 = 0, centroid = 0;
    std::vector<double> spectrum;    // the clips' spectral shapes averaged
};
VoiceFigure voiceFigure(const std::vector<AudioMeasures>& clips);
// How far apart two voices lie, in pitch (semitones) and spectral shape (dB).
struct VoiceDistance {
    double semitones = 0, spectrumDb = 0;
    // Below 1 when either is closer than the course allows: the smaller of the two, each as a
    // share of its least distance, so the closest pair of a lesson is the one with the least.
    double margin() const;
};
VoiceDistance voiceDistance(const VoiceFigure& a, const VoiceFigure& b);
Problems checkVoicesApart(const std::vector<SpeakerVoice>& voices);

struct ClipEnd {
    std::string id;
    double endLevel = -120;          // dBFS over the last kEndSeconds
};
Problems checkEnds(const std::vector<ClipEnd>& clips);

struct ClipLevel {
    std::string id;
    double loudness = 0, truePeak = 0;
};
Problems checkLoudness(const std::vector<ClipLevel>& clips);

}  // namespace coursec
