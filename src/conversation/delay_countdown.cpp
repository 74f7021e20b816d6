#include "conversation/delay_countdown.h"

namespace conversation {

delaytime_8::delaytime_8(engine::Clip& clip) : Logic(clip) {
    action(1, &delaytime_8::rest);
    for (const Run& run : kRuns) action(run.endFrame, &delaytime_8::endOfRun);
}

void delaytime_8::rest() { self().stop(); }

void delaytime_8::endOfRun() {
    self().stop();
    at("txtcon").play();
}

}  // namespace conversation
