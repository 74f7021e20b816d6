#include "runner.h"

#include <algorithm>
#include <iostream>

#include "keys.h"
#include "page.h"

namespace web {

Runner::Runner(const engine::Library& library, const engine::LogicRegistry& registry) : library_(&library) {
    engine_ = std::make_unique<engine::Engine>(library, registry, services_);
}

bool Runner::start(std::string& error) {
    if (!renderer_.init(*library_, error)) return false;
    started_ = true;
    renderer_.setOutputSize(outputWidth_, outputHeight_);
    tickPeriodMs_ = 1000.0 / double(std::max(1, library_->frameRate));
    sound_ = course_page_sound_ready() != 0;
    if (!sound_) std::cerr << "no sound output: the course runs silent, paced by the clock\n";
    engine_->start();
    shownList_ = engine_->displayList();
    snapshotRevision_ = engine_->visualRevision();
    draw(shownList_);
    syncTextEntryAndCursor();
    return true;
}

bool Runner::step() {
    if (services_.leaving()) return false;
    runDueTicks();
    serveMicrophone();
    syncTextEntryAndCursor();
    drawDue();
    return !services_.leaving();
}

// ---- clock ----------------------------------------------------------------------------------

void Runner::tickOnce() {
    engine_->tick();
    if (!sound_) return;
    // The tick's frame goes on screen when its sound starts to be heard, not when it is made.
    if (engine_->visualRevision() != snapshotRevision_) {
        snapshotRevision_ = engine_->visualRevision();
        waitingFrames_.push_back({queuedTotal_, engine_->displayList()});
    }
    const std::vector<float>& audio = engine_->tickAudio();
    const int frames = int(audio.size() / 2);
    course_page_sound_queue(audio.data(), frames);
    queuedTotal_ += frames;
}

double Runner::heardFrames() const { return queuedTotal_ - course_page_sound_ahead(); }

void Runner::runDueTicks() {
    // A hidden tab or a long stall catches up a few ticks, never a flood.
    const int maxTicks = 8;
    if (sound_) {
        for (int n = 0; n < maxTicks && !services_.leaving() && course_page_sound_ahead() < kLeadFrames; ++n)
            tickOnce();
        return;
    }
    const double now = course_page_now();
    if (nextTickMs_ == 0) nextTickMs_ = now + tickPeriodMs_;
    for (int n = 0; n < maxTicks && !services_.leaving() && now >= nextTickMs_; ++n) {
        tickOnce();
        nextTickMs_ += tickPeriodMs_;
    }
    if (now > nextTickMs_ + tickPeriodMs_ * 4) nextTickMs_ = now + tickPeriodMs_;
}

// ---- microphone -----------------------------------------------------------------------------

void Runner::serveMicrophone() {
    // The capture stream is open only while the logic listens.
    const bool listening = engine_->microphone().listening();
    if (listening && !microphoneOpen_) {
        microphoneOpen_ = true;
        course_page_microphone_open();
    } else if (!listening && microphoneOpen_) {
        microphoneOpen_ = false;
        course_page_microphone_close();
    }
    if (!microphoneOpen_) return;
    captured_.resize(8192);
    for (;;) {
        const int n = course_page_microphone_take(captured_.data(), int(captured_.size()));
        if (n <= 0) break;
        engine_->deliverMicrophone(captured_.data(), n);
    }
}

// ---- drawing --------------------------------------------------------------------------------

void Runner::drawDue() {
    if (sound_) {
        // Show the newest frame whose sound is being heard by now.
        const double heard = heardFrames();
        int due = 0;
        while (!waitingFrames_.empty() && waitingFrames_.front().heardAt <= heard) {
            shownList_ = std::move(waitingFrames_.front().list);
            waitingFrames_.pop_front();
            ++due;
        }
        // Frames overtaken by a later one before an animation frame could show them.
        if (due > 1) framesSkipped_ += due - 1;
    } else if (engine_->visualRevision() != snapshotRevision_) {
        snapshotRevision_ = engine_->visualRevision();
        shownList_ = engine_->displayList();
    }
    if (!dirty_ && shownList_ == drawnList_) return;
    draw(shownList_);
}

void Runner::draw(const engine::DisplayList& list) {
    renderer_.draw(list);
    ++framesDrawn_;
    drawnList_ = list;
    dirty_ = false;
}

void Runner::resize(int pixelWidth, int pixelHeight) {
    outputWidth_ = std::max(1, pixelWidth);
    outputHeight_ = std::max(1, pixelHeight);
    if (!started_) return;
    renderer_.setOutputSize(outputWidth_, outputHeight_);
    // At once, so a resize or rotation never shows a stretched old frame.
    draw(shownList_);
}

// ---- events ---------------------------------------------------------------------------------

void Runner::pointer(PointerPhase phase, float fx, float fy) {
    if (services_.leaving()) return;
    // Exact fit from the top-left: the canvas is the stage, stretched on each axis alone.
    engine_->pointerMove({fx * float(library_->width), fy * float(library_->height)});
    if (phase == PointerPhase::Down) engine_->pointerDown();
    if (phase == PointerPhase::Up) engine_->pointerUp();
    syncTextEntryAndCursor();
}

bool Runner::key(const std::string& name, bool shift) {
    if (services_.leaving()) return false;
    const engine::KeyEvent event = keyEvent(name, shift);
    const bool cancelled = engine_->keyDown(event);
    // The device's back key leaves unless the logic cancels it, as on a phone.
    if (!cancelled && event.key == engine::Key::Back) services_.leave(0);
    syncTextEntryAndCursor();
    return cancelled;
}

void Runner::text(const std::string& utf8) {
    if (services_.leaving() || utf8.empty()) return;
    engine_->textInput(utf8);
}

void Runner::setActive(bool active) {
    if (active == active_ || services_.leaving()) return;
    active_ = active;
    if (active) engine_->activate();
    else engine_->deactivate();
}

void Runner::syncTextEntryAndCursor() {
    if (engine::Cursor c = engine_->cursor(); c != cursor_) {
        cursor_ = c;
        course_page_cursor(int(c));
    }
    engine::Clip* focus = engine_->focused();
    const bool typing = focus && focus->textField() && focus->textField()->editable();
    if (typing == textEntry_) return;
    textEntry_ = typing;
    if (!typing) {
        course_page_text_entry(0, 0, 0, 0, 0);
        return;
    }
    // The hidden input lies over the field, so the on-screen keyboard keeps it in view.
    const engine::Rect r = engine_->bounds(*focus);
    const float w = float(library_->width), h = float(library_->height);
    course_page_text_entry(1, r.x / w, r.y / h, r.w / w, r.h / h);
}

}  // namespace web
