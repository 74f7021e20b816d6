// Clips: the live instances of symbols that make up the tree the logic works on.
//
// The timeline rules every other part of the system relies on:
//  1. A frame action runs whenever the playhead enters its frame (playing on, a step, or a
//     go-to that lands on another frame). A go-to to the frame already stood on only sets the
//     play state.
//  2. A go-to or step sets the play state first, then enters the frame; the entered frame's
//     action runs at once, nested inside whatever asked for the move, so a stop in it wins.
//  3. Entering a frame first discards the children whose span ends and creates those whose
//     span begins (each new child runs its own frame-1 action at creation), then runs the
//     frame's action, so an action always finds the children of its frame.
//  4. Playing on from the last frame wraps to frame 1; a clip of one frame never re-enters it.
//  5. A step past either end only stops the clip.
//  6. The label of a frame is the label of exactly that frame.
//  7. A clip discarded by its parent is dead: every operation on it does nothing. Its memory
//     lives until the engine's current dispatch ends, so an action that caused its own clip's
//     discard can still return safely.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls.h"
#include "geometry.h"
#include "handlers.h"
#include "symbol.h"

namespace engine {

class Engine;
class ClipLogic;
class Clip;

enum class PointerKind { Click, Enter, Leave, Over, Out };
constexpr int kPointerKinds = 5;
const char* pointerKindName(PointerKind kind);

struct PointerEvent {
    PointerKind kind;
    Clip* target;   // the innermost control the event is about
    Clip* current;  // the clip whose handler is being called
    Point position; // design coordinates
};

class Clip {
public:
    Clip(Engine& engine, const Symbol& symbol, Clip* parent, const Placement* placement);
    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    // Identity.
    const std::string& name() const;
    const Symbol& symbol() const { return *symbol_; }
    Clip* parent() const { return parent_; }
    const Placement* placement() const { return placement_; }
    Engine& engine() const { return *engine_; }
    bool alive() const { return alive_; }
    std::string path() const;  // "/" for the root, else "/a/b"

    // Timeline.
    int currentFrame() const { return frame_; }
    int totalFrames() const { return frameCount_; }
    bool playing() const { return playing_; }
    const std::string& currentLabel() const;
    void play();
    void stop();
    void gotoAndPlay(int frame) { go(frame, true); }
    void gotoAndStop(int frame) { go(frame, false); }
    void gotoAndPlay(const std::string& label) { goLabel(label, true); }
    void gotoAndStop(const std::string& label) { goLabel(label, false); }
    void nextFrame();
    void prevFrame();

    // Look.
    bool visible() const { return visible_; }
    void setVisible(bool v);
    const ColorTransform& tint() const { return tint_; }
    void setTint(const ColorTransform& t);
    bool handCursor() const { return handCursor_ || symbol_->kind == Symbol::Kind::Button; }
    void setHandCursor(bool on);
    // A clip whose pointer input is off lets the pointer reach what lies beneath it.
    bool pointerEnabled() const { return pointerEnabled_; }
    void setPointerEnabled(bool on);

    // Children placed on the current frame, in drawing order.
    Clip* child(std::string_view name) const;
    const std::vector<std::unique_ptr<Clip>>& children() const { return children_; }
    // The child made from the symbol's placement of that index, or null.
    Clip* childOfPlacement(size_t index) const;
    // The placement pose at the parent's current frame (identity for the root).
    Pose pose() const;
    Matrix localMatrix() const { return pose().matrix(); }
    Matrix worldMatrix() const;

    // Pointer handlers, one list per kind; a repeated registration adds nothing.
    void on(PointerKind kind, const void* owner, std::string name,
            std::function<void(const PointerEvent&)> fn);
    void off(PointerKind kind, const void* owner, const std::string& name);
    const HandlerList<const PointerEvent&>& handlers(PointerKind kind) const {
        return handlers_[static_cast<int>(kind)];
    }
    bool hasPointerHandlers() const;
    // A control takes pointer events of its own: a clip with handlers, or an engine control.
    bool isControl() const;

    ClipLogic* logic() const { return logic_.get(); }
    // A shared slot that names this clip while it lives and nothing once it is discarded.
    const std::shared_ptr<Clip*>& handle() const { return handle_; }

    // Engine controls (null unless the symbol is of that kind).
    TextField* textField() const { return textField_.get(); }
    Slider* slider() const { return slider_.get(); }
    enum class ButtonLook { Up, Over, Down };
    ButtonLook buttonLook() const { return buttonLook_; }
    void setButtonLook(ButtonLook look);

    // Streamed sound bookkeeping: the frame this clip sounded last tick (0: silent).
    int soundedFrame() const { return soundedFrame_; }

private:
    friend class Engine;
    void setPlaying(bool on);
    void setSoundedFrame(int frame);
    // A clip takes part in the tick while it plays through more than one frame (it moves), or
    // has sound laid on its frames that plays or sounded last tick (it sounds). The tick walks
    // only the clips that do and the subtrees that hold one: each clip counts those below it.
    bool moves() const { return alive_ && playing_ && totalFrames() > 1; }
    bool sounds() const;
    void updateTickPart();
    void go(int frame, bool play);
    void goLabel(const std::string& label, bool play);
    void enterFrame(int frame);
    // Most clips that move run no action, draw every frame alike and make no child as they
    // play (no logic, a still timeline, its children all made): the tick moves those on with
    // the bookkeeping of an entry alone, reading only the few fields kept together below.
    bool entersQuietly() const { return quietEntries_; }
    void enterQuietly(int frame, int64_t tick) {
        frame_ = frame;
        ++entries_;
        enteredInTick_ = tick;
    }
    void updateQuietEntries();
    void syncChildren(int from);
    void markChanged();

    // What the tick reads of each clip it moves, together at the front.
    int frame_ = 1;
    const int frameCount_;  // the symbol's
    bool playing_ = true;
    bool alive_ = true;
    bool quietEntries_ = false;  // entersQuietly()
    unsigned entries_ = 0;  // counts frame entries, to notice a nested move
    int64_t enteredInTick_ = -1;  // the engine's tick count at the last frame entry

    Engine* engine_;
    const Symbol* symbol_;
    Clip* parent_;
    const Placement* placement_;
    bool visible_ = true;
    bool handCursor_ = false;
    bool pointerEnabled_ = true;
    ButtonLook buttonLook_ = ButtonLook::Up;
    int soundedFrame_ = 0;
    bool moving_ = false, sounding_ = false;   // moves() and sounds(), as counted above
    int movingBelow_ = 0, soundingBelow_ = 0;  // descendants that move, that sound
    // The child made from each of the symbol's placements (by index), or null.
    std::vector<Clip*> childOfPlacement_;
    bool childrenComplete_ = false;  // the children match the current frame's placements
    ColorTransform tint_;
    std::vector<std::unique_ptr<Clip>> children_;
    HandlerList<const PointerEvent&> handlers_[kPointerKinds];
    std::unique_ptr<ClipLogic> logic_;
    std::unique_ptr<TextField> textField_;
    std::unique_ptr<Slider> slider_;
    std::shared_ptr<Clip*> handle_;
};

// A possibly missing clip. Every operation on a missing clip does nothing and every query
// gives a neutral answer, so a chain of steps on a path that names no clip does nothing. A
// ClipRef kept in a handler stays safe when its clip is discarded: it then names no clip.
class ClipRef {
public:
    ClipRef(Clip* clip = nullptr) : handle_(clip && clip->alive() ? clip->handle() : nullptr) {}
    explicit operator bool() const { return get() != nullptr; }
    Clip* get() const { return handle_ ? *handle_ : nullptr; }

    ClipRef child(std::string_view name) const { return get() ? get()->child(name) : nullptr; }
    ClipRef operator[](std::string_view name) const { return child(name); }

    void play() const { if (Clip* c = get()) c->play(); }
    void stop() const { if (Clip* c = get()) c->stop(); }
    void gotoAndPlay(int f) const { if (Clip* c = get()) c->gotoAndPlay(f); }
    void gotoAndStop(int f) const { if (Clip* c = get()) c->gotoAndStop(f); }
    void gotoAndPlay(const std::string& l) const { if (Clip* c = get()) c->gotoAndPlay(l); }
    void gotoAndStop(const std::string& l) const { if (Clip* c = get()) c->gotoAndStop(l); }
    void nextFrame() const { if (Clip* c = get()) c->nextFrame(); }
    void prevFrame() const { if (Clip* c = get()) c->prevFrame(); }
    void show() const { if (Clip* c = get()) c->setVisible(true); }
    void hide() const { if (Clip* c = get()) c->setVisible(false); }
    void setTint(const ColorTransform& t) const { if (Clip* c = get()) c->setTint(t); }
    void setHandCursor(bool on) const { if (Clip* c = get()) c->setHandCursor(on); }
    void setPointerEnabled(bool on) const { if (Clip* c = get()) c->setPointerEnabled(on); }
    void on(PointerKind kind, const void* owner, std::string name,
            std::function<void(const PointerEvent&)> fn) const {
        if (Clip* c = get()) c->on(kind, owner, std::move(name), std::move(fn));
    }

    int currentFrame() const { return get() ? get()->currentFrame() : 0; }
    bool playing() const { return get() && get()->playing(); }
    bool visible() const { return get() && get()->visible(); }
    const std::string& currentLabel() const;
    TextField* textField() const { return get() ? get()->textField() : nullptr; }
    Slider* slider() const { return get() ? get()->slider() : nullptr; }

private:
    std::shared_ptr<Clip*> handle_;
};

}  // namespace engine
