// Where each narration lies on its track: the pure arithmetic of cue frames and labels.
//
// A narration track is divided into stretches. A stretch begins at its cue label (one frame
// after the cue frame before it, or frame 2 for the first) and ends at a cue frame, whose
// action stops the track. Some cue frames are fixed numbers the logic relies on; the others
// follow the length of each line's narration plus a short tail, kept within the spacing bounds
// of the track. Between two fixed cue frames the stretches must add up exactly: spare room is
// shared out as padding, and a shortfall is taken from the longest stretches first, whose
// narration is then sped up to fit.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/result.h"

namespace coursec {

struct TrackPlan {
    int stretches = 0;                 // cue frames on the track (lines + spare)
    std::map<int, int> fixed;          // cue index (1-based) -> frame; must include the last
    int minSpacing = 1, maxSpacing = 1 << 30;  // bounds on consecutive cue frames
};

struct TrackLayout {
    std::vector<int> cues;             // cue frame of each stretch, increasing
    std::vector<int> starts;           // first frame of each stretch (its label frame)
};

// need[i]: frames the narration of stretch i wants (audio plus tail); the spare stretch wants
// 0. Every fixed cue frame holds exactly; spacing stays within the bounds. A problem says why
// the plan cannot be met.
engine::Result<TrackLayout> layoutTrack(const TrackPlan& plan, const std::vector<int>& need);

// Splits `total` frames over stretches that want `want` frames each, each between lo and hi:
// padding is spread evenly over the stretches that can take it; a shortfall is taken from the
// longest first. Returns an empty vector when lo/hi make it impossible.
std::vector<int> shareFrames(const std::vector<int>& want, int total, int lo, int hi);

// Tempo factor (>= 1) that makes `audioFrames` of narration fit into `room` frames with at
// least `tail` frames of silence after it; 1 when it fits already.
double fitTempo(double audioFrames, int room, int tail);

// Tempo that lets a narration end `wantTail` frames before the end of its room: slower than 1
// when it is short (down to kMinTempo, so speech keeps a natural pace), faster only when it does
// not fit with `tail` frames to spare (as fitTempo).
double fillTempo(double audioFrames, int room, int tail, int wantTail);

// The slowest a narration may be played to fill its stretch.
inline constexpr double kMinTempo = 0.9;

// The most a narration may be sped up to fit its stretch: beyond it speech sounds hurried, so
// the text must be shortened instead.
inline constexpr double kMaxTempo = 1.2;

// Done when `audioFrames` of narration fit into `room` frames (with `tail` frames of silence) at
// no more than kMaxTempo; otherwise a problem naming `what` ("line 2") and the factor needed.
engine::Status tempoFits(const std::string& what, double audioFrames, int room, int tail, int frameRate);

}  // namespace coursec
