// `delaytime` (inside `timerr`): the pause between two conversation lines.
//
// A delay run starts at one of the labels "t1" to "t4" (a cue action sends it there) and plays
// to the first end frame after that label, whose action stops it and lets `txtcon` play:
// `txtcon` then enters the next line, whose action stops it again. Frame 1 is the resting
// frame that the delay reset sends it to.
#pragma once

#include <array>

#include "engine/logic.h"

namespace conversation {

class delaytime_8 : public engine::Logic<delaytime_8> {
public:
    static constexpr const char* kSymbol = "delaytime_8";
    // One end frame serves each of the four delay settings.
    static constexpr std::array<int, 4> kEndFrames{25, 97, 215, 385};

    explicit delaytime_8(engine::Clip& clip);

private:
    void rest();
    void endOfRun();
};

}  // namespace conversation
