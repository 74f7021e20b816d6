#include "vocabulary/vocabulary_pages.h"

#include <string>

namespace vocabulary {

VocabularyPages::VocabularyPages(engine::Clip& clip) : Panel(clip) {
    for (const Page& page : kPages) {
        if (page.firstFrameStops) action(page.firstFrame, &VocabularyPages::rest);
        action(page.openFrame, &VocabularyPages::openPage);
        action(page.returnFrame, &VocabularyPages::returnToLabel);
    }
    action(kAfterLastPage, &VocabularyPages::rest);
}

engine::ContentNeeds VocabularyPages::needs() {
    engine::ContentNeeds n{kSymbol, kAfterLastPage, {}, {}};
    for (const Page& page : kPages) {
        n.labels.push_back({std::string(page.label), page.firstFrame});
        n.children.push_back({std::string(kExit), page.openFrame, page.openFrame, engine::Symbol::Kind::Clip, "", true, {}});
    }
    return n;
}

// The same wiring on every open frame: `exitt` is created anew with each opening, and where it
// lasts, a repeated registration adds nothing. Either way one exit click is one play of `voc`.
void VocabularyPages::openPage() {
    self().stop();
    wireExit(kExit, "closePage", [this] { self().play(); });
}

// The engine runs an action only while the clip stands on the action's frame, so the frame
// tells which segment is closing.
void VocabularyPages::returnToLabel() {
    const int frame = clip().currentFrame();
    for (const Page& page : kPages)
        if (page.returnFrame == frame) self().gotoAndStop(std::string(page.label));
}

}  // namespace vocabulary
