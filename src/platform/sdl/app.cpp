#include "app.h"

#include <algorithm>
#include <iostream>

#include "keys.h"

namespace platform {

SdlApp::SdlApp(const engine::Library& library, const engine::LogicRegistry& registry, AppOptions options)
    : library_(&library), options_(options), services_(options.windowed) {
    engine_ = std::make_unique<engine::Engine>(library, registry, services_);
}

SdlApp::~SdlApp() {
    sound_.close();
    microphone_.close();
    for (SDL_Cursor* c : cursors_)
        if (c) SDL_FreeCursor(c);
}

bool SdlApp::open(std::string& error) {
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options_.hidden) flags |= SDL_WINDOW_HIDDEN;
    // Interactive full screen from the first frame, so the window never flashes at its
    // design size first; the root clip's own request then finds it already so.
    if (!options_.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!window_.create("English course", options_.width, options_.height, flags, error)) return false;
    SDL_GL_SetSwapInterval(1);
    if (!renderer_.init(*library_, error)) return false;
    resized();
    services_.attach(window_.window());
    SDL_DisableScreenSaver();
    SDL_StopTextInput();  // on until a field takes the keyboard: on-screen keyboards follow it
    cursors_[0] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    cursors_[1] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    cursors_[2] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);

    tickPeriod_ = SDL_GetPerformanceFrequency() / Uint64(std::max(1, library_->frameRate));

    // The first frame goes on screen before the sound device is opened, which can take a
    // while and is not needed to show frame 1.
    engine_->start();
    drawIfChanged();
    shownList_ = drawnList_;
    snapshotRevision_ = drawnRevision_;
    std::string why;
    if (options_.sound && !sound_.open(why))
        std::cerr << "no sound output device (" << why << "): the course runs silent, paced by the clock\n";
    if (sound_.isOpen()) {
        // The first blocks go in before the device starts, so it never plays a gap first.
        runDueTicks();
        sound_.start();
    }
    return true;
}

int SdlApp::run() {
    while (!leaving()) pass(true);
    return exitCode();
}

void SdlApp::pass(bool wait) {
    SDL_Event e;
    if (wait) {
        int ms = msUntilDue();
        if (ms > 0 && SDL_WaitEventTimeout(&e, ms)) handle(e);
    }
    while (!leaving() && SDL_PollEvent(&e)) handle(e);
    if (leaving()) return;
    runDueTicks();
    serveMicrophone();
    syncCursorAndTextInput();
    drawIfChanged();
}

// ---- clock ----------------------------------------------------------------------------------

void SdlApp::tickOnce() {
    engine_->tick();
    const std::vector<float>& audio = engine_->tickAudio();
    if (sound_.isOpen()) {
        // The tick's frame goes on screen when its sound starts to be heard, not when it is
        // made: the device plays what is queued a few blocks later.
        if (engine_->visualRevision() != snapshotRevision_) {
            snapshotRevision_ = engine_->visualRevision();
            waitingFrames_.push_back({queuedTotal_, engine_->displayList()});
        }
        sound_.queue(audio);
        queuedTotal_ += int64_t(audio.size() / 2);
    }
}

int64_t SdlApp::heardFrames() const {
    // Queued frames not yet taken by the device, plus the block the device is playing.
    return queuedTotal_ - sound_.queuedFrames() - SoundOut::kDeviceBlock;
}

void SdlApp::runDueTicks() {
    // A long stall (a dragged window, a debugger) catches up a few ticks, never a flood.
    const int maxTicks = 8;
    if (sound_.isOpen()) {
        for (int n = 0; n < maxTicks && !leaving() && sound_.queuedFrames() < options_.leadFrames; ++n) tickOnce();
        return;
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    if (nextTick_ == 0) nextTick_ = now + tickPeriod_;
    for (int n = 0; n < maxTicks && !leaving() && now >= nextTick_; ++n) {
        tickOnce();
        nextTick_ += tickPeriod_;
    }
    if (now > nextTick_ + tickPeriod_ * 4) nextTick_ = now + tickPeriod_;
}

int SdlApp::msUntilDue() const {
    if (sound_.isOpen()) {
        int64_t until = sound_.queuedFrames() - options_.leadFrames;
        if (!waitingFrames_.empty()) until = std::min(until, waitingFrames_.front().heardAt - heardFrames());
        return int(std::clamp<int64_t>(until * 1000 / 44100, 1, 20));
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    if (nextTick_ <= now) return 0;
    return int(std::min<Uint64>(50, (nextTick_ - now) * 1000 / SDL_GetPerformanceFrequency() + 1));
}

// ---- microphone -----------------------------------------------------------------------------

void SdlApp::serveMicrophone() {
    // The capture device is open only while the logic listens.
    const bool listening = engine_->microphone().listening();
    if (listening && !microphone_.isOpen() && !microphoneFailed_) {
        std::string why;
        if (!microphone_.open(why)) {
            microphoneFailed_ = true;
            std::cerr << "no microphone (" << why << "): recordings will be empty\n";
        }
    } else if (!listening && microphone_.isOpen()) {
        microphone_.close();
    }
    if (!microphone_.isOpen()) return;
    microphone_.take(captured_);
    if (!captured_.empty()) engine_->deliverMicrophone(captured_.data(), int(captured_.size()));
}

// ---- drawing --------------------------------------------------------------------------------

bool SdlApp::drawIfChanged() {
    engine::DisplayList list;
    if (sound_.isOpen()) {
        // Show the newest frame whose sound is being heard by now.
        bool due = false;
        while (!waitingFrames_.empty() && waitingFrames_.front().heardAt <= heardFrames()) {
            shownList_ = std::move(waitingFrames_.front().list);
            waitingFrames_.pop_front();
            due = true;
        }
        if (!due && !dirty_) return false;
        list = shownList_;
    } else {
        if (!dirty_ && engine_->visualRevision() == drawnRevision_) return false;
        drawnRevision_ = engine_->visualRevision();
        list = engine_->displayList();
    }
    if (!dirty_ && list == drawnList_) return false;
    window_.makeCurrent();
    renderer_.draw(list);
    window_.present();
    drawnList_ = std::move(list);
    dirty_ = false;
    ++presented_;
    return true;
}

std::vector<unsigned char> SdlApp::readPixels(int& w, int& h) {
    window_.makeCurrent();
    renderer_.draw(engine_->displayList());
    w = renderer_.outputWidth();
    h = renderer_.outputHeight();
    auto pixels = renderer_.readPixels();
    dirty_ = true;  // the back buffer now holds a frame that was never presented
    return pixels;
}

void SdlApp::resized() {
    int w = 0, h = 0;
    window_.drawableSize(w, h);
    renderer_.setOutputSize(w, h);
    dirty_ = true;
}

// ---- events ---------------------------------------------------------------------------------

void SdlApp::pointerAt(float x, float y) {
    int w = 1, h = 1;
    SDL_GetWindowSize(window_.window(), &w, &h);
    // Exact fit from the top-left: separate factors for the two axes.
    engine_->pointerMove({x * float(library_->width) / float(std::max(1, w)),
                          y * float(library_->height) / float(std::max(1, h))});
}

void SdlApp::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active) engine_->activate();
    else engine_->deactivate();
}

void SdlApp::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: services_.leave(0); break;
        case SDL_WINDOWEVENT: handleWindow(e.window); break;
        case SDL_APP_WILLENTERBACKGROUND: setActive(false); break;
        case SDL_APP_DIDENTERFOREGROUND: setActive(true); break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) pointerAt(float(e.motion.x), float(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& b = e.button;
            if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) break;
            pointerAt(float(b.x), float(b.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) engine_->pointerDown();
            else engine_->pointerUp();
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The first finger is the pointer; others are ignored until it lifts.
            const SDL_TouchFingerEvent& f = e.tfinger;
            if (e.type == SDL_FINGERDOWN && !fingerDown_) {
                fingerDown_ = true;
                finger_ = f.fingerId;
            } else if (!fingerDown_ || f.fingerId != finger_) {
                break;
            }
            engine_->pointerMove({f.x * float(library_->width), f.y * float(library_->height)});
            if (e.type == SDL_FINGERDOWN) engine_->pointerDown();
            if (e.type == SDL_FINGERUP) {
                engine_->pointerUp();
                fingerDown_ = false;
            }
            break;
        }
        case SDL_KEYDOWN: handleKey(e.key); break;
        case SDL_TEXTINPUT: engine_->textInput(e.text.text); break;
        default: break;
    }
}

void SdlApp::handleWindow(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            resized();
            drawIfChanged();  // at once, so a resize or rotation never shows a stretched old frame
            break;
        case SDL_WINDOWEVENT_EXPOSED: dirty_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: setActive(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED: setActive(true); break;
        case SDL_WINDOWEVENT_CLOSE: services_.leave(0); break;
        default: break;
    }
}

void SdlApp::handleKey(const SDL_KeyboardEvent& k) {
    const bool ctrl = (k.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    engine::Clip* focus = engine_->focused();
    engine::TextField* field = focus ? focus->textField() : nullptr;
    if (ctrl && field && k.keysym.sym == SDLK_v) {
        if (char* text = SDL_GetClipboardText()) {
            std::string s = text;
            SDL_free(text);
            std::erase(s, '\r');
            if (!s.empty()) engine_->textInput(s);
        }
        return;
    }
    if (ctrl && field && k.keysym.sym == SDLK_c) {
        if (field->hasSelection()) SDL_SetClipboardText(std::string(field->selection()).c_str());
        return;
    }
    if (ctrl && field && k.keysym.sym == SDLK_a) {
        field->selectAll();
        engine_->markVisualChange();
        return;
    }
    engine::KeyEvent event = keyEvent(k.keysym);
    const bool cancelled = engine_->keyDown(event);
    if (cancelled) return;
    // Default actions of a desktop: the back key leaves, as it would on a phone; Escape
    // leaves full screen.
    if (event.key == engine::Key::Back) services_.leave(0);
    if (event.key == engine::Key::Escape && !options_.windowed &&
        (SDL_GetWindowFlags(window_.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP))
        SDL_SetWindowFullscreen(window_.window(), 0);
}

void SdlApp::syncCursorAndTextInput() {
    engine::Cursor c = engine_->cursor();
    if (c != cursor_) {
        cursor_ = c;
        if (SDL_Cursor* sc = cursors_[int(c)]) SDL_SetCursor(sc);
    }
    engine::Clip* focus = engine_->focused();
    const bool typing = focus && focus->textField() && focus->textField()->editable();
    if (typing == textInput_) return;
    textInput_ = typing;
    if (!typing) {
        SDL_StopTextInput();
        return;
    }
    // Tells input methods and on-screen keyboards where the field lies.
    engine::Rect r = engine_->bounds(*focus);
    int w = 1, h = 1;
    SDL_GetWindowSize(window_.window(), &w, &h);
    const float fx = float(w) / float(library_->width), fy = float(h) / float(library_->height);
    SDL_Rect rect{int(r.x * fx), int(r.y * fy), int(r.w * fx), int(r.h * fy)};
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
}

}  // namespace platform
