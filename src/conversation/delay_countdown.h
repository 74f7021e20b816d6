// `delaytime` (inside `timerr`): the pause between two conversation lines.
//
// A delay run starts at one of the labels "t1" to "t4" (a cue action sends it there) and plays
// to the first end frame after that label, whose action stops it and lets `txtcon` play:
// `txtcon` then enters the next line, whose action stops it again. Frame 1 is the resting
// frame that the delay reset sends it to.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/logic.h"

namespace conversation {

class DelayCountdown : public engine::Logic<DelayCountdown> {
public:
    static constexpr const char* kSymbol = "delaytime_8";
    // The four delay settings, in the order the delay arrows step through them: the label a
    // run starts at, and the end frame that stops it (the first end frame after the label).
    struct Run {
        std::string_view label;
        int endFrame;
    };
    static constexpr std::array<Run, 4> kRuns{{{"t1", 25}, {"t2", 97}, {"t3", 215}, {"t4", 385}}};
    // Where each run starts; the runs' ends are proven against the labels as a whole.
    static engine::ContentNeeds needs() {
        engine::ContentNeeds n{kSymbol, kRuns.back().endFrame, {}, {}};
        for (const Run& run : kRuns) n.labels.push_back({std::string(run.label), 0});
        return n;
    }

    explicit DelayCountdown(engine::Clip& clip);

private:
    void rest();
    void endOfRun();
};

// The content's class, by which the bundle binds this logic.
class delaytime_8 final : public DelayCountdown { public: using DelayCountdown::DelayCountdown; };

}  // namespace conversation
