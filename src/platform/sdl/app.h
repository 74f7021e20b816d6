// The desktop application: one window, one engine, one loop on the main thread.
//
// Each pass of the loop handles the waiting window events (pointer, touch, keys, text input,
// focus, resize, close), runs the ticks that are due, hands captured microphone samples to
// the engine and draws, but only when the display list changed or the window needs it.
//
// What makes a tick due: with a sound device, the queued sound falling below the lead (the
// device's sample clock is the master clock, so narration and playhead cannot drift apart);
// without one, a wall clock at the course's frame rate. With a sound device each tick's frame
// waits until the device starts playing that tick's sound, so what is seen and what is heard
// stay within a frame of each other, not a lead apart. Between passes the loop sleeps in
// SDL_WaitEventTimeout until the next tick is due or an event arrives, so a still screen costs
// a few wake-ups a frame and no drawing.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "audio.h"
#include "engine/engine.h"
#include "gl_window.h"
#include "render/renderer.h"
#include "services.h"

namespace platform {

struct AppOptions {
    bool windowed = false;      // development: a window, never full screen
    bool hidden = false;        // tests: no window on screen
    int width = 1280, height = 720;  // window size when windowed
    bool sound = true;          // open the sound output (and with it the audio clock)
    // Sound queued ahead of the device before the next tick: enough to ride out a slow pass of
    // the loop (one device block of 1024 frames plus some), small enough to keep the heard
    // narration close to the frame on screen.
    int leadFrames = 2048;
};

class SdlApp {
public:
    SdlApp(const engine::Library& library, const engine::LogicRegistry& registry, AppOptions options);
    ~SdlApp();

    // Opens the window, the renderer and the sound, then starts the engine (the root clip's
    // first frame). SDL's video must be running. False with a message on failure.
    bool open(std::string& error);
    // Runs passes until the logic or the window asks to leave; returns the exit code.
    int run();
    // One pass; `wait` sleeps until something is due.
    void pass(bool wait);
    bool leaving() const { return services_.leaving(); }
    int exitCode() const { return services_.exitCode(); }

    engine::Engine& engine() { return *engine_; }
    SdlServices& services() { return services_; }
    SDL_Window* window() const { return window_.window(); }
    // Draws now whatever changed; returns whether a frame was presented.
    bool drawIfChanged();
    std::vector<unsigned char> readPixels(int& w, int& h);
    int64_t presentedFrames() const { return presented_; }

private:
    void handle(const SDL_Event& e);
    void handleKey(const SDL_KeyboardEvent& k);
    void handleWindow(const SDL_WindowEvent& w);
    void pointerAt(float windowX, float windowY);
    void setActive(bool active);
    void runDueTicks();
    void tickOnce();
    int64_t heardFrames() const;
    int msUntilDue() const;
    void serveMicrophone();
    void syncCursorAndTextInput();
    void resized();

    const engine::Library* library_;
    AppOptions options_;
    SdlServices services_;
    std::unique_ptr<engine::Engine> engine_;
    GlWindow window_;
    render::Renderer renderer_;
    SoundOut sound_;
    MicrophoneIn microphone_;
    bool microphoneFailed_ = false;
    std::vector<float> captured_;

    // Wall clock when there is no sound device.
    Uint64 nextTick_ = 0;
    Uint64 tickPeriod_ = 0;

    uint64_t drawnRevision_ = 0;
    engine::DisplayList drawnList_;
    // With sound: frames made but not yet due on screen, each with the output frame at which
    // its sound starts, and the frame shown last.
    struct WaitingFrame {
        int64_t heardAt;
        engine::DisplayList list;
    };
    std::deque<WaitingFrame> waitingFrames_;
    engine::DisplayList shownList_;
    uint64_t snapshotRevision_ = 0;
    int64_t queuedTotal_ = 0;
    bool dirty_ = true;
    int64_t presented_ = 0;
    bool active_ = true;
    bool pointerDown_ = false;
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
    engine::Cursor cursor_ = engine::Cursor::Arrow;
    SDL_Cursor* cursors_[3] = {};
    bool textInput_ = false;
};

}  // namespace platform
