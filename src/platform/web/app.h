// The course in a browser tab: the runner with the page's clock, sound and microphone, the
// renderer on the page's WebGL 1 canvas, and the page's input as its event source.
//
// The page steps it once per animation frame. Input is queued as it arrives and handed to the
// engine at once, inside the page's event handler, so that what must happen within a user
// gesture (full screen, the on-screen keyboard, a new tab) still does; a step finds the queue
// empty.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <vector>
#include <string>

#include "devices.h"
#include "engine/engine.h"
#include "platform/after_step.h"
#include "platform/event_source.h"
#include "platform/runner.h"
#include "render/renderer.h"
#include "services.h"

namespace platform::web {

enum class PointerPhase { Move = 0, Down = 1, Up = 2 };

struct PageEvent {
    enum class Kind { Pointer, Key, Text, Active } kind;
    PointerPhase phase = PointerPhase::Move;
    float fx = 0, fy = 0;  // stage fractions (0..1 of the canvas) from the top-left
    float reachX = 0, reachY = 0;  // a finger's reach around that point, in stage fractions (0: a mouse)
    std::string text;      // the key's value, or the text typed
    bool flag = false;     // shift held, or the page shown
};

class WebApp : public EventSource {
public:
    WebApp(const engine::Library& library, const engine::LogicRegistry& registry);

    // Compiles the renderer on the current WebGL context and shows the root clip's first
    // frame; with the page's sound running, its clock paces the ticks. A problem when the
    // renderer cannot be made.
    engine::Status start();
    // One animation frame: due ticks, the microphone, drawing. False once the logic left.
    bool step();
    // Hands one event to the engine now; for a key, true when the logic cancelled its default.
    bool deliver(PageEvent event);
    void resize(int pixelWidth, int pixelHeight);

    void dispatch(engine::Engine& engine) override;
    // Where the course's notices go (no sound, no microphone, a refused address).
    void setNotices(std::function<void(const std::string&)> notice);

    engine::Engine& engine() { return runner_.engine(); }
    Runner& runner() { return runner_; }
    int64_t framesDrawn() const { return framesDrawn_; }
    // The tick whose sound is being heard (0 without sound), beside runner().shownTick().
    int64_t heardTick() const { return soundAttached_ ? sound_.heardBlock() : 0; }

private:
    // Whether the timeline must wait: a sound of the last tick, or a picture of the newest
    // frame, still on its way. Asks the page for each such file, first in its queue.
    bool waitingForFiles();
    bool listReady(const engine::DisplayList& list);
    void need(const std::string& file);
    void handle(engine::Engine& engine, const PageEvent& e);
    void handlePointer(engine::Engine& engine, const PageEvent& e);
    void syncTextEntryAndCursor();
    void drawIfChanged();
    void prepareWaitingFrames();

    const engine::Library* library_;
    std::function<void(const std::string&)> notice_ = [](const std::string&) {};
    WebServices services_;
    Runner runner_;
    AfterStep afterStep_;
    PageClock clock_;
    PageSound sound_;
    PageMicrophone microphone_;
    render::Renderer renderer_;
    bool started_ = false;
    bool soundAttached_ = false;
    int outputWidth_ = 1, outputHeight_ = 1;

    std::deque<PageEvent> events_;
    bool keyCancelled_ = false;
    engine::Point fingerShift_{0, 0};  // from a touch's point to the control it reached, until it lifts
    bool active_ = true;
    int64_t framesDrawn_ = 0;

    // Files the page was asked for ahead of its queue, and whether it shows that we wait.
    std::set<std::string> asked_;
    bool waiting_ = false;
    std::vector<char> atlasReady_;  // an atlas once ready stays ready
    size_t atlasesPending_ = 0;
};

}  // namespace platform::web
