// The label and message clips of the recorder's toggles: `rec_lab`, `play_lab` (frame 1 the
// idle look, frame 2 the active look) and `rec_mesg`, `play_mesg` (frame 1 idle, a message
// from frame 2 on).
//
// The panel's set-up does not move them, and a clip without logic would play on from its
// creation: the labels would flicker between their two looks and the messages would run
// before anything is recorded or played. So each rests on its idle frame 1 from its creation
// until a toggle moves it. A message that a toggle set playing runs for as long as the
// toggle is on: from its last frame it starts again at frame 2, never passing through the
// idle look, until a toggle sends it to frame 1.
#pragma once

#include <utility>

#include "engine/logic.h"

namespace recorder {

class RestsFromCreation : public engine::Logic<RestsFromCreation> {
public:
    explicit RestsFromCreation(engine::Clip& clip) : Logic(clip) { action(1, &RestsFromCreation::idleFrame); }

private:
    void idleFrame() {
        if (std::exchange(created_, false)) self().stop();
    }
    bool created_ = true;
};

class RunningMessage : public engine::Logic<RunningMessage> {
public:
    explicit RunningMessage(engine::Clip& clip) : Logic(clip) {
        action(1, &RunningMessage::idle);
        if (clip.totalFrames() > 2) action(clip.totalFrames(), &RunningMessage::again);
    }

private:
    void idle() { self().stop(); }
    void again() { self().gotoAndPlay(2); }
};

// The course's symbols of the toggles' labels and messages.
inline constexpr const char* kToggleLabelSymbols[] = {"rec_label", "play_label"};
inline constexpr const char* kToggleMessageSymbols[] = {"rec_message", "play_message"};
// The note that a recording stopped at the longest length kept rests on its empty frame 1 as
// the labels do, until the recorder shows it.
inline constexpr const char* kLimitNoteSymbol = "record_limit";

}  // namespace recorder
