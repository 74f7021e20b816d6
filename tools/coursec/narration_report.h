// The figures of the compiled narration, written beside the bundle for whoever tunes voices and
// texts: the voice table with measured pitch, timbre and words a minute, silence per lesson and
// per grammar track, and the loudness range.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "narration.h"
#include "narration_check.h"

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

void writeNarrationReport(const std::string& file, const std::vector<ReportClip>& clips, const std::map<std::string, Voice>& voices,
                          int frameRate);

int wordCount(const std::string& text);

}  // namespace coursec
