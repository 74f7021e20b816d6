// `quizehome`: the quiz panel. Frame 1 has no action, so a new panel passes it and rests on
// frame 2; the quiz button sends it to frame 2 and plays it, which (standing on 2 already)
// plays the opening frames 3 to 14 into the open frame 15. Frame 15 wires the exit control
// `exitt3` at every opening (repeated wiring adds nothing) and stops. The exit click sends the
// panel to frame 17 and plays the closing frames to the last one, from where it wraps to
// frame 1 and plays on into its rest frame 2. Frame 16 is never entered.
//
// A quiz button press while the panel is opening, open or closing sends it to frame 2 from
// another frame: frame 2's stop runs, and the panel is at rest at once.
#pragma once

#include <string_view>

#include "engine/panel.h"
#include "quiz/quiz_pages.h"

namespace quiz {

class QuizPanel : public engine::Panel<QuizPanel> {
public:
    static constexpr const char* kSymbol = "Symbol148copy_245";
    static constexpr int kRestFrame = 2;
    static constexpr int kOpenFrame = 15;
    static constexpr int kClosingFrame = 17;
    static constexpr std::string_view kExit = "exitt3";

    explicit QuizPanel(engine::Clip& clip);
    // The quiz pages `levelqiz`, reached by their path from the root.
    static constexpr std::string_view kPages = "levelqiz";
    // The exit control, where it is wired, and the quiz pages on the open frame; the closing
    // run the exit plays.
    static engine::ContentNeeds needs() {
        using Kind = engine::Symbol::Kind;
        return {kSymbol,
                0,
                {},
                {{std::string(kExit), kOpenFrame, kOpenFrame, Kind::Clip, "", false, {}},
                 {std::string(kPages), kOpenFrame, kOpenFrame, Kind::Clip, QuizPages::kSymbol, false, {}}},
                kClosingFrame};
    }

private:
    void open();
};

// The content's class, by which the bundle binds this logic.
class Symbol148copy_245 final : public QuizPanel { public: using QuizPanel::QuizPanel; };

}  // namespace quiz
