// The course in a browser tab: one engine, one renderer on the page's WebGL 1 canvas, stepped
// by the page once per animation frame.
//
// Pacing is the desktop's: with sound, ticks run while less than the lead is queued ahead of
// the listener (the audio clock is the master clock), and each tick's frame goes on screen when
// its sound starts to be heard; without sound, a wall clock at the course's frame rate paces
// them. Pointer, key and text events are handled as they arrive, inside the page's event
// handler, so that what must happen within a user gesture (full screen, opening the on-screen
// keyboard, a new tab) still does.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "render/renderer.h"
#include "services.h"

namespace web {

enum class PointerPhase { Move = 0, Down = 1, Up = 2 };

class Runner {
public:
    Runner(const engine::Library& library, const engine::LogicRegistry& registry);

    // Compiles the renderer on the current WebGL context and shows the root clip's first
    // frame. False with a message on failure.
    bool start(std::string& error);
    // One animation frame: due ticks, the microphone, drawing. False once the logic left.
    bool step();

    // Stage fractions (0..1 of the canvas) from the top-left.
    void pointer(PointerPhase phase, float fx, float fy);
    // True when the logic cancelled the key's default action.
    bool key(const std::string& key, bool shift);
    void text(const std::string& utf8);
    void setActive(bool active);
    void resize(int pixelWidth, int pixelHeight);

    engine::Engine& engine() { return *engine_; }
    Services& services() { return services_; }
    // For measurements: pictures drawn, and course frames that never reached the screen.
    int64_t framesDrawn() const { return framesDrawn_; }
    int64_t framesSkipped() const { return framesSkipped_; }

private:
    void runDueTicks();
    void tickOnce();
    double heardFrames() const;
    void serveMicrophone();
    void syncTextEntryAndCursor();
    void drawDue();
    void draw(const engine::DisplayList& list);

    const engine::Library* library_;
    Services services_;
    std::unique_ptr<engine::Engine> engine_;
    render::Renderer renderer_;
    bool started_ = false;
    int outputWidth_ = 1, outputHeight_ = 1;
    bool sound_ = false;
    bool active_ = true;

    // Sound queued ahead of the listener before the next tick: an animation frame is 17 ms
    // and a busy tab can miss a few, so a little more than the desktop's lead.
    static constexpr int kLeadFrames = 4096;
    double queuedTotal_ = 0;  // frames handed to the page since the start

    double nextTickMs_ = 0;  // wall clock when there is no sound
    double tickPeriodMs_ = 0;

    struct WaitingFrame {
        double heardAt;
        engine::DisplayList list;
    };
    std::deque<WaitingFrame> waitingFrames_;
    uint64_t snapshotRevision_ = 0;
    engine::DisplayList shownList_;
    engine::DisplayList drawnList_;
    bool dirty_ = true;
    int64_t framesDrawn_ = 0, framesSkipped_ = 0;

    bool microphoneOpen_ = false;
    std::vector<float> captured_;
    bool textEntry_ = false;
    engine::Cursor cursor_ = engine::Cursor::Arrow;
};

}  // namespace web
