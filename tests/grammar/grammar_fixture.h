// A miniature grammar section laid out the way the grammar logic expects the course: the root
// holds `grammar` with `grammarbackground`, the board `grammer` (365 frames) and `Gsoundg`
// with the eight narration tracks (their real frame counts, segment labels one frame after
// each slide cue, and the frame sets "cue" and "end"). From its frame 2 the board holds the
// six tabs (intro 1-140, "g1" 141, "g2" 150, "g3" 152, close control on 146-151, hover
// holder with its hover clip and push button), the stage holder `stageg` with the six stages
// (20 frames, "g1" 2, "g2" 12, deck on 2-20) and their decks, and the exit holder (52 frames,
// `exitg` from frame 30).
//
// Controls are laid apart so that a click at the centre of a clip's drawing hits that clip:
// the tabs side by side along the top, each stage's deck controls in a column of their own.
// `exitg` and each close control hold a small push button of their own in one corner, so that
// the pointer can cross between the control and an interactive child.
//
// Every clip with grammar logic writes "<instance name>:<frame>" to the log at each frame it
// enters, before its own action runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/headless/driver.h"
#include "engine/engine.h"

namespace grammar_test {

// The narration facts of each track, as the course compiler lays them out (its contract).
struct TrackFacts {
    std::string instance;
    std::string symbol;
    std::vector<int> cues;            // slide cue frames
    int end;                          // final stop frame (the last frame)
    std::vector<std::string> labels;  // segment labels of segments 2, 3, ...
};
const std::vector<TrackFacts>& trackFacts();
const TrackFacts& trackFacts(const std::string& instance);
int labelFrame(const std::string& track, const std::string& label);

// Frames a closed tab or stage needs to come to rest open (and an open one closed), with room.
inline constexpr int kSettleTicks = 12;
inline constexpr int kIntroTicks = 140;

std::string tabPath(int tab);
std::string stagePath(int topic);
std::string deckPath(int topic);
std::string trackPath(const std::string& track);
inline constexpr const char* kBoard = "grammar/grammer";
inline constexpr const char* kExit = "grammar/grammer/exitholder/exitg";

engine::Library buildLibrary();

class Section {
public:
    Section();

    engine::Engine& engine() { return host_->engine(); }
    engine::Clip& clip(const std::string& path);
    bool exists(const std::string& path) { return driver_->find(path) != nullptr; }
    int frame(const std::string& path) { return clip(path).currentFrame(); }
    bool playing(const std::string& path) { return clip(path).playing(); }
    std::string label(const std::string& path) { return clip(path).currentLabel(); }

    void tick(int n = 1);
    // The main screen's grammar button: the board goes to frame 2 and plays.
    void openSection();
    // Opens the section and plays the tabs' intros: every tab rests closed on "g1".
    void openToClosedTabs();
    void settle() { tick(kSettleTicks); }

    void pointerTo(const std::string& path);
    void pointerAway();
    void click(const std::string& path);
    void clickTab(int tab) { click(tabPath(tab)); }
    void clickClose(int tab);
    // Opens the topic's tab by a board tab click on it and lets the runs come to rest.
    void openTopic(int topic);

    // Entries of the log that start with one of `names` followed by ':'.
    std::vector<std::string> logOf(const std::vector<std::string>& names) const;
    std::vector<std::string> log;

private:
    engine::Library library_;
    engine::LogicRegistry inner_, registry_;
    std::unique_ptr<platform::headless::Host> host_;
    std::unique_ptr<platform::headless::Driver> driver_;
};

}  // namespace grammar_test
