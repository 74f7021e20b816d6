// A miniature main screen that is laid out the way the course logic expects the real course:
// the root symbol with frames 1 to 203 and every named child, `txtcon` with its 327 frames and
// lesson labels, the three narration tracks with their cue labels and "cue" frame sets (the
// fixed first five and last three cue frames, the rest evenly spaced), `timerr` with
// `delaytime`, the portrait, title and picture clips, the panels, the lesson menu and the
// volume control. Controls are small squares at distinct places, so a click at a control's
// centre hits that control alone.
//
// Portraits are given the way the content gives them: a frame set "portrait:LABEL" of
// `txtcon`'s symbol for each label that `persons` carries.
//
// Like the course's content, `timerr`, `persons` and `lessonmovie` rest on their first frame
// (a small fixture-only logic stops them there), and `txtcon` lies below the narration tracks,
// so line 1's action at creation finds no track to start: launch is silent.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/driver.h"

namespace fixture {

struct Options {
    bool soundBackground = false;  // place `soundbackground` with `soundown` and `soundup`
};

// Fixed layout facts of the fixture.
struct TrackLayout {
    std::string name;
    int firstLine;
    int lastLine;
    std::vector<int> cueFrames;
    int frames;
};
const std::vector<TrackLayout>& trackLayouts();
const TrackLayout& layoutOf(int line);
// Where a line's cue label stands on its track (5 frames after the cue frame before it).
int cueLabelFrame(int line);
// The frame at which a line's narration ends.
int cueFrameOfLine(int line);
// Where the delay runs start and end on `delaytime`.
struct DelayRun {
    std::string setting;
    int labelFrame;
    int endFrame;
};
inline void PrintTo(const DelayRun& d, std::ostream* os) { *os << d.setting; }
const std::vector<DelayRun>& delayRuns();
// The portrait label the fixture's script gives a line.
std::string portraitOf(int line);
inline constexpr int kTimerrUnlabelledFrame = 5;
inline constexpr float kToneLevel = 0.5f;  // the streamed sound under line 1

engine::Library buildLibrary(const Options& options = {});
// The course's logic classes, plus the resting class for the fixture's own symbols.
void registerCourseLogic(engine::LogicRegistry& registry);

// A grey rectangle on every frame of its clip: something to draw and to hit.
inline engine::Placement shapePlacement(engine::Rect box) {
    engine::Placement p;
    p.kind = engine::Placement::Kind::Shape;
    p.shape.box = box;
    p.shape.fill = {200, 200, 200, 255};
    p.to = 1 << 30;
    p.keys = {{1, {}}};
    return p;
}

// A child placed on frames from..to at `at`.
inline engine::Placement childPlacement(std::string name, std::string symbol, int depth, int from, int to,
                                        engine::Point at = {}) {
    engine::Placement p;
    p.kind = engine::Placement::Kind::Child;
    p.name = std::move(name);
    p.symbol = std::move(symbol);
    p.depth = depth;
    p.from = from;
    p.to = to;
    engine::Pose pose;
    pose.x = at.x;
    pose.y = at.y;
    p.keys = {{from, pose}};
    return p;
}


// The fixture course running in an engine.
class Course {
public:
    explicit Course(const Options& options = {});

    // Creates the root clip and plays the opening up to root frame `frame` (203: finished).
    void startTo(int frame = 203);
    void start() { startTo(203); }

    engine::Engine& engine() { return host_.engine(); }
    platform::headless::Host& host() { return host_; }
    platform::Services& services() { return host_.services(); }
    engine::Clip& clip(const std::string& path);

    void tick(int n = 1);
    // Ticks until `done` holds, at most `limit` ticks; returns the ticks taken, or -1.
    int ticksUntil(const std::function<bool()>& done, int limit = 30000);
    void click(const std::string& path);
    void pointerTo(const std::string& path);
    void pointerAway();

    // Shortcuts for what the tests look at and do.
    int line() { return clip("txtcon").currentFrame(); }
    void chooseLesson(int k) { click("lessonmenu/lesson" + std::to_string(k)); }
    // Puts `timerr` on the frame that carries `setting` (the learner would use the arrows).
    void setDelay(const std::string& setting);
    // The line's track plays from the line's cue label and has not moved on yet.
    bool speaksFromCueLabel(int line);
    // Plays until the narration of `line` reaches its cue frame.
    void runToCueOf(int line);

private:
    engine::Library library_;
    engine::LogicRegistry registry_;
    platform::headless::Host host_;
    platform::headless::Driver driver_{host_};
};

}  // namespace fixture
