#include "engine.h"

#include <algorithm>

namespace engine {

Engine::Engine(const Library& library, const LogicRegistry& registry, DeviceServices& services)
    : library_(&library), registry_(&registry), services_(&services) {}

Engine::~Engine() {
    // Logic objects may hold sounds and handlers that refer to the mixer; free the tree first.
    root_.reset();
    graveyard_.clear();
}

void Engine::start() {
    const Symbol* rootSymbol = library_->symbol(library_->rootSymbol);
    if (!rootSymbol || root_) return;
    root_ = createClip(*rootSymbol, nullptr, nullptr);
    dispatch([&] { startClip(*root_); });
}

std::unique_ptr<Clip> Engine::createClip(const Symbol& symbol, Clip* parent, const Placement* placement) {
    auto clip = std::make_unique<Clip>(*this, symbol, parent, placement);
    clip->logic_ = registry_->create(symbol.name, *clip);
    return clip;
}

void Engine::discard(std::unique_ptr<Clip> clip) {
    // The whole subtree dies with its top; nothing may reach it any more.
    std::vector<Clip*> stack{clip.get()};
    while (!stack.empty()) {
        Clip* c = stack.back();
        stack.pop_back();
        c->alive_ = false;
        *c->handle_ = nullptr;
        forget(c);
        if (c->logic_) dropHandlersOf(c->logic_.get());
        for (auto& child : c->children_) stack.push_back(child.get());
    }
    markVisualChange();
    graveyard_.push_back(std::move(clip));
}

void Engine::forget(Clip* clip) {
    std::erase(hoverChain_, clip);
    if (hoverTarget_ == clip) hoverTarget_ = nullptr;
    if (pressTarget_ == clip) pressTarget_ = nullptr;
    if (draggedSlider_ == clip) draggedSlider_ = nullptr;
    if (focus_ == clip) focus_ = nullptr;
}

// A logic object about to be freed may have registered handlers outside its own subtree
// (keys, life cycle, microphone, sound, other clips): none of them may call it any more.
void Engine::dropHandlersOf(const void* owner) {
    keyHandlers_.removeOwner(owner);
    activateHandlers_.removeOwner(owner);
    deactivateHandlers_.removeOwner(owner);
    microphone_.sampleDataHandlers().removeOwner(owner);
    mixer_.dropOwner(owner);
    std::vector<Clip*> stack{root_.get()};
    while (!stack.empty()) {
        Clip* c = stack.back();
        stack.pop_back();
        if (!c) continue;
        for (auto& list : c->handlers_) list.removeOwner(owner);
        if (c->slider_) c->slider_->thumbDragHandlers().removeOwner(owner);
        for (auto& child : c->children_) stack.push_back(child.get());
    }
}

void Engine::afterEvent() {
    ++depth_;
    graveyard_.clear();
    // Completion notices of generated sound come after the mix that ended the sound.
    for (auto notices = mixer_.takeNotices(); !notices.empty(); notices = mixer_.takeNotices())
        for (auto& notice : notices) notice();
    graveyard_.clear();
    --depth_;
}

Clip* Engine::find(std::string_view path) const {
    Clip* c = root_.get();
    size_t i = 0;
    while (c && i < path.size()) {
        size_t j = path.find_first_of("/>", i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view part = path.substr(i, j - i);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (!part.empty()) c = c->child(part);
        i = j + 1;
    }
    return c;
}

// ---- the frame clock ------------------------------------------------------------------

void Engine::tick() {
    dispatch([&] {
        ++ticks_;
        advanceClips();
        mixTick();
        if (pointer_.x > -1e8f) updatePointerTargets();
    });
}

void Engine::advanceClips() {
    // Every clip that plays at the start of the tick moves once; clips created during the
    // tick have already run their frame 1 and wait for the next tick. What the tick's actions
    // do to a clip before its turn stands for the rest of the tick: a clip they set playing
    // moves at the next tick, and one they sent to a frame stays there. So where a clip
    // stands after a tick does not depend on the order in which the tick visits the clips.
    struct Turn {
        Clip* clip;
        unsigned entries;  // frame entries seen at the start of the tick
    };
    std::vector<Turn> order;
    std::vector<Clip*> stack{root_.get()};
    while (!stack.empty()) {
        Clip* c = stack.back();
        stack.pop_back();
        if (c->playing_ && c->totalFrames() > 1) order.push_back({c, c->entries_});
        for (auto it = c->children_.rbegin(); it != c->children_.rend(); ++it) stack.push_back(it->get());
    }
    for (const Turn& t : order) {
        Clip* c = t.clip;
        if (!c->alive_ || !c->playing_ || c->entries_ != t.entries) continue;
        int next = c->frame_ == c->totalFrames() ? 1 : c->frame_ + 1;
        c->enterFrame(next);
    }
}

int Engine::framesInTick(int64_t tick) const {
    const int64_t fps = std::max(1, library_->frameRate);
    return int((tick + 1) * kSampleRate / fps - tick * kSampleRate / fps);
}

void Engine::collectStreams(Clip& clip, std::vector<Mixer::StreamVoice>& out) {
    if (!clip.symbol().sounds.empty()) {
        bool sounded = false;
        const int fps = std::max(1, library_->frameRate);
        for (const SoundPlacement& sp : clip.symbol().sounds) {
            if (!clip.playing() || !sp.soundRef || !sp.soundRef->source || clip.frame_ < sp.frame) continue;
            int64_t position = int64_t(clip.frame_ - sp.frame) * kSampleRate / fps;
            if (position >= sp.soundRef->source->frames()) continue;
            // Only a clip that sounded last tick on the frame before continues its sound. A
            // clip silent last tick (soundedFrame 0) seeks even on frame 1: a new clip may sit
            // at the address of one freed since, whose cursor the mixer still remembers.
            bool continues = clip.soundedFrame != 0 && clip.soundedFrame == clip.frame_ - 1;
            out.push_back({&clip, &sp, sp.soundRef->source.get(), position, continues});
            sounded = true;
        }
        if (sounded) lastStreams_.emplace_back(clip.path(), clip.frame_);
        clip.soundedFrame = sounded ? clip.frame_ : 0;
    }
    for (auto& child : clip.children_) collectStreams(*child, out);
}

void Engine::mixTick() {
    std::vector<Mixer::StreamVoice> voices;
    lastStreams_.clear();
    if (root_) collectStreams(*root_, voices);
    const int frames = framesInTick(ticks_ - 1);
    tickAudio_.resize(size_t(frames) * 2);
    mixer_.mix(voices, frames, tickAudio_.data());
}

std::shared_ptr<GeneratedSound> Engine::createGeneratedSound() {
    return std::make_shared<GeneratedSound>(mixer_);
}

void Engine::deliverMicrophone(const float* samples, int count) {
    dispatch([&] { microphone_.deliver(samples, count); });
}

void Engine::reportMissingLabel(const Clip& clip, const std::string& label) {
    if (!problemReport_ || !reportedLabels_.insert(clip.path() + '\n' + label).second) return;
    problemReport_({.symbol = clip.symbol().name, .field = "labels", .what = "clip " + clip.path() + " has no label '" + label + "' to go to"});
}

// ---- keys -------------------------------------------------------------------------------

bool Engine::keyDown(KeyEvent event) {
    dispatch([&] {
        // The handlers see the key first; a cancelled key does no editing either.
        keyHandlers_.call(event);
        if (event.defaultPrevented) return;
        TextField* field = focus_ ? focus_->textField() : nullptr;
        if (!field) return;
        switch (event.key) {
            case Key::Backspace: field->backspace(); break;
            case Key::Delete: field->deleteForward(); break;
            case Key::Left: field->move(TextField::Move::Left, event.shift); break;
            case Key::Right: field->move(TextField::Move::Right, event.shift); break;
            case Key::Home: field->move(TextField::Move::Home, event.shift); break;
            case Key::End: field->move(TextField::Move::End, event.shift); break;
            default: return;
        }
        markVisualChange();
    });
    return event.defaultPrevented;
}

void Engine::textInput(std::string_view utf8) {
    dispatch([&] {
        if (TextField* field = focus_ ? focus_->textField() : nullptr) {
            field->insert(utf8);
            markVisualChange();
        }
    });
}

void Engine::focus(Clip* clip) {
    Clip* next = (clip && clip->alive() && clip->textField()) ? clip : nullptr;
    if (next == focus_) return;
    focus_ = next;
    markVisualChange();
}

Clip* Engine::focused() const { return focus_; }

}  // namespace engine
