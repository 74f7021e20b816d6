#include "vocabulary/vocabulary_pages.h"

#include <string>

namespace vocabulary {

Symbol139_199::Symbol139_199(engine::Clip& clip) : Logic(clip) {
    for (const Page& page : kPages) {
        if (page.firstFrameStops) action(page.firstFrame, &Symbol139_199::rest);
        action(page.openFrame, &Symbol139_199::openPage);
        action(page.returnFrame, &Symbol139_199::returnToLabel);
    }
    action(kAfterLastPage, &Symbol139_199::rest);
}

engine::ContentNeeds Symbol139_199::needs() {
    engine::ContentNeeds n{kSymbol, kAfterLastPage, {}, {}};
    for (const Page& page : kPages) {
        n.labels.push_back({std::string(page.label), page.firstFrame});
        n.children.push_back({std::string(kExit), page.openFrame, page.openFrame, engine::Symbol::Kind::Clip, "", true, {}});
    }
    return n;
}

void Symbol139_199::rest() { self().stop(); }

// The same wiring on every open frame: `exitt` is created anew with each opening, and where it
// lasts, a repeated registration adds nothing. Either way one exit click is one play of `voc`.
void Symbol139_199::openPage() {
    self().stop();
    engine::ClipRef exit = child(kExit);
    wireHoverToggle(exit, engine::PointerKind::Out);
    onPointer(exit, engine::PointerKind::Click, "closePage", [this] { self().play(); });
}

// The engine runs an action only while the clip stands on the action's frame, so the frame
// tells which segment is closing.
void Symbol139_199::returnToLabel() {
    const int frame = clip().currentFrame();
    for (const Page& page : kPages)
        if (page.returnFrame == frame) self().gotoAndStop(std::string(page.label));
}

}  // namespace vocabulary
