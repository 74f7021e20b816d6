// The rules the compiled narration must meet, checked on the encoded clips as measured back,
// and the figures the compiler reports about it.
//
// - Timing: a narration never runs past the cue frame that ends its stretch, and ends close to
//   it (a conversation line at most 1.5 s before, a grammar segment at most 5 s before), so a
//   learner never waits through long silence.
// - Voices: within a lesson no two speakers sound alike; two voices count as alike when both
//   their median pitch and their timbre (median spectral centroid) are close.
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
// A line holds at most 25 words and is spoken no slower than 130 words a minute, so it cannot
// fill a stretch longer than about 11.5 s; such a stretch must be filled that far.
inline constexpr double kLongestLineSeconds = 25 * 60.0 / 130;
inline double lineEndLimit(double roomSeconds) { return roomSeconds - kLongestLineSeconds > kLineEndSeconds ? roomSeconds - kLongestLineSeconds : kLineEndSeconds; }
inline constexpr double kTargetLufs = -20.0;        // the course's integrated loudness
inline constexpr double kLoudnessTolerance = 0.5;   // each clip within target +- this (LU)
inline constexpr double kTruePeakCeiling = -1.0;    // dBTP
inline constexpr double kMinVoiceSemitones = 2.0;   // voices this far apart in pitch differ
inline constexpr double kMinTimbreRatio = 0.12;     // ... or this far apart in spectral centroid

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
struct VoiceFigure { double medianF0 = 0, centroid = 0; };
VoiceFigure voiceFigure(const std::vector<AudioMeasures>& clips);
bool soundAlike(const VoiceFigure& a, const VoiceFigure& b);
Problems checkVoicesApart(const std::vector<SpeakerVoice>& voices);

struct ClipLevel {
    std::string id;
    double loudness = 0, truePeak = 0;
};
Problems checkLoudness(const std::vector<ClipLevel>& clips);

}  // namespace coursec
