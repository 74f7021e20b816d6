#include "engine.h"

#include <algorithm>

namespace engine {

Engine::Engine(const Library& library, const LogicRegistry& registry, DeviceServices& services)
    : library_(&library), registry_(&registry), services_(&services),
      keyboard_(std::make_unique<Keyboard>(*this, library.shortcuts)) {}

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
    // The streams of the last tick name their clips by path: write the paths out while the
    // clips still stand in the tree, if any of them is about to leave it.
    if (soundsWithin(*clip)) nameSoundingStreams();
    const int moving = (clip->moving_ ? 1 : 0) + clip->movingBelow_;
    const int sounding = (clip->sounding_ ? 1 : 0) + clip->soundingBelow_;
    for (Clip* p = clip->parent_; p; p = p->parent_) {
        p->movingBelow_ -= moving;
        p->soundingBelow_ -= sounding;
    }
    if (moving) moversStale_ = true;
    if (sounding) soundersStale_ = true;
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
    for (auto notices = mixer_.takeNotices(); !notices.empty(); notices = mixer_.takeNotices()) {
        for (auto& notice : notices) notice();
        markHandlerRan();
    }
    graveyard_.clear();
    --depth_;
}

std::vector<std::string> Engine::pathNames(std::string_view path) {
    std::vector<std::string> names;
    forEachPathName(path, [&](std::string_view name) {
        names.emplace_back(name);
        return true;
    });
    return names;
}

Clip* Engine::find(std::string_view path) const {
    Clip* c = root_.get();
    forEachPathName(path, [&](std::string_view name) {
        c = c->child(name);
        return c != nullptr;
    });
    return c;
}

// ---- the frame clock ------------------------------------------------------------------

void Engine::tick() {
    dispatch([&] {
        ++ticks_;
        advanceClips();
        mixTick();
        // What lies under a resting pointer changes only with what is drawn or with the
        // clips' pointer input.
        if (pointer_.x > -1e8f && (visualRevision_ != hoverTestedVisual_ || pointerInputRevision_ != hoverTestedInput_))
            updatePointerTargets();
    });
}

// The clips that move, or sound, in tree order, from the subtrees that hold any. The lists
// are kept between ticks and made again only when a clip starts or stops moving or sounding.
void Engine::listMovers(Clip& clip) {
    if (clip.moving_) movers_.push_back(&clip);
    if (clip.movingBelow_ == 0) return;
    for (auto& child : clip.children_)
        if (child->moving_ || child->movingBelow_) listMovers(*child);
}

void Engine::listSounders(Clip& clip) {
    if (clip.sounding_) sounders_.push_back(&clip);
    if (clip.soundingBelow_ == 0) return;
    for (auto& child : clip.children_)
        if (child->sounding_ || child->soundingBelow_) listSounders(*child);
}

void Engine::advanceClips() {
    // Every clip that plays at the start of the tick moves once; clips created during the
    // tick have already run their frame 1 and wait for the next tick. What the tick's actions
    // do to a clip before its turn stands for the rest of the tick: a clip they set playing
    // moves at the next tick, and one they sent to a frame stays there. So where a clip
    // stands after a tick does not depend on the order in which the tick visits the clips.
    if (moversStale_ && root_) {
        movers_.clear();
        listMovers(*root_);
        moversStale_ = false;
    }
    // The list stays as it is until the next tick; clips discarded meanwhile are only marked.
    for (Clip* c : movers_) {
        if (!c->alive_ || !c->playing_ || c->enteredInTick_ == ticks_) continue;
        const int next = c->frame_ == c->frameCount_ ? 1 : c->frame_ + 1;
        if (c->entersQuietly()) c->enterQuietly(next, ticks_);
        else c->enterFrame(next);
    }
}

int Engine::framesInTick(int64_t tick) const {
    const int64_t fps = std::max(1, library_->frameRate);
    return int((tick + 1) * kSampleRate / fps - tick * kSampleRate / fps);
}

void Engine::collectStreams(Clip& clip) {
    bool sounded = false;
    const int fps = std::max(1, library_->frameRate);
    for (const SoundPlacement& sp : clip.symbol().sounds) {
        if (!clip.playing() || !sp.soundRef || !sp.soundRef->source || clip.frame_ < sp.frame) continue;
        int64_t position = int64_t(clip.frame_ - sp.frame) * kSampleRate / fps;
        if (position >= sp.soundRef->source->frames()) continue;
        // Only a clip that sounded last tick on the frame before continues its sound. A clip
        // silent last tick (soundedFrame 0) seeks even on frame 1: a new clip may sit at the
        // address of one freed since, whose cursor the mixer still remembers.
        bool continues = clip.soundedFrame_ != 0 && clip.soundedFrame_ == clip.frame_ - 1;
        voices_.push_back({&clip, &sp, sp.soundRef->source.get(), position, continues});
        sounded = true;
    }
    if (sounded) soundingClips_.push_back({&clip, clip.frame_});
    clip.setSoundedFrame(sounded ? clip.frame_ : 0);
}

void Engine::mixTick() {
    voices_.clear();
    soundingClips_.clear();
    streamPaths_.clear();
    if (soundersStale_ && root_) {
        sounders_.clear();
        listSounders(*root_);
        soundersStale_ = false;
    }
    for (Clip* c : sounders_) collectStreams(*c);
    followReading();
    const int frames = framesInTick(ticks_ - 1);
    streamPathsNamed_ = soundingClips_.empty();
    const bool sounding = !voices_.empty() || mixer_.generatedPlaying();
    if (sounding && mixing_) {
        tickAudio_.resize(size_t(frames) * 2);
        mixer_.mix(voices_, frames, tickAudio_.data());
        tickAudioSilent_ = false;
        return;
    }
    // Silence, or sound that nobody takes: the block of the last silent tick is reused (grown
    // with zeros if need be).
    if (sounding) mixer_.follow(voices_, frames);
    else mixer_.mixNothing();
    if (!tickAudioSilent_) std::fill(tickAudio_.begin(), tickAudio_.end(), 0.0f);
    tickAudio_.resize(size_t(frames) * 2);
    tickAudioSilent_ = true;
}

namespace {

int32_t millisecondsAt(int64_t position) { return int32_t(position * 1000 / kSampleRate); }

const SoundAsset* assetOf(const Mixer::StreamVoice& v) { return static_cast<const SoundPlacement*>(v.sound)->soundRef; }

}  // namespace

// A lit word that moves on changes the picture although no clip's drawing changed.
void Engine::followReading() {
    readingNow_.clear();
    if (readAlong_)
        for (const Mixer::StreamVoice& v : voices_)
            if (const SoundAsset* a = assetOf(v); a && a->words) readingNow_.push_back({a, readPoint(*a->words, millisecondsAt(v.position), frameMilliseconds())});
    if (readingNow_ != reading_) {
        reading_.swap(readingNow_);
        markVisualChange();
    }
}

void Engine::setReadAlong(bool on) {
    if (on == readAlong_) return;
    readAlong_ = on;
    markVisualChange();
}

Engine::Heard Engine::heard(const std::vector<const SoundAsset*>& sounds) const {
    for (const Mixer::StreamVoice& v : voices_) {
        const SoundAsset* a = assetOf(v);
        for (const SoundAsset* s : sounds)
            if (s == a) return {a, millisecondsAt(v.position)};
    }
    return {};
}

bool Engine::soundsWithin(const Clip& top) const {
    if (streamPathsNamed_) return false;
    for (const auto& [clip, frame] : soundingClips_)
        for (const Clip* c = clip; c; c = c->parent_)
            if (c == &top) return true;
    return false;
}

void Engine::nameSoundingStreams() const {
    if (streamPathsNamed_) return;
    for (const auto& [clip, frame] : soundingClips_) streamPaths_.emplace_back(clip->path(), frame);
    streamPathsNamed_ = true;
}

const std::vector<std::pair<std::string, int>>& Engine::soundingStreams() const {
    nameSoundingStreams();
    return streamPaths_;
}

std::vector<const SoundSource*> Engine::unreadyStreams() const {
    std::vector<const SoundSource*> unready;
    for (const Mixer::StreamVoice& v : voices_)
        if (!v.source->ready()) unready.push_back(v.source);
    return unready;
}

std::shared_ptr<GeneratedSound> Engine::createGeneratedSound() {
    return std::make_shared<GeneratedSound>(mixer_);
}

void Engine::deliverMicrophone(const float* samples, int count) {
    dispatch([&] { microphone_.deliver(samples, count); });
}

// Handlers may change what a text field shows, which moves no revision of its own.
void Engine::markHandlerRan() { markVisualChange(); }

void Engine::reportMissingLabel(const Clip& clip, const std::string& label) {
    if (!problemReport_ || !reportedLabels_.insert(clip.path() + '\n' + label).second) return;
    problemReport_({.symbol = clip.symbol().name, .field = "labels", .what = "clip " + clip.path() + " has no label '" + label + "' to go to"});
}

// ---- keys -------------------------------------------------------------------------------

bool Engine::keyDown(KeyEvent event) {
    bool used = false;
    dispatch([&] {
        markHandlerRan();
        // The handlers see the key first; a cancelled key does no editing either.
        keyHandlers_.call(event);
        if (event.defaultPrevented) return;
        used = editField(event) || keyboard_->keyDown(event);
    });
    return event.defaultPrevented || used;
}

// The editing keys of the field with the focus.
bool Engine::editField(const KeyEvent& event) {
    TextField* field = focus_ ? focus_->textField() : nullptr;
    if (!field) return false;
    switch (event.key) {
        case Key::Backspace: field->backspace(); break;
        case Key::Delete: field->deleteForward(); break;
        case Key::Left: field->move(TextField::Move::Left, event.shift); break;
        case Key::Right: field->move(TextField::Move::Right, event.shift); break;
        case Key::Home: field->move(TextField::Move::Home, event.shift); break;
        case Key::End: field->move(TextField::Move::End, event.shift); break;
        default: return false;
    }
    markVisualChange();
    return true;
}

void Engine::textInput(std::string_view utf8) {
    dispatch([&] {
        markHandlerRan();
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
