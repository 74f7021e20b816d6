// The engine: owns the clip tree, runs the frame clock, delivers pointer, key and life-cycle
// events, and produces one block of mixed sound per tick.
//
// Everything happens on one thread, one event at a time: a tick, a pointer or key event, a
// life-cycle notice, a microphone delivery. Each runs to its end before the next begins.
// Clips discarded during an event are freed only when that event has finished.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clip.h"
#include "display_list.h"
#include "keyboard.h"
#include "logic.h"
#include "result.h"
#include "services.h"
#include "sound.h"
#include "symbol.h"

namespace engine {

enum class Key { Back, Escape, Enter, Backspace, Delete, Left, Right, Home, End, Up, Down, Tab, Character, Other };

struct KeyEvent {
    Key key = Key::Other;
    char32_t character = 0;  // for Key::Character
    bool shift = false;
    bool defaultPrevented = false;
    void preventDefault() { defaultPrevented = true; }
};

enum class Cursor { Arrow, Hand, Text };

class Engine {
public:
    Engine(const Library& library, const LogicRegistry& registry, DeviceServices& services);
    ~Engine();

    // Creates the root clip with the children of its first frame. Call once.
    void start();
    // One tick of the frame clock: every playing clip moves one frame, then this tick's sound
    // is mixed (tickAudio()).
    void tick();
    int64_t ticks() const { return ticks_; }

    const Library& library() const { return *library_; }
    DeviceServices& services() const { return *services_; }
    Clip* root() const { return root_.get(); }
    // A path from the root: "/" or "" is the root; names separated by '/' or '>'.
    Clip* find(std::string_view path) const;
    // The names of such a path, each trimmed of spaces, empty ones left out: "a > b/c" and
    // "/a/b/c" give the same names. forEachPathName hands them over without copying; it stops
    // when `fn` returns false.
    static std::vector<std::string> pathNames(std::string_view path);
    template <class Fn>
    static void forEachPathName(std::string_view path, Fn&& fn) {
        size_t i = 0;
        while (i < path.size()) {
            size_t j = path.find_first_of("/>", i);
            if (j == std::string_view::npos) j = path.size();
            std::string_view part = path.substr(i, j - i);
            while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
            while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
            if (!part.empty() && !fn(part)) return;
            i = j + 1;
        }
    }

    // Pointer, in design coordinates; a position that is not finite is dropped.
    void pointerMove(Point p);
    void pointerDown();
    void pointerUp();
    Point pointer() const { return pointer_; }
    Cursor cursor() const;
    // The topmost clip drawn under `p` that takes pointer input, or null.
    Clip* hitTest(Point p) const;
    // Whether the pointer at the centre of what `clip` draws would reach it (or a control it
    // holds): the clip is seen there, and nothing covers it.
    bool reachable(const Clip& clip) const;
    // Delivers a click to `clip` and on out to the root, as a press and release over it would.
    void click(Clip& clip);
    // Bounds of everything a clip draws, in design coordinates.
    Rect bounds(const Clip& clip) const;

    // Keys. The logic's key handlers hear each key first; then a focused field edits with it,
    // or the keyboard (focus ring and shortcuts) uses it. Returns true when a handler cancelled
    // the key's default action or the engine used the key.
    bool keyDown(KeyEvent event);
    Keyboard& keyboard() { return *keyboard_; }
    void textInput(std::string_view utf8);
    void focus(Clip* textFieldClip);
    Clip* focused() const;
    HandlerList<KeyEvent&>& keyHandlers() { return keyHandlers_; }

    // Life cycle.
    void activate() { dispatch([&] { markHandlerRan(); activateHandlers_.call(); }); }
    void deactivate() { dispatch([&] { markHandlerRan(); deactivateHandlers_.call(); }); }
    HandlerList<>& activateHandlers() { return activateHandlers_; }
    HandlerList<>& deactivateHandlers() { return deactivateHandlers_; }

    // Sound.
    Mixer& mixer() { return mixer_; }
    Microphone& microphone() { return microphone_; }
    const Microphone& microphone() const { return microphone_; }
    void setSoundTransform(const SoundTransform& t) { mixer_.setVolume(t); }
    std::shared_ptr<GeneratedSound> createGeneratedSound();
    void deliverMicrophone(const float* samples, int count);
    // The stereo frames mixed by the last tick, and how many frames each tick produces.
    const std::vector<float>& tickAudio() const { return tickAudio_; }
    // Whether ticks mix their sound into tickAudio() (on unless switched off). Off, nothing is
    // decoded or added and tickAudio() holds silence, but all else happens as before: streams
    // sound and end with their clips' frames and known lengths, soundingStreams() names them,
    // generated sound asks for its blocks and completes. Switched on again at any tick, the
    // mix is exactly what it would have been had it never stopped.
    void setMixing(bool on) { mixing_ = on; }
    bool mixing() const { return mixing_; }
    int framesInTick(int64_t tick) const;
    // Streams that sounded in the last tick: (clip path, frame).
    const std::vector<std::pair<std::string, int>>& soundingStreams() const;
    // The sources of the last tick's streams whose data is still on its way (not ready).
    std::vector<const SoundSource*> unreadyStreams() const;
    // Whether tickAudio() lacks the part of such a stream (silent there until it comes), and
    // that part read into it once every such stream's data has come (false until then): the
    // tick's sound is then whole, as if its data had been there all along.
    bool tickAudioLate() const { return mixing_ && mixer_.late(); }
    bool fillLateTickAudio() { return !tickAudioLate() || mixer_.fillLate(tickAudio_.data()); }

    // Read along (read_along.h): whether texts that follow a narration light its words; on
    // unless switched off.
    void setReadAlong(bool on);
    bool readAlong() const { return readAlong_; }
    // Of `sounds`, the first that sounded in the last tick and where: milliseconds into it at
    // the frame its clip stands on. Null sound when none of them sounds.
    struct Heard {
        const SoundAsset* sound = nullptr;
        int32_t ms = 0;
    };
    Heard heard(const std::vector<const SoundAsset*>& sounds) const;
    int32_t frameMilliseconds() const { return 1000 / std::max(1, library_->frameRate); }

    // Drawing: what is on screen now, and a counter that moves whenever it may have changed.
    DisplayList displayList() const;
    uint64_t visualRevision() const { return visualRevision_; }
    void markVisualChange() { ++visualRevision_; }
    // Moves whenever what takes pointer input may have changed without a change on screen
    // (handlers, hand cursors, pointer input switched on or off).
    void markPointerInputChange() { ++pointerInputRevision_; }

    // A go-to to a missing label does nothing; it is reported, once per clip and label, to
    // whoever the program asked to hear about it.
    void reportMissingLabel(const Clip& clip, const std::string& label);
    void setProblemReport(std::function<void(const Problem&)> report) { problemReport_ = std::move(report); }

    // Runs `fn` as one top-level event: frees discarded clips and hands out sound
    // notices afterwards. Nested calls simply run `fn`.
    template <class Fn>
    void dispatch(Fn&& fn) {
        ++depth_;
        fn();
        if (--depth_ == 0) afterEvent();
    }

private:
    friend class Clip;
    std::unique_ptr<Clip> createClip(const Symbol& symbol, Clip* parent, const Placement* placement);
    void startClip(Clip& clip) { clip.enterFrame(1); }
    void discard(std::unique_ptr<Clip> clip);
    void afterEvent();
    void markHandlerRan();
    void advanceClips();
    void mixTick();
    void listMovers(Clip& clip);
    void listSounders(Clip& clip);
    void collectStreams(Clip& clip);
    void nameSoundingStreams() const;
    void followReading();
    // Whether a clip that sounded in the last tick lies in the subtree of `top`.
    bool soundsWithin(const Clip& top) const;
    void updatePointerTargets();
    void dragSliderToPointer();
    std::vector<Clip*> controlChain(Clip* hit) const;
    void fire(PointerKind kind, Clip* target, const std::vector<Clip*>& bubble);

    const Library* library_;
    const LogicRegistry* registry_;
    DeviceServices* services_;
    std::unique_ptr<Clip> root_;
    std::vector<std::unique_ptr<Clip>> graveyard_;
    int depth_ = 0;
    int64_t ticks_ = 0;
    uint64_t visualRevision_ = 1;
    uint64_t pointerInputRevision_ = 1;
    // The revisions the controls under the pointer were last found at.
    uint64_t hoverTestedVisual_ = 0, hoverTestedInput_ = 0;

    // The tick's work lists, kept between ticks so that a tick allocates nothing.
    std::vector<Clip*> movers_, sounders_;  // in tree order
    bool moversStale_ = true, soundersStale_ = true;
    std::vector<Mixer::StreamVoice> voices_;

    // Pointer state. Clips are remembered by path-independent identity: a dead clip is
    // recognised through its alive flag before the graveyard frees it, and the lists are
    // cleaned in afterEvent().
    Point pointer_{-1e9f, -1e9f};
    bool pointerPressed_ = false;
    std::vector<Clip*> hoverChain_;   // controls under the pointer, innermost first
    Clip* hoverTarget_ = nullptr;     // innermost control under the pointer
    Clip* pressTarget_ = nullptr;     // control the press began on
    Clip* draggedSlider_ = nullptr;
    Clip* focus_ = nullptr;
    // The last click: its control's handle (empty once it is discarded), where and when.
    struct LastClick {
        std::shared_ptr<Clip*> target;
        Point at;
        int64_t tick = 0;
    } lastClick_;
    // How far apart, in design units, the two presses of a double click may lie.
    static constexpr float kDoubleClickSpan = 8;
    bool secondPressOfDoubleClick() const;
    void forget(Clip* clip);
    void dropHandlersOf(const void* owner);

    HandlerList<KeyEvent&> keyHandlers_;
    std::unique_ptr<Keyboard> keyboard_;
    bool editField(const KeyEvent& event);
    HandlerList<> activateHandlers_, deactivateHandlers_;

    Mixer mixer_;
    Microphone microphone_;
    std::vector<float> tickAudio_;
    bool tickAudioSilent_ = false;
    bool mixing_ = true;
    // The clips that sounded in the last tick; their paths are written out only when asked
    // for, or before any of them may leave the tree.
    std::vector<std::pair<Clip*, int>> soundingClips_;
    mutable std::vector<std::pair<std::string, int>> streamPaths_;
    mutable bool streamPathsNamed_ = true;
    std::set<std::string> reportedLabels_;
    bool readAlong_ = true;
    // Where the timed sounds of the last tick stood: a change moves the visual revision.
    std::vector<std::pair<const SoundAsset*, ReadPoint>> reading_, readingNow_;
    std::function<void(const Problem&)> problemReport_;
};

}  // namespace engine
