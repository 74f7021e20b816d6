/*
 * Runs the tabs from their own timelines: frame actions start the stage's opening and closing runs
 * as the tab passes them, and the label a tab stands on tells whether it is open. A click on the
 * close control calls close(), which only starts closing runs; each tab sent into one then closes
 * its own stage from closeStage. The hover holder works apart from this and shares just the hover
 * clip and its two labels.
 */
#include "grammar/topic_tabs.h"

#include <string>

namespace grammar {

using engine::PointerKind;

template <class Self, int Number>
TopicTab<Self, Number>::TopicTab(engine::Clip& clip) : engine::Logic<Self>(clip) {
    this->action(kTabClosedRest, &TopicTab::restClosed);
    this->action(kTabOpeningStart, &TopicTab::openStage);
    this->action(kTabOpenRest, &TopicTab::restOpen);
    this->action(kTabBounce, &TopicTab::bounce);
    this->action(kTabClosingStart, &TopicTab::closeStage);
    this->action(row().closingEnd, &TopicTab::endClosing);
}

template <class Self, int Number>
void TopicTab<Self, Number>::restClosed() { this->self().stop(); }

template <class Self, int Number>
void TopicTab<Self, Number>::openStage() { stage().gotoAndPlay(kStageOpenLabel); }

// Wiring waits for this frame because the close control is counted on only from the open rest to
// the bounce frame.
template <class Self, int Number>
void TopicTab<Self, Number>::restOpen() {
    engine::ClipRef control = this->child(row().closeControl);
    this->onPointer(control, PointerKind::Click, "tabClose", [this] { close(); });
    this->onPointer(control, PointerKind::Over, "hoverOver", [this] { hoverClip().gotoAndPlay(row().overLabel); });
    this->onPointer(control, PointerKind::Out, "hoverOut", [this] { hoverClip().gotoAndPlay(row().outLabel); });
    this->self().stop();
}

template <class Self, int Number>
void TopicTab<Self, Number>::bounce() { this->self().gotoAndStop(kTabOpenLabel); }

template <class Self, int Number>
void TopicTab<Self, Number>::closeStage() { stage().gotoAndPlay(kStageCloseLabel); }

template <class Self, int Number>
void TopicTab<Self, Number>::endClosing() { this->self().gotoAndStop(kTabClosedLabel); }

// This tab first, then the open ones below it, nearest first. A tab in a run carries no "g2"
// and is left to finish its run.
template <class Self, int Number>
void TopicTab<Self, Number>::close() {
    this->self().gotoAndPlay(kTabClosingLabel);
    // Closing tab 4 while 2 to 6 are open closes 4, 3 and 2 and leaves 5 and 6. For tab 1 the loop
    // does not run.
    for (int lower = Number - 1; lower >= 1; --lower) {
        engine::ClipRef other = this->at(std::string(kBoardPath) + "/" + tab(lower).instance);
        // A tab resting closed carries the closed label, so it is skipped and does not play a
        // closing run.
        if (other.currentLabel() == kTabOpenLabel) other.gotoAndPlay(kTabClosingLabel);
    }
}

template <class Self, int Number>
HoverHolder<Self, Number>::HoverHolder(engine::Clip& clip) : engine::Logic<Self>(clip) {
    this->action(row().holderWireFrame, &HoverHolder::wireButton);
}

template <class Self, int Number>
void HoverHolder<Self, Number>::wireButton() {
    // This is the holder's last frame; without the stop it would wrap round and play its
    // appearance run again.
    this->self().stop();
    engine::ClipRef button = this->child(row().holderButton);
    // The hover clip is looked up when the event comes, so the handler holds no reference to it.
    this->onPointer(button, PointerKind::Over, "hoverOver", [this] { this->child(row().hoverClip).gotoAndPlay(row().overLabel); });
    this->onPointer(button, PointerKind::Out, "hoverOut", [this] { this->child(row().hoverClip).gotoAndPlay(row().outLabel); });
}

template class TopicTab<Symbol1copy2_153, 1>;
template class TopicTab<Symbol2copy6_147, 2>;
template class TopicTab<Symbol3copy5_164, 3>;
template class TopicTab<Symbol4copy2_159, 4>;
template class TopicTab<Symbol5copy2_174, 5>;
template class TopicTab<Symbol6copy2_168, 6>;

template class HoverHolder<sprite268copy2_154, 1>;
template class HoverHolder<sprite302copy2_148, 2>;
template class HoverHolder<sprite311copy3_165, 3>;
template class HoverHolder<sprite344copy6_160, 4>;
template class HoverHolder<sprite353copy2_175, 5>;
template class HoverHolder<sprite344copy5_169, 6>;

}  // namespace grammar
