// The root clip: start-up, the application's life cycle and the main screen's controls.
//
// Frame 1 sets up the display and the device, registers the life-cycle and key handlers, hides
// the delay controls and the colour swatches and wires the first controls; the root clip then
// plays its opening frames, and the controls that appear during them are wired on the frame of
// their row in the wiring tables (kClicks, kSections). The last frame stops the root clip for
// the rest of the run and wires the last control, so each wiring runs once and a click on a
// control before its wiring frame does nothing.
//
// What the root must hold follows from these tables: each control from its wiring frame (or
// from frame 1, where set-up hides it) and each clip of kParts from its row's frame, every one
// as one object up to the last frame, so no wiring is lost to a re-created child.
//
// The section buttons open their section and then halt the narration, so the conversation
// falls silent and waits on its line; the About panel opens without a halt.
#pragma once

#include <array>
#include <string_view>

#include "engine/geometry.h"
#include "engine/logic.h"

namespace engine {
struct KeyEvent;
}

namespace shell {

class MainTimeline : public engine::Logic<MainTimeline> {
public:
    static constexpr const char* kSymbol = "MainTimeline";
    static constexpr int kSetUpFrame = 1;
    // The end of the opening: the root clip stops here for the rest of the run.
    static constexpr int kLastFrame = 203;
    explicit MainTimeline(engine::Clip& clip);
    // The children the wiring tables, the set-up and kParts name, each standing from the first
    // frame the logic reaches it to the last frame; the last frame itself.
    static engine::ContentNeeds needs();

    // A control, the frame that wires it, what the content makes it and the handler its click
    // runs.
    using Handler = void (MainTimeline::*)();
    struct Wiring {
        std::string_view control;
        int frame;
        engine::Symbol::Kind kind;
        Handler onClick;
    };

    // A section: its button (a clip) and the frame that wires it, the clip it opens (a path
    // from the root), and how (frame 0: play on from where it stands).
    struct Section {
        std::string_view button;
        int wireFrame;
        std::string_view clip;
        int openFrame;
        bool asksMicrophone;
    };
    static constexpr std::array<Section, 4> kSections{{
        {"a1", kSetUpFrame, "grammar/grammer", 2, false},
        {"quizee", 4, "quizehome", 2, false},
        {"vocabulary", 37, "voc", 0, false},
        {"record", 43, "Recordd", 2, true},
    }};

    // A child of the root that the course's logic reaches by its name, the first frame it
    // must stand on, and the symbol whose logic or parts it relies on ("": any).
    struct Part {
        std::string_view instance;
        int from;
        std::string_view symbol;
    };
    static const std::array<Part, 14> kParts;

    struct Swatch {
        std::string_view name;
        engine::ColorTransform tint;
    };
    // `bluecolor` sets the red multiplier alone, to 16711680 (0xFF0000): any red above 0 is
    // driven to full red while green and blue stay as they are.
    static constexpr std::array<Swatch, 3> kSwatches{{
        {"orangecolor", {{0.996f, 0.478f, 0.082f, 1}, {0, 0, 0, 0}}},
        {"bluecolor", {{16711680.0f, 1, 1, 1}, {0, 0, 0, 0}}},
        {"witecolor", {{10, 10, 10, 1}, {0, 0, 0, 0}}},
    }};

    // The click of every control but the sections' buttons and the swatches (which set-up
    // wires), by wiring frame.
    static const std::array<Wiring, 17> kClicks;

    // Shown only by the clock control: set-up hides them.
    static constexpr std::array<std::string_view, 3> kDelayControls{"movieClip_5", "movieClip_6", "timerr"};

private:
    // Frame actions.
    void setUp();
    void wireThisFrame();
    void finishOpening();

    void wireControlsOf(int frame);
    void wire(std::string_view control, Handler onClick);
    void wireSection(const Section& section);
    void openSection(const Section& section);
    void askMicrophone();

    // Life cycle and keys.
    void onDeactivate();
    void onActivate();
    void onKey(engine::KeyEvent& event);

    // Main screen controls.
    void openSocialPage();
    void openWebsite();
    void openAbout();
    void toggleText();
    void toggleReadAlong();
    void lessonMovieBack();
    void lessonMovieForward();
    void leave();
    void toggleSwatches();
    void wireSwatch(const Swatch& swatch);

    // Transport controls, the clock and the delay arrows (see conversation/transport.h).
    void play();
    void stop();
    void pause();
    void next();
    void previous();
    void clock();
    void delayForward();
    void delayBack();
};

}  // namespace shell
