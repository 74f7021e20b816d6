#include "grammar/exit_holder.h"

#include "grammar/grammar_tables.h"

namespace grammar {

using engine::PointerKind;

sprite71_179::sprite71_179(engine::Clip& clip) : Logic(clip) {
    action(kWireFrame, &sprite71_179::wireExit);
    action(kLastFrame, &sprite71_179::rest);
}

void sprite71_179::wireExit() {
    engine::ClipRef exit = child(kExit);
    wireHoverToggle(exit, PointerKind::Out);
    onPointer(exit, PointerKind::Click, "grammarExit", [this] { exitSection(); });
    at(kBackgroundPath).gotoAndStop(kBackgroundOpenFrame);
}

void sprite71_179::rest() { self().stop(); }

void sprite71_179::exitSection() {
    resetGrammarTracks(engine());
    at(kBackgroundPath).gotoAndPlay(kBackgroundOpenFrame);
    at(kBoardPath).gotoAndStop(1);
}

}  // namespace grammar
