// Clips that rest on their first frame until a line or the learner moves them: the portrait
// `persons`, the delay setting `timerr`, the help pages `lessonmovie` and the conversation
// picture `conver1`.
//
// Without a stop they would play on from their creation: the portraits would flicker through
// every speaker, the delay setting would change at every tick before the learner's first
// arrow click, and the pictures would run through every lesson on a main screen nobody
// touches. A frame-1 stop is all they need, so one class serves the four symbols, each
// registered under its own name.
#pragma once

#include "engine/logic.h"

namespace shell {

class RestsOnFirstFrame : public engine::Logic<RestsOnFirstFrame> {
public:
    explicit RestsOnFirstFrame(engine::Clip& clip) : Logic(clip) { action(1, &RestsOnFirstFrame::rest); }

private:
    void rest() { self().stop(); }
};

// The symbols of the course that rest on their first frame.
inline constexpr const char* kRestingSymbols[] = {"persons_portraits", "timerr_setting", "lessonmovie_help",
                                                  "conver1_scenes"};


}  // namespace shell
