// Panels: clips that rest on one frame, run their opening into an open frame, stand open there
// with an exit control, and leave by a closing run when the exit is clicked.
//
// The open frame wires the exit at every opening: a hover toggle with a hand cursor (pointer-in
// and pointer-out each play it) whose click runs the panel's way out. Wiring run again adds
// nothing, so an exit that lasts from one opening to the next still answers one click once.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "logic.h"

namespace engine {

template <class Self>
class Panel : public Logic<Self> {
public:
    using Logic<Self>::Logic;

protected:
    // The rest frame's action: the panel stands still there.
    void rest() { this->self().stop(); }

    // Wires the exit control `exit`: its click, a handler named `handler`, runs `leave`.
    template <class Fn>
    void wireExit(std::string_view exit, std::string handler, Fn leave) {
        ClipRef control = this->child(exit);
        this->wireHoverToggle(control, PointerKind::Out);
        this->onPointer(control, PointerKind::Click, std::move(handler), std::move(leave));
    }

    // The usual open frame: the exit plays the panel from `closingFrame` (which may be the open
    // frame itself, whose action does not run again while the panel stands on it), and the
    // panel stops open.
    void standOpen(std::string_view exit, int closingFrame) {
        wireExit(exit, "close", [this, closingFrame] { this->self().gotoAndPlay(closingFrame); });
        this->self().stop();
    }
};

}  // namespace engine
