// The desktop application: one window, one runner, one loop on the main thread.
//
// The window is the runner's event source (pointer, touch, keys, text input, focus, resize,
// close), the SDL sound device its sink and clock master, the capture device its microphone.
// Each pass of the loop steps the runner and draws, but only when the frame it shows changed
// or the window needs it. Between passes the loop sleeps in SDL_WaitEventTimeout until the
// runner has something due or an event arrives, so a still screen costs a few wake-ups a
// frame and no drawing.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "audio.h"
#include "engine/engine.h"
#include "gl_window.h"
#include "platform/after_step.h"
#include "platform/runner.h"
#include "render/renderer.h"
#include "services.h"

namespace platform {

// The performance counter, in sample frames: the clock when there is no sound device.
class SdlClock : public Clock {
public:
    int64_t now() const override;
};

// The smallest window the course can be read in: three quarters of the design area.
inline constexpr int kMinimumWidth = 960, kMinimumHeight = 540;

// The window's name when the course has none, and before the course is loaded.
inline constexpr const char* kUntitledWindow = "English course";

struct AppOptions {
    bool windowed = false;      // development: a window, never full screen
    bool hidden = false;        // tests: no window on screen
    int width = 1280, height = 720;  // window size when windowed
    bool sound = true;          // open the sound output (and with it the audio clock)
    int leadFrames = RunnerOptions{}.leadFrames;
};

// The application's window, its GL context and the renderer's GL set-up: all that needs
// nothing of the course, so it can be made while the course is still loading. The window is
// made hidden; SdlApp::open gives it the course's title and icon before it shows it.
struct AppWindow {
    GlWindow gl;
    render::Renderer renderer;  // after `gl`, so it goes first, while its context still exists

    // SDL's video must be running. A problem when the window or the renderer cannot be made.
    engine::Status open(const AppOptions& options);
};

class SdlApp : public EventSource {
public:
    SdlApp(const engine::Library& library, const engine::LogicRegistry& registry, AppOptions options);
    ~SdlApp() override;

    // Opens the window, the renderer and the sound, then starts the engine (the root clip's
    // first frame) and presents its first frame. SDL's video must be running. A problem when
    // the window or the renderer cannot be made; without sound it runs silent.
    engine::Status open();
    // The same in a window made beforehand (with `options` of this application).
    engine::Status open(std::unique_ptr<AppWindow> window);
    // Runs passes until the logic or the window asks to leave; returns the exit code.
    int run();
    // One pass; `wait` sleeps until something is due.
    void pass(bool wait);
    bool leaving() const { return runner_.leaving(); }
    int exitCode() const { return services_.exitCode.value_or(0); }

    engine::Engine& engine() { return runner_.engine(); }
    SdlServices& services() { return services_; }
    SDL_Window* window() const { return window_ ? window_->gl.window() : nullptr; }
    // Where the application's notices go (no sound device, no microphone, a refused full
    // screen or web address); nowhere until the program says.
    void setNotices(std::function<void(const std::string&)> notice);
    // Draws now whatever changed; returns whether a frame was presented.
    bool drawIfChanged();
    std::vector<unsigned char> readPixels(int& w, int& h);
    int64_t presentedFrames() const { return presented_; }
    // When the first frame was presented (the system clock, which a harness can stamp too).
    std::chrono::system_clock::time_point firstPresented() const { return firstPresented_; }

    void dispatch(engine::Engine& engine) override;

private:
    void handle(const SDL_Event& e);
    void handleKey(const SDL_KeyboardEvent& k);
    bool fullScreen() const;
    void setFullScreen(bool on);
    void handleWindow(const SDL_WindowEvent& w);
    void pointerAt(float windowX, float windowY);
    void setActive(bool active);
    int msUntilDue() const;
    void syncCursorAndTextInput();
    void resized();

    const engine::Library* library_;
    AppOptions options_;
    SdlServices services_;
    Runner runner_;
    AfterStep afterStep_;
    SdlClock clock_;
    std::function<void(const std::string&)> notice_;
    std::unique_ptr<AppWindow> window_;
    SoundOut sound_;
    MicrophoneIn microphone_;

    SDL_Event woken_{};
    bool hasWoken_ = false;
    engine::DisplayList drawnList_;
    int64_t presented_ = 0;
    std::chrono::system_clock::time_point firstPresented_;
    bool active_ = true;
    bool pointerDown_ = false;
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
    SDL_Cursor* cursors_[3] = {};
};

}  // namespace platform
