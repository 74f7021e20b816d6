// Clips that rest on their first frame until a line or the learner moves them: the portrait
// `persons`, the delay setting `timerr`, the help pages `lessonmovie`, the conversation
// picture `conver1` and the read-along switch `readalong`.
//
// Without a stop they would play on from their creation: the portraits would flicker through
// every speaker, the delay setting would change at every tick before the learner's first
// arrow click, and the pictures would run through every lesson on a main screen nobody
// touches. A frame-1 stop is all they need, so one class serves these symbols, each
// registered under its own name.
#pragma once

#include <string>
#include <string_view>

#include "conversation/delay_countdown.h"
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
                                                  "conver1_scenes", "readalong_switch"};

// What each resting symbol must hold for the logic that moves it (nothing for the portraits,
// whose labels come from the line table, or for the help pages). The delay setting `timerr`
// holds one frame per delay run, labelled with the run it starts, the delay arrows stepping
// a frame a setting, and the countdown `delaytime` on all of them. The read-along switch shows
// on and off on its two frames.
inline engine::ContentNeeds restingNeeds(const char* symbol) {
    engine::ContentNeeds n{symbol, 0, {}, {}};
    if (std::string_view(symbol) == kRestingSymbols[4]) n.frames = 2;
    if (std::string_view(symbol) != kRestingSymbols[1]) return n;
    const auto& runs = conversation::DelayCountdown::kRuns;
    n.frames = int(runs.size());
    for (size_t k = 0; k < runs.size(); ++k) n.labels.push_back({std::string(runs[k].label), int(k) + 1});
    n.children.push_back({"delaytime", 1, n.frames, engine::Symbol::Kind::Clip, conversation::DelayCountdown::kSymbol, false, {}});
    return n;
}


}  // namespace shell
