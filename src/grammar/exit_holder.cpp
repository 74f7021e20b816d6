/*
 * Binds two frame actions to the clip, so the exit button answers clicks from frame 43 on, while
 * the appearance run still plays on to frame 52.
 */
#include "grammar/exit_holder.h"

#include "grammar/grammar_tables.h"

namespace grammar {

ExitHolder::ExitHolder(engine::Clip& clip) : Panel(clip) {
    action(kWireFrame, &ExitHolder::setUp);
    action(kLastFrame, &ExitHolder::rest);
}

void ExitHolder::setUp() {
    wireExit(kExit, "grammarExit", [this] { exitSection(); });
    at(kBackgroundPath).gotoAndStop(kBackgroundOpenFrame);
}

void ExitHolder::exitSection() {
    resetGrammarTracks(engine());
    at(kBackgroundPath).gotoAndPlay(kBackgroundOpenFrame);
    at(kBoardPath).gotoAndStop(1);
}

}  // namespace grammar
