// The grammar exit holder: a child of the board that holds the exit button `exitg`. It is
// created afresh at each opening of the section and plays from its frame 1, so its frame 43
// runs once per opening: it makes `exitg` a hover toggle with a hand cursor (pointer-enter and
// pointer-out play it), wires the grammar exit on its click, and holds `grammarbackground` on
// frame 2 while the section is open. Frame 52 ends its appearance run.
//
// The grammar exit silences the grammar tracks, plays `grammarbackground` from frame 2 and
// closes the board on frame 1. That discards the board's children, this holder among them;
// the board's move is therefore the last step. The exit moves no tab, stage or deck itself.
#pragma once

#include "engine/panel.h"

namespace grammar {

class ExitHolder : public engine::Panel<ExitHolder> {
public:
    static constexpr const char* kSymbol = "sprite71_179";
    static constexpr int kWireFrame = 43;
    static constexpr int kLastFrame = 52;
    static constexpr const char* kExit = "exitg";
    // The exit button, from the frame that wires it to the end of the run.
    static engine::ContentNeeds needs() {
        return {kSymbol, kLastFrame, {}, {{kExit, kWireFrame, kLastFrame, engine::Symbol::Kind::Clip, "", false, {}}}};
    }
    explicit ExitHolder(engine::Clip& clip);

private:
    void setUp();
    void exitSection();
};

// The content's class, by which the bundle binds this logic.
class sprite71_179 final : public ExitHolder { public: using ExitHolder::ExitHolder; };

}  // namespace grammar
