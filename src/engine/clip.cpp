/*
 * Moves a clip's playhead and keeps its children matched to the frame it stands on. Go-tos and
 * steps pass through the engine's dispatch into enterFrame, which syncs the children and then runs
 * the clip's logic. That work can call back into the same clip, so each entry takes a number from
 * entries_ and gives up when a later entry has overtaken it. Changes to the play state or sounded
 * frame go through setters that keep the ancestors' counts right.
 */
#include "clip.h"

#include <algorithm>

#include "engine.h"
#include "logic.h"

namespace engine {

const char* pointerKindName(PointerKind kind) {
    switch (kind) {
        case PointerKind::Click: return "click";
        case PointerKind::Enter: return "pointer-enter";
        case PointerKind::Leave: return "pointer-leave";
        case PointerKind::Over: return "pointer-over";
        case PointerKind::Out: return "pointer-out";
    }
    return "?";
}

namespace {
// Gives functions that return a string by reference something that outlives the call.
const std::string kEmpty;
}

// Enters no frame and makes no children; that waits for startClip. A clip plays from birth, so the
// last call here already counts one with several frames in its ancestors.
Clip::Clip(Engine& engine, const Symbol& symbol, Clip* parent, const Placement* placement)
    : frameCount_(symbol.frameCount), engine_(&engine), symbol_(&symbol), parent_(parent), placement_(placement),
      handle_(std::make_shared<Clip*>(this)) {
    if (symbol.kind == Symbol::Kind::TextField) textField_ = std::make_unique<TextField>(symbol.textField);
    if (symbol.kind == Symbol::Kind::Slider) slider_ = std::make_unique<Slider>(symbol.slider);
    updateTickPart();
}

// The slot is shared with every ClipRef to this clip, so emptying it makes them all name nothing.
Clip::~Clip() { *handle_ = nullptr; }

const std::string& Clip::name() const { return placement_ ? placement_->name : kEmpty; }

// Built from the root down: "/" gives "/a" without a second slash, and its child b gives "/a/b".
std::string Clip::path() const {
    if (!parent_) return "/";
    std::string p = parent_->path();
    if (p != "/") p += '/';
    return p + name();
}

const std::string& Clip::currentLabel() const { return symbol_->labelOf(frame_); }

void Clip::markChanged() { engine_->markVisualChange(); }

// A stopped clip still counts while soundedFrame_ is nonzero, which keeps it in the tick's walk
// until that is set back to 0.
bool Clip::sounds() const { return alive_ && !symbol_->sounds.empty() && (playing_ || soundedFrame_ != 0); }

// Compares the present answers with those last counted and passes only the difference up to the
// root. Stopping a 10-frame clip two levels down lowers movingBelow_ by one in its parent and
// grandparent. It has to run after each change to playing_ or soundedFrame_, or the counts drift.
void Clip::updateTickPart() {
    if (!alive_) return;
    const bool moving = moves(), sounding = sounds();
    if (moving != moving_) {
        for (Clip* p = parent_; p; p = p->parent_) p->movingBelow_ += moving ? 1 : -1;
        engine_->moversStale_ = true;
    }
    if (sounding != sounding_) {
        for (Clip* p = parent_; p; p = p->parent_) p->soundingBelow_ += sounding ? 1 : -1;
        engine_->soundersStale_ = true;
    }
    moving_ = moving;
    sounding_ = sounding;
}

void Clip::updateQuietEntries() {
    // The first entry has to take the full path, hence the test on entries_.
    quietEntries_ = !logic_ && symbol_->stillTimeline && childrenComplete_ && entries_ > 0;
}

void Clip::setPlaying(bool on) {
    playing_ = on;
    updateTickPart();
}

void Clip::setSoundedFrame(int frame) {
    soundedFrame_ = frame;
    updateTickPart();
}

void Clip::play() {
    if (alive_) setPlaying(true);
}

void Clip::stop() {
    if (alive_) setPlaying(false);
}

void Clip::go(int frame, bool play) {
    if (!alive_) return;
    // Out-of-range frames go to the nearest end: in a clip of 10 frames, 0 becomes 1 and 99
    // becomes 10.
    frame = std::clamp(frame, 1, totalFrames());
    setPlaying(play);
    if (frame == frame_) return;
    // The lambda holds frame by reference, so it relies on dispatch running it before returning.
    engine_->dispatch([&] { enterFrame(frame); });
}

void Clip::goLabel(const std::string& label, bool play) {
    if (!alive_) return;
    int frame = symbol_->frameOfLabel(label);
    // Frames count from 1, so 0 means no such label; the play state is then left as it was.
    if (frame == 0) {
        engine_->reportMissingLabel(*this, label);
        return;
    }
    go(frame, play);
}

void Clip::nextFrame() {
    if (!alive_) return;
    setPlaying(false);
    if (frame_ < totalFrames()) engine_->dispatch([&] { enterFrame(frame_ + 1); });
}

void Clip::prevFrame() {
    if (!alive_) return;
    setPlaying(false);
    if (frame_ > 1) engine_->dispatch([&] { enterFrame(frame_ - 1); });
}

// Frame and entry number are set before anything that can call out, so nested code sees the new
// position. If this is entry 5 and a new child's action moves this clip, entries_ becomes 6 and
// the outer call stops without running its frame's action.
void Clip::enterFrame(int frame) {
    const int from = frame_;
    frame_ = frame;
    const unsigned entry = ++entries_;
    enteredInTick_ = engine_->ticks_;
    // A frame that looks like the one before changes nothing on screen, unless the clip's
    // logic runs an action on it (which may change anything).
    if (entry == 1 || (logic_ && logic_->actsOn(frame)) || (!symbol_->stillTimeline && !symbol_->looksAlike(from, frame)))
        markChanged();
    if (!childrenComplete_ || !symbol_->stillTimeline) syncChildren(from);
    // A child's creation may itself have moved this clip on; the frame left behind runs no
    // action then, since the clip no longer stands on it.
    if (entry != entries_ || !alive_) return;
    if (logic_) logic_->enterFrame(frame);
}

void Clip::syncChildren(int from) {
    // Within one span the children stay those of the frame left, if they were all made.
    if (childrenComplete_ && symbol_->spanOf(from) == symbol_->spanOf(frame_)) return;
    // Stays false if the sync is cut short, so the next entry syncs again even within the same
    // span; quiet entries are off meanwhile.
    childrenComplete_ = false;
    updateQuietEntries();
    const unsigned entry = entries_;
    const auto& placements = symbol_->placements;
    if (childOfPlacement_.size() != placements.size()) childOfPlacement_.assign(placements.size(), nullptr);
    // Discard the children whose span does not cover the new frame.
    for (size_t i = 0; i < children_.size();) {
        if (children_[i]->placement_->covers(frame_)) { ++i; continue; }
        // The index comes from pointer distance, so placement_ has to point into this symbol's own
        // vector, which must not be reallocated while clips live.
        childOfPlacement_[size_t(children_[i]->placement_ - placements.data())] = nullptr;
        // Taken out of the list before discard is called, so the engine receives a clip its parent
        // no longer holds. The index stays put because erase moves the next child into its place.
        auto gone = std::move(children_[i]);
        children_.erase(children_.begin() + long(i));
        engine_->discard(std::move(gone));
    }
    // Create those whose span begins to cover it, in depth order.
    // The children to make, listed first: making one runs its actions, which may move on.
    std::vector<uint32_t> toMake;
    symbol_->forEachPlacementAt(frame_, [&](uint32_t index) {
        if (placements[index].kind == Placement::Kind::Child && !childOfPlacement_[index]) toMake.push_back(index);
    });
    for (uint32_t index : toMake) {
        const Placement& p = placements[index];
        if (childOfPlacement_[index]) continue;
        auto created = engine_->createClip(*p.symbolRef, this, &p);
        Clip* raw = created.get();
        // Inserts before the first deeper child: depth 3 goes between 1 and 5, and an equal depth
        // goes after those already there.
        auto at = std::find_if(children_.begin(), children_.end(),
                               [&](const auto& c) { return c->placement_->depth > p.depth; });
        children_.insert(at, std::move(created));
        // Entered in both the list and the slot before it starts, so its first action can find it
        // through the parent and a nested sync does not make it twice.
        childOfPlacement_[index] = raw;
        engine_->startClip(*raw);
        // The nested entry has synced the children for its own frame, so the rest of toMake is out
        // of date and childrenComplete_ is left as that entry set it.
        if (entry != entries_ || !alive_) return;  // moved on inside the new child's action
    }
    childrenComplete_ = true;
    updateQuietEntries();
}

Clip* Clip::childOfPlacement(size_t index) const {
    // The table is empty until the first sync, so every index gives null before then.
    return index < childOfPlacement_.size() ? childOfPlacement_[index] : nullptr;
}

void Clip::setVisible(bool v) {
    if (!alive_ || visible_ == v) return;
    visible_ = v;
    markChanged();
}

void Clip::setTint(const ColorTransform& t) {
    if (!alive_) return;
    tint_ = t;
    markChanged();
}

void Clip::setButtonLook(ButtonLook look) {
    if (buttonLook_ == look) return;
    buttonLook_ = look;
    markChanged();
}

// Searches in drawing order, so of several live children with the same name the lowest one is
// returned.
Clip* Clip::child(std::string_view childName) const {
    for (const auto& c : children_)
        if (c->alive_ && c->name() == childName) return c.get();
    return nullptr;
}

Pose Clip::pose() const {
    if (!placement_ || !parent_) return {};
    // Uses the parent's frame, since it is the parent's timeline that places this clip.
    return placement_->poseAt(parent_->frame_);
}

Matrix Clip::worldMatrix() const {
    Matrix m = localMatrix();
    // Each ancestor is multiplied on the left, so the clip's own placement applies first and the
    // root's last.
    for (const Clip* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

void Clip::on(PointerKind kind, const void* owner, std::string handlerName,
              std::function<void(const PointerEvent&)> fn) {
    if (!alive_) return;
    // Repeating a registration leaves the pointer state unmarked, as nothing was added.
    if (handlers_[static_cast<int>(kind)].add(owner, std::move(handlerName), std::move(fn)))
        engine_->markPointerInputChange();
}

void Clip::off(PointerKind kind, const void* owner, const std::string& handlerName) {
    handlers_[static_cast<int>(kind)].remove(owner, handlerName);
    engine_->markPointerInputChange();
}

void Clip::setHandCursor(bool on) {
    if (handCursor_ == on) return;
    handCursor_ = on;
    engine_->markPointerInputChange();
}

void Clip::setPointerEnabled(bool on) {
    if (pointerEnabled_ == on) return;
    pointerEnabled_ = on;
    engine_->markPointerInputChange();
}

bool Clip::hasPointerHandlers() const {
    return std::any_of(std::begin(handlers_), std::end(handlers_), [](const auto& h) { return !h.empty(); });
}

bool Clip::isControl() const {
    // Buttons, sliders and text fields count even without handlers; a plain clip needs a handler
    // or the hand cursor.
    return hasPointerHandlers() || symbol_->kind != Symbol::Kind::Clip || handCursor_;
}

const std::string& ClipRef::currentLabel() const { return get() ? get()->currentLabel() : kEmpty; }

}  // namespace engine
