#include "app.h"

#include <algorithm>
#include <functional>

#include "keys.h"

namespace platform {

int64_t SdlClock::now() const {
    // Split so that a counter of many days at a fine frequency cannot overflow.
    const Uint64 counter = SDL_GetPerformanceCounter(), frequency = SDL_GetPerformanceFrequency();
    return int64_t(counter / frequency * engine::kSampleRate + counter % frequency * engine::kSampleRate / frequency);
}

namespace {

// The window carries the application's icon, the same picture the desktop's menu shows.
void setWindowIcon(SDL_Window* window, const engine::Image& icon) {
    if (icon.rgba.empty()) return;
    // SDL reads the pixels while it makes the window's icon; the surface never writes them.
    void* pixels = const_cast<unsigned char*>(icon.rgba.data());
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, icon.width, icon.height, 32, icon.width * 4,
                                                           SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, s);
        SDL_FreeSurface(s);
    }
}

}  // namespace

SdlApp::SdlApp(const engine::Library& library, const engine::LogicRegistry& registry, AppOptions options)
    : library_(&library),
      options_(options),
      services_(options.windowed),
      runner_(library, registry, services_, RunnerOptions{.leadFrames = options.leadFrames}),
      afterStep_(library),
      notice_([](const std::string&) {}) {
    services_.setNotices(notice_);
    runner_.setClock(clock_);
    runner_.setEvents(this);
    runner_.setMicrophone(&microphone_);
    runner_.setNotices(notice_);
}

SdlApp::~SdlApp() {
    sound_.close();
    microphone_.close();
    for (SDL_Cursor* c : cursors_)
        if (c) SDL_FreeCursor(c);
}

void SdlApp::setNotices(std::function<void(const std::string&)> notice) {
    notice_ = std::move(notice);
    services_.setNotices(notice_);
    runner_.setNotices(notice_);
    if (window_) window_->renderer.setNotices(notice_);
}

engine::Status AppWindow::open(const AppOptions& options) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    // Interactive full screen from the first frame, so the window never flashes at its
    // design size first; the root clip's own request then finds it already so.
    if (!options.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (auto made = gl.create(kUntitledWindow, options.width, options.height, flags); !made) return made;
    // Smaller, the help text would shrink below what can be read.
    SDL_SetWindowMinimumSize(gl.window(), kMinimumWidth, kMinimumHeight);
    SDL_GL_SetSwapInterval(1);
    return renderer.prepare();
}

engine::Status SdlApp::open() {
    auto window = std::make_unique<AppWindow>();
    if (auto made = window->open(options_); !made) return made;
    return open(std::move(window));
}

engine::Status SdlApp::open(std::unique_ptr<AppWindow> window) {
    window_ = std::move(window);
    SDL_Window* w = window_->gl.window();
    window_->gl.makeCurrent();
    window_->renderer.setNotices(notice_);
    if (auto ready = window_->renderer.init(*library_); !ready) return ready;
    // The window's title is the course's name, as its main screen shows it.
    SDL_SetWindowTitle(w, library_->title.empty() ? kUntitledWindow : library_->title.c_str());
    setWindowIcon(w, library_->icon);
    if (!options_.hidden) SDL_ShowWindow(w);
    resized();
    services_.attach(w);
    SDL_DisableScreenSaver();
    SDL_StopTextInput();  // on until a field takes the keyboard: on-screen keyboards follow it

    // The first frame goes on screen before the pointer's cursors are made and the sound
    // device is opened (which can take a while): frame 1 needs neither.
    runner_.start();
    drawIfChanged();
    cursors_[0] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    cursors_[1] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    cursors_[2] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
    if (options_.sound) {
        if (auto opened = sound_.open(); !opened)
            notice_("no sound output device (" + opened.problem().message() +
                    "): the course runs silent, paced by the clock");
    }
    if (sound_.isOpen()) {
        // The first blocks go in before the device starts, so it never plays a gap first.
        runner_.setSoundSink(&sound_);
        runner_.step();
        sound_.start();
    }
    return engine::Done{};
}

int SdlApp::run() {
    while (!leaving()) pass(true);
    return exitCode();
}

void SdlApp::pass(bool wait) {
    if (wait) {
        int ms = msUntilDue();
        // The event that ends the wait is the first the runner's step hands over.
        if (ms > 0 && SDL_WaitEventTimeout(&woken_, ms)) hasWoken_ = true;
    }
    runner_.step();
    if (leaving()) return;
    syncCursorAndTextInput();
    drawIfChanged();
}

void SdlApp::dispatch(engine::Engine&) {
    if (hasWoken_) {
        hasWoken_ = false;
        handle(woken_);
    }
    SDL_Event e;
    while (!leaving() && SDL_PollEvent(&e)) handle(e);
}

int SdlApp::msUntilDue() const {
    const int64_t frames = runner_.untilDue();
    // With sound a wake-up at least every 20 ms keeps the queue topped up; without, 50 ms.
    const int64_t ceiling = sound_.isOpen() ? 20 : 50;
    if (frames == 0) return 0;
    return int(std::clamp<int64_t>(frames * 1000 / engine::kSampleRate + 1, 1, ceiling));
}

// ---- drawing --------------------------------------------------------------------------------

bool SdlApp::drawIfChanged() {
    if (!afterStep_.mustDraw(runner_)) return false;
    const engine::DisplayList& list = runner_.shown();
    if (!afterStep_.redrawAsked() && list == drawnList_) {
        afterStep_.drawn(runner_);
        return false;
    }
    window_->gl.makeCurrent();
    window_->renderer.draw(list);
    window_->gl.present();
    if (presented_ == 0) firstPresented_ = std::chrono::system_clock::now();
    drawnList_ = list;
    afterStep_.drawn(runner_);
    ++presented_;
    return true;
}

std::vector<unsigned char> SdlApp::readPixels(int& w, int& h) {
    window_->gl.makeCurrent();
    window_->renderer.draw(engine().displayList());
    w = window_->renderer.outputWidth();
    h = window_->renderer.outputHeight();
    auto pixels = window_->renderer.readPixels();
    afterStep_.redraw();  // the back buffer now holds a frame that was never presented
    return pixels;
}

void SdlApp::resized() {
    int w = 0, h = 0;
    window_->gl.drawableSize(w, h);
    window_->renderer.setOutputSize(w, h);
    afterStep_.redraw();
}

// ---- events ---------------------------------------------------------------------------------

void SdlApp::pointerAt(float x, float y) {
    int w = 1, h = 1;
    SDL_GetWindowSize(window(), &w, &h);
    engine().pointerMove(afterStep_.stagePoint(x, y, w, h));
}

void SdlApp::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active) engine().activate();
    else engine().deactivate();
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
            if (e.type == SDL_MOUSEBUTTONDOWN) engine().pointerDown();
            else engine().pointerUp();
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
            engine().pointerMove(afterStep_.stagePoint(f.x, f.y));
            if (e.type == SDL_FINGERDOWN) engine().pointerDown();
            if (e.type == SDL_FINGERUP) {
                engine().pointerUp();
                fingerDown_ = false;
            }
            break;
        }
        case SDL_KEYDOWN: handleKey(e.key); break;
        case SDL_TEXTINPUT: engine().textInput(e.text.text); break;
        default: break;
    }
}

void SdlApp::handleWindow(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            resized();
            drawIfChanged();  // at once, so a resize or rotation never shows a stretched old frame
            break;
        case SDL_WINDOWEVENT_EXPOSED: afterStep_.redraw(); break;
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
    engine::Clip* focus = engine().focused();
    engine::TextField* field = focus ? focus->textField() : nullptr;
    if (ctrl && field && k.keysym.sym == SDLK_v) {
        if (char* text = SDL_GetClipboardText()) {
            std::string s = text;
            SDL_free(text);
            std::erase(s, '\r');
            if (!s.empty()) engine().textInput(s);
        }
        return;
    }
    if (ctrl && field && k.keysym.sym == SDLK_c) {
        if (field->hasSelection()) SDL_SetClipboardText(std::string(field->selection()).c_str());
        return;
    }
    if (ctrl && field && k.keysym.sym == SDLK_a) {
        field->selectAll();
        engine().markVisualChange();
        return;
    }
    // F11 is the desktop's own: it enters and leaves full screen, whatever the course shows.
    if (k.keysym.sym == SDLK_F11) {
        setFullScreen(!fullScreen());
        return;
    }
    engine::KeyEvent event = keyEvent(k.keysym);
    if (AfterStep::keyDown(engine(), event, services_)) return;
    // The desktop's own default besides the back key's: Escape leaves full screen.
    if (event.key == engine::Key::Escape && fullScreen()) setFullScreen(false);
}

bool SdlApp::fullScreen() const { return (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void SdlApp::setFullScreen(bool on) {
    if (SDL_SetWindowFullscreen(window(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        notice_(std::string("full screen: refused by the window system: ") + SDL_GetError());
}

void SdlApp::syncCursorAndTextInput() {
    if (auto c = afterStep_.cursorChange(engine()))
        if (SDL_Cursor* sc = cursors_[int(*c)]) SDL_SetCursor(sc);
    const auto entry = afterStep_.textEntryChange(engine());
    if (!entry) return;
    if (!entry->typing) {
        SDL_StopTextInput();
        return;
    }
    const engine::Rect& r = entry->field;
    int w = 1, h = 1;
    SDL_GetWindowSize(window(), &w, &h);
    const float fx = float(w) / float(library_->width), fy = float(h) / float(library_->height);
    SDL_Rect rect{int(r.x * fx), int(r.y * fy), int(r.w * fx), int(r.h * fy)};
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
}

}  // namespace platform
