/*
 * Sets a stop on frame 1 and, on the four end frames, a stop that also sets `txtcon` playing.
 */
#include "conversation/delay_countdown.h"

namespace conversation {

DelayCountdown::DelayCountdown(engine::Clip& clip) : Logic(clip) {
    action(1, &DelayCountdown::rest);
    for (const Run& run : kRuns) action(run.endFrame, &DelayCountdown::endOfRun);
}

void DelayCountdown::rest() { self().stop(); }

void DelayCountdown::endOfRun() {
    self().stop();
    at("txtcon").play();
}

}  // namespace conversation
