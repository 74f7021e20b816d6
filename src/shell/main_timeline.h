// The root clip: start-up, the application's life cycle and the main screen's controls.
//
// Frame 1 sets up the display and the device, registers the life-cycle and key handlers, hides
// the delay controls and the colour swatches and wires the first controls; the root clip then
// plays its opening frames, and the controls that appear during them are wired on frames 4,
// 12, 37, 43 and 83. Frame 203 stops the root clip for the rest of the run and wires the last
// control, so each wiring runs once and a click on a control before its wiring frame does
// nothing.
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
    explicit MainTimeline(engine::Clip& clip);

    // A control and the handler its click runs.
    using Handler = void (MainTimeline::*)();
    struct Wiring {
        std::string_view control;
        Handler onClick;
    };

    // A section: its button, the clip it opens, and how (frame 0: play on from where it stands).
    struct Section {
        std::string_view button;
        std::string_view clip;
        int openFrame;
        bool asksMicrophone;
    };
    static constexpr std::array<Section, 4> kSections{{
        {"a1", "grammar/grammer", 2, false},
        {"quizee", "quizehome", 2, false},
        {"vocabulary", "voc", 0, false},
        {"record", "Recordd", 2, true},
    }};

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

private:
    // The click handlers that root frame 1 registers, in this order; the swatches of
    // kSwatches follow them, in their order.
    static const std::array<Wiring, 11> kFrameOneClicks;

    // Frame actions.
    void setUp();
    void wireQuiz();
    void wireTextToggle();
    void wireVocabulary();
    void wireRecord();
    void wireDelayArrows();
    void finishOpening();

    void wire(std::string_view control, Handler onClick);
    void wireSection(const Section& section);
    void wireGrammarButton();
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
