// The figures of the compiled narration, written beside the bundle for whoever tunes voices and
// texts: the voice table with measured pitch, timbre, words a minute, tempo range, word error as
// the recogniser heard it and the closest other speaker of the lesson; silence per lesson and
// per grammar track, the loudness range, and each narration's fitted tempo, so a line too short
// for its stretch (slowed below kSlowTempo) stands out.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "narration.h"
#include "narration_check.h"
#include "narration_hearing.h"

namespace coursec {

struct ReportClip {
    Placement placement;
    int lesson = 0;                  // 0 for grammar
    std::string voice;               // voice key: portrait label, "narrator" or "grammar"
    std::string text;
    double speechShare = 1;          // of the clip, the share that is speech (not room to repeat)
    double tempo = 1;
    AudioMeasures measured;
};

// Tempos outside these are marked in the list: the text is too short or too long for its stretch.
inline constexpr double kSlowTempo = 0.95;
inline constexpr double kFastTempo = 1.05;

struct NarrationFigures {
    const std::vector<ReportClip>& clips;
    const std::map<std::string, Voice>& voices;   // by key, as the narration uses them
    const std::vector<SpeakerVoice>& lessonVoices;
    const Hearing& hearing;
};
void writeNarrationReport(const std::string& file, const NarrationFigures& figures, int frameRate);

int wordCount(const std::string& text);

}  // namespace coursec
