// The grammar topic board `grammer`: closed on frame 1, opening over frames 2 to 364, open on
// frame 365. Its children (the six tabs, the stage holder `stageg` and the exit holder) exist
// only from frame 2 on, so each opening of the section creates them afresh.
//
// Frame 2 wires a click on each tab clip. A click anywhere inside tab N (its artwork, its
// hover holder's button or its close control) reaches that handler after the inner ones, and
// plays tabs N to 6 in that order: a closed tab runs its opening, an open one bounces on its
// frame 151 back to "g2" and stays open, a tab in a run is already playing and is unchanged.
#pragma once

#include "engine/logic.h"

namespace grammar {

class TopicBoard : public engine::Logic<TopicBoard> {
public:
    static constexpr const char* kSymbol = "Symbol131_97";
    static constexpr int kOpenFrame = 365;
    static constexpr const char* kStageHolder = "stageg";
    // The tabs of the tab table and the stage holder, standing on every frame from 2 on.
    static engine::ContentNeeds needs();
    explicit TopicBoard(engine::Clip& clip);

private:
    void rest();
    void wireTabs();
    void playTabsFrom(int number);
};

// The content's class, by which the bundle binds this logic.
class Symbol131_97 final : public TopicBoard { public: using TopicBoard::TopicBoard; };

}  // namespace grammar
