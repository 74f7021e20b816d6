// The About panel `aboutt`: rests on frame 1, opens through frames 2 to 16, stands open on
// frame 17 and closes through the frames after it, wrapping back to frame 1.
//
// Frame 17 wires the exit control `exitt3` at every opening (repeated wiring adds nothing).
// The exit click sends the panel to frame 17, the frame it already stands on, so frame 17's
// action does not run again and the panel simply plays on into its closing run.
#pragma once

#include <string_view>

#include "engine/panel.h"

namespace shell {

class AboutPanel : public engine::Panel<AboutPanel> {
public:
    static constexpr const char* kSymbol = "Symbol154_242";
    static constexpr int kOpenFrame = 17;
    static constexpr int kClosingFrame = kOpenFrame + 1;
    static constexpr std::string_view kExit = "exitt3";
    explicit AboutPanel(engine::Clip& clip);
    // The exit control on the open frame, where it is wired, and a closing run after it.
    static engine::ContentNeeds needs() {
        return {kSymbol, 0, {}, {{std::string(kExit), kOpenFrame, kOpenFrame, engine::Symbol::Kind::Clip, "", false, {}}}, kClosingFrame};
    }

private:
    void open();
};

// The content's class, by which the bundle binds this logic.
class Symbol154_242 final : public AboutPanel { public: using AboutPanel::AboutPanel; };

}  // namespace shell
