#include "quiz/quiz_panel.h"

namespace quiz {

Symbol148copy_245::Symbol148copy_245(engine::Clip& clip) : Logic(clip) {
    action(kRestFrame, &Symbol148copy_245::rest);
    action(kOpenFrame, &Symbol148copy_245::open);
}

void Symbol148copy_245::rest() { self().stop(); }

void Symbol148copy_245::open() {
    engine::ClipRef exit = child(kExit);
    wireHoverToggle(exit, engine::PointerKind::Out);
    onPointer(exit, engine::PointerKind::Click, "close", [this] { self().gotoAndPlay(kClosingFrame); });
    self().stop();
}

}  // namespace quiz
