#include "app.h"

#include <algorithm>

#include "finger.h"
#include "engine/sound.h"
#include "keys.h"
#include "page.h"

namespace platform::web {

namespace {
// Sound queued ahead of the output before the next tick (the output's latency comes on top):
// 186 ms, so that a phone's main thread may stall for an 80 ms frame and a major garbage
// collection in a row, and the worklet still has sound to play.
constexpr int kLeadFrames = 8192;
// Ticks that have taken 10 ms end their step once half the lead is queued: the page's thread
// also draws and takes input, and a tick that opens a sound is slow on a phone.
constexpr int64_t kStepBudgetFrames = engine::kSampleRate / 100;
}  // namespace

WebApp::WebApp(const engine::Library& library, const engine::LogicRegistry& registry)
    : library_(&library),
      runner_(library, registry, services_, RunnerOptions{.leadFrames = kLeadFrames, .stepBudgetFrames = kStepBudgetFrames}),
      afterStep_(library) {
    runner_.setClock(clock_);
    runner_.setMicrophone(&microphone_);
    runner_.setEvents(this);
    runner_.setHold([this] { return waitingForFiles(); });
    for (const engine::AtlasAsset& atlas : library.atlases) {
        const bool ready = !atlas.pixels || atlas.pixels->ready();
        atlasReady_.push_back(ready);
        atlasesPending_ += !ready;
    }
}

void WebApp::setNotices(std::function<void(const std::string&)> notice) {
    notice_ = std::move(notice);
    services_.setNotices(notice_);
    runner_.setNotices(notice_);
    renderer_.setNotices(notice_);
}

engine::Status WebApp::start() {
    if (auto ready = renderer_.init(*library_); !ready) return ready;
    started_ = true;
    renderer_.setOutputSize(outputWidth_, outputHeight_);
    soundAttached_ = course_page_sound_ready() != 0;
    if (soundAttached_) runner_.setSoundSink(&sound_);
    else notice_("no sound output: the course runs silent, paced by the clock");
    runner_.start();
    drawIfChanged();
    syncTextEntryAndCursor();
    return engine::Done{};
}

bool WebApp::step() {
    if (runner_.leaving()) return false;
    const int64_t ticks = runner_.engine().ticks(), drawn = framesDrawn_;
    runner_.step();
    syncTextEntryAndCursor();
    drawIfChanged();
    // Only a step that had nothing else to do: it neither ticked nor drew.
    if (runner_.engine().ticks() == ticks && framesDrawn_ == drawn) prepareWaitingFrames();
    return !runner_.leaving();
}

// ---- files still on their way ----------------------------------------------------------------

void WebApp::need(const std::string& file) {
    if (asked_.insert(file).second) course_page_need(file.c_str());
}

bool WebApp::listReady(const engine::DisplayList& list) {
    if (atlasesPending_ == 0) return true;
    bool ready = true;
    for (const engine::DrawItem& item : list.items) {
        if (item.kind != engine::DrawItem::Kind::Bitmap || !item.placement) continue;
        auto bitmap = library_->bitmaps.find(item.placement->bitmap.id);
        if (bitmap == library_->bitmaps.end()) continue;
        const size_t atlas = size_t(bitmap->second.atlas);
        if (atlas >= atlasReady_.size() || atlasReady_[atlas]) continue;
        if (library_->atlases[atlas].pixels->ready()) {
            atlasReady_[atlas] = true;
            --atlasesPending_;
            continue;
        }
        need(library_->atlases[atlas].file);
        ready = false;
    }
    return ready;
}

bool WebApp::waitingForFiles() {
    bool wait = !listReady(runner_.newest());
    for (const engine::SoundSource* source : runner_.engine().unreadyStreams()) {
        wait = true;
        for (const auto& [id, sound] : library_->sounds)
            if (sound.source.get() == source) need(sound.file);
    }
    if (wait != waiting_) {
        waiting_ = wait;
        course_page_waiting(wait ? 1 : 0);
        // What arrived meanwhile is drawn at once.
        if (!wait) afterStep_.redraw();
    }
    return wait;
}

// A frame waits a lead for its sound to be heard: in the meantime the atlases it draws from
// are decoded and uploaded, half an atlas a step, so that the step that shows a new screen
// (a lesson's scene and speakers) does not do it all at once.
void WebApp::prepareWaitingFrames() {
    for (size_t i = 0; i < runner_.waitingFrames(); ++i)
        if (renderer_.prepareAhead(runner_.waitingFrame(i))) return;
}

void WebApp::drawIfChanged() {
    if (!afterStep_.mustDraw(runner_)) return;
    // A frame whose pictures are still on their way waits on the one before.
    if (!listReady(runner_.shown())) {
        waitingForFiles();
        return;
    }
    renderer_.draw(runner_.shown());
    afterStep_.drawn(runner_);
    ++framesDrawn_;
}

void WebApp::resize(int pixelWidth, int pixelHeight) {
    outputWidth_ = std::max(1, pixelWidth);
    outputHeight_ = std::max(1, pixelHeight);
    if (!started_) return;
    renderer_.setOutputSize(outputWidth_, outputHeight_);
    // At once, so a resize or rotation never shows a stretched old frame.
    afterStep_.redraw();
    drawIfChanged();
}

// ---- events ---------------------------------------------------------------------------------

bool WebApp::deliver(PageEvent event) {
    if (!started_ || runner_.leaving()) return false;
    keyCancelled_ = false;
    events_.push_back(std::move(event));
    dispatch(runner_.engine());
    syncTextEntryAndCursor();
    return keyCancelled_;
}

void WebApp::dispatch(engine::Engine& engine) {
    while (!events_.empty() && !runner_.leaving()) {
        PageEvent e = std::move(events_.front());
        events_.pop_front();
        handle(engine, e);
    }
}

void WebApp::handle(engine::Engine& engine, const PageEvent& e) {
    switch (e.kind) {
        case PageEvent::Kind::Pointer:
            handlePointer(engine, e);
            break;
        case PageEvent::Kind::Key: {
            const engine::KeyEvent key = keyEvent(e.text, e.flag);
            keyCancelled_ = AfterStep::keyDown(engine, key, services_);
            break;
        }
        case PageEvent::Kind::Text:
            if (!e.text.empty()) engine.textInput(e.text);
            break;
        case PageEvent::Kind::Active:
            if (e.flag == active_) break;
            active_ = e.flag;
            if (active_) engine.activate();
            else engine.deactivate();
            break;
    }
}

void WebApp::handlePointer(engine::Engine& engine, const PageEvent& e) {
    const engine::Point at = afterStep_.stagePoint(e.fx, e.fy);
    if (e.phase == PointerPhase::Down) {
        const engine::Point reached = fingerReach(engine, at, afterStep_.stagePoint(e.reachX, e.reachY));
        fingerShift_ = {reached.x - at.x, reached.y - at.y};
    }
    engine.pointerMove({at.x + fingerShift_.x, at.y + fingerShift_.y});
    if (e.phase == PointerPhase::Down) engine.pointerDown();
    if (e.phase == PointerPhase::Up) {
        engine.pointerUp();
        fingerShift_ = {0, 0};
    }
}

void WebApp::syncTextEntryAndCursor() {
    const engine::Engine& engine = runner_.engine();
    if (auto c = afterStep_.cursorChange(engine)) course_page_cursor(int(*c));
    const auto entry = afterStep_.textEntryChange(engine);
    if (!entry) return;
    if (!entry->typing) {
        course_page_text_entry(0, 0, 0, 0, 0);
        return;
    }
    // The hidden input lies over the field, so the on-screen keyboard keeps it in view.
    const engine::Rect& r = entry->field;
    const float w = float(library_->width), h = float(library_->height);
    course_page_text_entry(1, r.x / w, r.y / h, r.w / w, r.h / h);
}

}  // namespace platform::web
