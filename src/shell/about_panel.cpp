#include "shell/about_panel.h"

namespace shell {

Symbol154_242::Symbol154_242(engine::Clip& clip) : Logic(clip) {
    action(1, &Symbol154_242::rest);
    action(kOpenFrame, &Symbol154_242::open);
}

void Symbol154_242::rest() { self().stop(); }

void Symbol154_242::open() {
    engine::ClipRef exit = child(kExit);
    wireHoverToggle(exit, engine::PointerKind::Out);
    onPointer(exit, engine::PointerKind::Click, "close", [this] { self().gotoAndPlay(kOpenFrame); });
    self().stop();
}

}  // namespace shell
