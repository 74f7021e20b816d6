// Pointer events.
//
// The controls under the pointer form a chain from the innermost outward. Between two pointer
// positions the engine compares the chains:
//  - pointer-leave goes to each control that left the chain (innermost first) and
//    pointer-enter to each that joined it (outermost first); moving between a control and its
//    own children changes neither;
//  - when the innermost control changes, pointer-out goes to the old one and pointer-over to
//    the new one, each passing from that control up through its enclosing clips, so a control
//    hears over and out again at every crossing between itself and its interactive children;
//  - a click (press and release over the same control) goes to the innermost control and
//    then to each enclosing clip in turn, out to the root;
//  - the second press of a double click reaches only the control its first click reached.
#include <algorithm>
#include <cmath>

#include "engine.h"

namespace engine {

std::vector<Clip*> Engine::controlChain(Clip* hit) const {
    std::vector<Clip*> chain;
    for (Clip* c = hit; c; c = c->parent())
        if (c->isControl()) chain.push_back(c);
    return chain;
}

void Engine::fire(PointerKind kind, Clip* target, const std::vector<Clip*>& to) {
    for (Clip* c : to) {
        if (!c->alive()) continue;
        c->handlers(kind).call(PointerEvent{kind, target, c, pointer_});
    }
}

static std::vector<Clip*> outward(Clip* from) {
    std::vector<Clip*> path;
    for (Clip* c = from; c; c = c->parent()) path.push_back(c);
    return path;
}

static bool contains(const std::vector<Clip*>& list, Clip* c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

void Engine::updatePointerTargets() {
    hoverTestedVisual_ = visualRevision_;
    hoverTestedInput_ = pointerInputRevision_;
    std::vector<Clip*> chain = controlChain(hitTest(pointer_));
    Clip* target = chain.empty() ? nullptr : chain.front();
    std::vector<Clip*> oldChain = hoverChain_;
    Clip* oldTarget = hoverTarget_;
    hoverChain_ = chain;
    hoverTarget_ = target;

    if (target != oldTarget) {
        if (oldTarget && oldTarget->alive()) fire(PointerKind::Out, oldTarget, outward(oldTarget));
        if (target && target->alive()) fire(PointerKind::Over, target, outward(target));
    }
    for (Clip* c : oldChain)
        if (!contains(chain, c) && c->alive()) fire(PointerKind::Leave, c, {c});
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!contains(oldChain, *it) && (*it)->alive()) fire(PointerKind::Enter, *it, {*it});

    // Push buttons show their pressed look only while pressed and under the pointer.
    auto look = [&](Clip* c) {
        if (!c->alive() || c->symbol().kind != Symbol::Kind::Button) return;
        bool over = contains(hoverChain_, c);
        c->setButtonLook(!over ? Clip::ButtonLook::Up
                         : (pointerPressed_ && pressTarget_ == c) ? Clip::ButtonLook::Down
                                                                   : Clip::ButtonLook::Over);
    };
    for (Clip* c : oldChain) look(c);
    for (Clip* c : hoverChain_) look(c);
    if (pressTarget_) look(pressTarget_);
}

// The thumb of the slider being dragged follows the pointer along the track.
void Engine::dragSliderToPointer() {
    Slider& s = *draggedSlider_->slider();
    Point local = draggedSlider_->worldMatrix().inverse().apply(pointer_);
    s.dragTo(s.valueAtX(local.x));
    markVisualChange();
}

void Engine::pointerMove(Point p) {
    // A position that is no number would reach the slider being dragged, and the volume it sets.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    dispatch([&] {
        markHandlerRan();
        pointer_ = p;
        if (draggedSlider_) dragSliderToPointer();
        updatePointerTargets();
    });
}

// The second press of a double click: soon after a click and where it was.
bool Engine::secondPressOfDoubleClick() const {
    const int64_t within = std::max(1, library_->frameRate / 2);
    const float dx = pointer_.x - lastClick_.at.x, dy = pointer_.y - lastClick_.at.y;
    return lastClick_.target && ticks_ - lastClick_.tick <= within && dx * dx + dy * dy <= kDoubleClickSpan * kDoubleClickSpan;
}

void Engine::pointerDown() {
    dispatch([&] {
        markHandlerRan();
        keyboard_->pointerUsed();
        updatePointerTargets();
        pointerPressed_ = true;
        pressTarget_ = hoverTarget_;
        // A double click reaches only what its first click reached: when that click changed what
        // lies under the pointer (it closed a section whose exit lay over the main screen's exit,
        // say), the second press lands on nothing rather than on a control the learner never saw.
        if (secondPressOfDoubleClick() && pressTarget_ != *lastClick_.target) pressTarget_ = nullptr;
        focus(pressTarget_ && pressTarget_->textField() && pressTarget_->textField()->editable() ? pressTarget_
                                                                                                 : nullptr);
        if (focus_) {
            focus_->textField()->move(TextField::Move::End);
            markVisualChange();
        }
        if (pressTarget_ && pressTarget_->slider()) {
            draggedSlider_ = pressTarget_;
            dragSliderToPointer();
        }
        updatePointerTargets();
    });
}

void Engine::pointerUp() {
    dispatch([&] {
        markHandlerRan();
        Clip* pressed = pressTarget_;
        pointerPressed_ = false;
        draggedSlider_ = nullptr;
        updatePointerTargets();
        pressTarget_ = nullptr;
        if (pressed && pressed->alive() && pressed == hoverTarget_) {
            lastClick_ = {pressed->handle(), pointer_, ticks_};
            keyboard_->clicked(*pressed);
            fire(PointerKind::Click, pressed, outward(pressed));
        }
        updatePointerTargets();
    });
}

bool Engine::reachable(const Clip& clip) const {
    if (!clip.alive()) return false;
    Rect box = bounds(clip);
    if (box.empty()) return false;
    for (Clip* c = hitTest(box.centre()); c; c = c->parent())
        if (c == &clip) return true;
    return false;
}

void Engine::click(Clip& clip) {
    dispatch([&] {
        markHandlerRan();
        if (!clip.alive()) return;
        keyboard_->clicked(clip);
        fire(PointerKind::Click, &clip, outward(&clip));
    });
}

Cursor Engine::cursor() const {
    if (hoverTarget_ && hoverTarget_->textField() && hoverTarget_->textField()->editable()) return Cursor::Text;
    for (Clip* c : hoverChain_)
        if (c->alive() && c->handCursor()) return Cursor::Hand;
    return Cursor::Arrow;
}

}  // namespace engine
