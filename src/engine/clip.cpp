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
const std::string kEmpty;
}

Clip::Clip(Engine& engine, const Symbol& symbol, Clip* parent, const Placement* placement)
    : engine_(&engine), symbol_(&symbol), parent_(parent), placement_(placement),
      handle_(std::make_shared<Clip*>(this)) {
    if (symbol.kind == Symbol::Kind::TextField) textField_ = std::make_unique<TextField>(symbol.textField);
    if (symbol.kind == Symbol::Kind::Slider) slider_ = std::make_unique<Slider>(symbol.slider);
}

Clip::~Clip() { *handle_ = nullptr; }

const std::string& Clip::name() const { return placement_ ? placement_->name : kEmpty; }

std::string Clip::path() const {
    if (!parent_) return "/";
    std::string p = parent_->path();
    if (p != "/") p += '/';
    return p + name();
}

const std::string& Clip::currentLabel() const { return symbol_->labelOf(frame_); }

void Clip::markChanged() { engine_->markVisualChange(); }

void Clip::play() {
    if (alive_) playing_ = true;
}

void Clip::stop() {
    if (alive_) playing_ = false;
}

void Clip::go(int frame, bool play) {
    if (!alive_) return;
    frame = std::clamp(frame, 1, totalFrames());
    playing_ = play;
    if (frame == frame_) return;
    engine_->dispatch([&] { enterFrame(frame); });
}

void Clip::goLabel(const std::string& label, bool play) {
    if (!alive_) return;
    int frame = symbol_->frameOfLabel(label);
    if (frame == 0) {
        engine_->reportMissingLabel(*this, label);
        return;
    }
    go(frame, play);
}

void Clip::nextFrame() {
    if (!alive_) return;
    playing_ = false;
    if (frame_ < totalFrames()) engine_->dispatch([&] { enterFrame(frame_ + 1); });
}

void Clip::prevFrame() {
    if (!alive_) return;
    playing_ = false;
    if (frame_ > 1) engine_->dispatch([&] { enterFrame(frame_ - 1); });
}

void Clip::enterFrame(int frame) {
    frame_ = frame;
    const unsigned entry = ++entries_;
    markChanged();
    syncChildren();
    // A child's creation may itself have moved this clip on; the frame left behind runs no
    // action then, since the clip no longer stands on it.
    if (entry != entries_ || !alive_) return;
    if (logic_) logic_->enterFrame(frame);
}

void Clip::syncChildren() {
    const unsigned entry = entries_;
    // Discard the children whose span does not cover the new frame.
    for (size_t i = 0; i < children_.size();) {
        if (children_[i]->placement_->covers(frame_)) { ++i; continue; }
        auto gone = std::move(children_[i]);
        children_.erase(children_.begin() + long(i));
        engine_->discard(std::move(gone));
    }
    // Create those whose span begins to cover it, in depth order.
    const auto& placements = symbol_->placements;
    for (const Placement& p : placements) {
        if (p.kind != Placement::Kind::Child || !p.covers(frame_)) continue;
        bool exists = std::any_of(children_.begin(), children_.end(),
                                  [&](const auto& c) { return c->placement_ == &p; });
        if (exists) continue;
        auto created = engine_->createClip(*p.symbolRef, this, &p);
        Clip* raw = created.get();
        auto at = std::find_if(children_.begin(), children_.end(),
                               [&](const auto& c) { return c->placement_->depth > p.depth; });
        children_.insert(at, std::move(created));
        engine_->startClip(*raw);
        if (entry != entries_ || !alive_) return;  // moved on inside the new child's action
    }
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

Clip* Clip::child(std::string_view childName) const {
    for (const auto& c : children_)
        if (c->alive_ && c->name() == childName) return c.get();
    return nullptr;
}

Pose Clip::pose() const {
    if (!placement_ || !parent_) return {};
    return placement_->poseAt(parent_->frame_);
}

Matrix Clip::worldMatrix() const {
    Matrix m = localMatrix();
    for (const Clip* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

void Clip::on(PointerKind kind, const void* owner, std::string handlerName,
              std::function<void(const PointerEvent&)> fn) {
    if (!alive_) return;
    handlers_[static_cast<int>(kind)].add(owner, std::move(handlerName), std::move(fn));
}

void Clip::off(PointerKind kind, const void* owner, const std::string& handlerName) {
    handlers_[static_cast<int>(kind)].remove(owner, handlerName);
}

bool Clip::hasPointerHandlers() const {
    return std::any_of(std::begin(handlers_), std::end(handlers_), [](const auto& h) { return !h.empty(); });
}

bool Clip::isControl() const {
    return hasPointerHandlers() || symbol_->kind != Symbol::Kind::Clip || handCursor_;
}

const std::string& ClipRef::currentLabel() const { return get() ? get()->currentLabel() : kEmpty; }

}  // namespace engine
