// Clips that rest on their first frame until a line or the learner moves them: the portrait
// `persons`, the delay setting `timerr`, the help pages `lessonmovie`, and the recorder's
// labels, which show their idle look until a recording or playback starts.
//
// Without a stop they would play on from their creation: the portraits would flicker through
// every speaker, and the delay setting would change at every tick before the learner's first
// arrow click. A frame-1 stop is all they need, so one class serves these symbols, each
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
                                                  "rec_label", "play_label"};

// The recorder's messages: frame 1 is the idle look, frames 2 to the last a message that runs
// for as long as its toggle is on. It rests on frame 1, and from its last frame it starts the
// message again at frame 2 rather than wrapping through the idle look.
class LoopsAfterFirstFrame : public engine::Logic<LoopsAfterFirstFrame> {
public:
    explicit LoopsAfterFirstFrame(engine::Clip& clip) : Logic(clip) {
        action(1, &LoopsAfterFirstFrame::rest);
        if (clip.totalFrames() > 2) action(clip.totalFrames(), &LoopsAfterFirstFrame::again);
    }

private:
    void rest() { self().stop(); }
    void again() { self().gotoAndPlay(2); }
};

inline constexpr const char* kLoopingMessageSymbols[] = {"rec_message", "play_message"};

}  // namespace shell
