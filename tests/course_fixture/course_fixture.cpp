/*
 * Builds a small course library in memory and runs it in a headless host, so the course logic can
 * be tested without the compiled course. Lesson ranges come from `course_facts`; the layout
 * functions turn them into cue frames, label frames and portraits. `buildLibrary` uses those same
 * functions for its symbols, and the tests ask them what to expect, so both sides agree. `Course`
 * then links library, logic and host, and its helpers look clips up by path and throw when one is
 * missing.
 */
#include "course_fixture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "course/register.h"
#include "course_facts.h"
#include "engine/sound.h"
#include "shell/rests_on_first_frame.h"

namespace fixture {

using engine::Placement;
using engine::Symbol;

namespace {

// ---- the script ---------------------------------------------------------------------------

const char* const kRoles[4] = {"tom", "ann", "guide", "clerk"};

// `count` includes the eight given cues, so only `count - 8` are filled in between the two groups.
// For `mysound`, 146 cues leave 138 to fill over 139 gaps from 512 to 19549, about 136.96 frames
// each, so the first filled cue is 649. Rounding from the start each time keeps the error from
// adding up.
std::vector<int> spacedCues(std::vector<int> firstFive, std::vector<int> lastThree, int count) {
    std::vector<int> cues = firstFive;
    const int from = firstFive.back(), to = lastThree.front();
    const int filled = count - 8, gaps = filled + 1;
    for (int i = 1; i <= filled; ++i) cues.push_back(from + int(std::lround(double(i) * (to - from) / gaps)));
    cues.insert(cues.end(), lastThree.begin(), lastThree.end());
    return cues;
}

// The cue label of a line, written out from the course's rules.
std::string cueLabelText(int line) {
    // The special cases must come before the general rules, or these lines would get a plain "s"
    // label.
    if (line == 1) return "mm1";
    if (line == 112) return "ss112";
    if (line == 191) return "sx191";
    if (line >= 233) return "s" + std::to_string(line + 1);
    return "s" + std::to_string(line);
}

// ---- building symbols -----------------------------------------------------------------------

Placement square(float size = 40) { return shapePlacement({0, 0, size, size}); }

Placement childAt(std::string name, std::string symbol, int depth, float x, float y, int from, int to) {
    return childPlacement(std::move(name), std::move(symbol), depth, from, to, {x, y});
}

Symbol clipSymbol(std::string name, int frames) {
    Symbol s;
    s.name = std::move(name);
    s.frameCount = frames;
    return s;
}

// Depth follows the order of the calls, so a later child lies above an earlier one. The child
// spans the parent's current `frameCount`, which therefore has to be final before children are
// added.
void addChild(Symbol& parent, std::string name, std::string symbol, float x = 0, float y = 0) {
    int depth = int(parent.placements.size()) + 1;
    parent.placements.push_back(childAt(std::move(name), std::move(symbol), depth, x, y, 1, parent.frameCount));
}

Symbol txtconSymbol() {
    Symbol s = clipSymbol("txtcon_3", 327);
    for (int k = 2; k <= 10; ++k) s.labels["l" + std::to_string(k)] = course_facts::lesson(k).firstLine;
    for (int line = 1; line <= 296; ++line) s.frameSets["portrait:" + portraitOf(line)].push_back(line);
    Placement text = square();
    text.shape.box = {0, 0, 300, 100};
    text.shape.fill = {255, 255, 255, 255};
    text.hit = false;
    s.placements.push_back(text);
    return s;
}

// Labels take frames in the order the script first uses them: the first goes to frame 2, the next
// to frame 3. "nophoto" is a label like the others and has its own frame.
Symbol personsSymbol() {
    Symbol s = clipSymbol("persons_fixture", 1);
    std::vector<std::string> labels;
    for (int line = 1; line <= 296; ++line) {
        std::string p = portraitOf(line);
        if (std::find(labels.begin(), labels.end(), p) == labels.end()) labels.push_back(p);
    }
    s.frameCount = int(labels.size()) + 1;  // frame 1: the neutral picture
    for (size_t i = 0; i < labels.size(); ++i) s.labels[labels[i]] = int(i) + 2;
    return s;
}

// Expects the layout's own line range, since `cueLabelFrame` finds the track again from the line
// number.
Symbol trackSymbol(const TrackLayout& t, const std::string& symbolName) {
    Symbol s = clipSymbol(symbolName, t.frames);
    s.frameSets["cue"] = t.cueFrames;
    for (int line = t.firstLine; line <= t.lastLine; ++line) s.labels[cueLabelText(line)] = cueLabelFrame(line);
    return s;
}

// Only the start of a run is labelled; its end frame is not stored in the symbol. The 400 frames
// leave room after the last run, which ends at 385.
Symbol delaytimeSymbol() {
    Symbol s = clipSymbol("delaytime_8", 400);
    for (const DelayRun& run : delayRuns()) s.labels[run.setting] = run.labelFrame;
    return s;
}

// Frames 1 to 4 carry "t1" to "t4", and the fifth and last has no label, which gives the tests a
// state without a setting.
Symbol timerrSymbol() {
    Symbol s = clipSymbol("timerr_fixture", kTimerrUnlabelledFrame);
    for (int f = 1; f <= 4; ++f) s.labels["t" + std::to_string(f)] = f;
    addChild(s, "delaytime", "delaytime_8");
    return s;
}

Symbol labelled(std::string name, int frames, const std::vector<std::pair<std::string, int>>& labels) {
    Symbol s = clipSymbol(std::move(name), frames);
    for (const auto& [label, frame] : labels) s.labels[label] = frame;
    return s;
}

Symbol pushButton() {
    Symbol s = clipSymbol("PushButton", 1);
    s.kind = Symbol::Kind::Button;
    s.button.up = {square()};
    return s;
}

Symbol clipButton() {
    Symbol s = clipSymbol("ClipButton", 2);
    s.placements.push_back(square());
    return s;
}

Symbol volumeSlider() {
    Symbol s = clipSymbol("VolumeSlider", 1);
    s.kind = Symbol::Kind::Slider;
    s.slider.length = 100;
    s.slider.min = 0;
    s.slider.max = 1;
    s.slider.value = 0.5f;  // the slider shows half, the sound starts at full loudness
    return s;
}

// The name is copied first because `s` is moved away in the next statement. A second symbol of the
// same name replaces the first.
void put(engine::Library& lib, Symbol s) {
    std::string name = s.name;
    lib.symbols[name] = std::move(s);
}

}  // namespace

// ---- layout facts -----------------------------------------------------------------------------

const std::vector<TrackLayout>& trackLayouts() {
    static const std::vector<TrackLayout> layouts = [] {
        std::vector<TrackLayout> t;
        t.push_back({"mysound", 1, 145, spacedCues({93, 173, 299, 440, 512}, {19549, 19745, 19915}, 146), 19935});
        t.push_back({"mysound2", 146, 232, spacedCues({137, 313, 706, 932, 1250}, {16970, 17120, 17255}, 88), 17275});
        t.push_back({"mysound3", 233, 296, spacedCues({152, 418, 597, 789, 942}, {10271, 10457, 10731}, 65), 10751});
        return t;
    }();
    return layouts;
}

const TrackLayout& layoutOf(int line) {
    for (const TrackLayout& t : trackLayouts())
        if (line <= t.lastLine) return t;
    return trackLayouts().back();
}

// Line j of a track (j from 0) speaks stretch j; the track's last stretch is the spare one.
int cueLabelFrame(int line) {
    const TrackLayout& t = layoutOf(line);
    const int j = line - t.firstLine;
    return (j == 0 ? 1 : t.cueFrames[size_t(j - 1)]) + 5;
}

int cueFrameOfLine(int line) {
    const TrackLayout& t = layoutOf(line);
    return t.cueFrames[size_t(line - t.firstLine)];
}

const std::vector<DelayRun>& delayRuns() {
    static const std::vector<DelayRun> runs{{"t1", 10, 25}, {"t2", 60, 97}, {"t3", 150, 215}, {"t4", 300, 385}};
    return runs;
}

std::string portraitOf(int line) {
    for (const course_facts::Lesson& l : course_facts::lessons()) {
        if (line < l.firstLine || line > l.lastLine) continue;
        // The lesson's speakers take its lines in turn; its lines without a portrait come last.
        const int i = line - l.firstLine, spoken = (l.lastLine - l.firstLine + 1) - l.nophotoLines;
        // With six lines, one of them without a portrait, and two speakers, offsets 0 to 4 go tom,
        // ann, tom, ann, tom and offset 5 is "nophoto". A lesson with spoken lines needs one to
        // four speakers, because `kRoles` has four entries.
        if (i >= spoken) return "nophoto";
        return "l" + std::to_string(l.number) + kRoles[i % l.speakers];
    }
    return "nophoto";
}

// Symbols name their children by string, so a parent may be added before its child, as
// `grammar_fixture` is. The names are resolved by `link` at the end, which needs the whole set in
// place.
engine::Library buildLibrary(const Options& options) {
    engine::Library lib;
    lib.rootSymbol = course::kRootSymbol;

    // A steady tone under line 1's narration, for the volume.
    engine::SoundAsset tone;
    tone.id = "tone";
    tone.file = "tone.wav";
    // Two seconds of one channel at a constant level, so a volume change shows directly in the
    // sample values.
    tone.source = std::make_shared<engine::PcmSource>(std::vector<float>(2 * engine::kSampleRate, kToneLevel), 1);
    lib.sounds["tone"] = tone;

    put(lib, txtconSymbol());
    put(lib, personsSymbol());
    put(lib, clipSymbol("lessontitel_271", 15));
    put(lib, labelled("conver1_fixture", 12,
                      {{"L1", 2}, {"L2", 3}, {"L3", 4}, {"L4", 5}, {"L5", 6}, {"L6", 7},
                       {"l7", 8}, {"l8", 9}, {"l9", 10}, {"l10", 11}}));
    const char* trackSymbols[3] = {"mysound_229", "mysound2_230", "mysound3_231"};
    for (size_t i = 0; i < 3; ++i) put(lib, trackSymbol(trackLayouts()[i], trackSymbols[i]));
    lib.symbols["mysound_229"].sounds.push_back({"tone", cueLabelFrame(1)});
    put(lib, delaytimeSymbol());
    put(lib, timerrSymbol());
    std::vector<std::pair<std::string, int>> pages;
    // Page k starts at frame 10k, so "textls7" stands on frame 70.
    for (int k = 1; k <= 10; ++k) pages.push_back({"textls" + std::to_string(k), 10 * k});
    put(lib, labelled("voc_fixture", 280, pages));
    Symbol grammar = clipSymbol("grammar_fixture", 1);
    addChild(grammar, "grammer", "grammer_fixture");
    put(lib, grammar);
    put(lib, clipSymbol("grammer_fixture", 365));
    put(lib, clipSymbol("quizehome_fixture", 20));
    put(lib, clipSymbol("Recordd_fixture", 30));
    Symbol about = clipSymbol("Symbol154_242", 25);
    addChild(about, "exitt3", "ClipButton");
    addChild(about, "exitt2", "plain_fixture");
    put(lib, about);
    put(lib, clipSymbol("lessonmovie_fixture", 4));
    put(lib, clipSymbol("plain_fixture", 1));
    put(lib, pushButton());
    put(lib, clipButton());
    Symbol menu = clipSymbol("Symbol187_43", 1);
    // The squares are 40 wide and stand 60 apart, so neighbouring lessons never overlap.
    for (int k = 1; k <= 10; ++k) addChild(menu, "lesson" + std::to_string(k), "ClipButton", 60.0f * float(k - 1), 0);
    put(lib, menu);
    Symbol volume = clipSymbol("Symbol179_72", 1);
    addChild(volume, "sc", "VolumeSlider");
    put(lib, volume);
    put(lib, volumeSlider());
    Symbol background = clipSymbol("soundbackground_fixture", 1);
    addChild(background, "soundown", "ClipButton");
    addChild(background, "soundup", "ClipButton");
    put(lib, background);

    // The root: content clips first (`txtcon` lowest), then the controls, the lesson menu last,
    // so that its start-up state is what stays.
    Symbol root = clipSymbol(course::kRootSymbol, 203);
    addChild(root, "txtcon", "txtcon_3", 100, 150);
    addChild(root, "persons", "persons_fixture");
    addChild(root, "conver1", "conver1_fixture");
    addChild(root, "lessontitel", "lessontitel_271");
    addChild(root, "mysound", "mysound_229");
    addChild(root, "mysound2", "mysound2_230");
    addChild(root, "mysound3", "mysound3_231");
    addChild(root, "timerr", "timerr_fixture");
    addChild(root, "voc", "voc_fixture");
    addChild(root, "grammar", "grammar_fixture");
    addChild(root, "quizehome", "quizehome_fixture");
    addChild(root, "Recordd", "Recordd_fixture");
    addChild(root, "aboutt", "Symbol154_242", 900, 200);
    addChild(root, "lessonmovie", "lessonmovie_fixture");
    if (options.soundBackground) addChild(root, "soundbackground", "soundbackground_fixture");
    const char* clipButtons[] = {"a1", "clock", "movieClip_5", "movieClip_6", "quizee", "vocabulary",
                                 "record", "exitb", "orangecolor", "bluecolor", "witecolor"};
    const char* pushButtons[] = {"playb", "stopb", "puseb", "nextb", "prevb", "about", "pervl",
                                 "nextl", "facebook", "website", "s1a", "color"};
    int slot = 0;
    auto place = [&](const char* name, const char* symbol) {
        // Sixteen controls to a row, 75 apart: slot 15 lands at x 1135, and slot 16 starts the
        // second row at x 10, y 475. The counter runs on from the clip buttons to the push
        // buttons, so the two groups share no place.
        addChild(root, name, symbol, 10.0f + float(slot % 16) * 75, 400.0f + float(slot / 16) * 75);
        ++slot;
    };
    for (const char* name : clipButtons) place(name, "ClipButton");
    for (const char* name : pushButtons) place(name, "PushButton");
    addChild(root, "volume", "Symbol179_72", 800, 100);
    addChild(root, "lessonmenu", "Symbol187_43", 10, 10);
    put(lib, root);

    if (auto linked = lib.link(); !linked) throw std::runtime_error(linked.problem().message());
    return lib;
}

// ---- the running course -------------------------------------------------------------------------

namespace {
engine::LogicRegistry registered() {
    engine::LogicRegistry registry;
    registerCourseLogic(registry);
    return registry;
}
}  // namespace

// The permission starts refused, as on a device that has not been asked yet.
Course::Course(const Options& options)
    : library_(buildLibrary(options)), registry_(registered()), host_(library_, registry_) {
    host_.services().permissionGranted = false;
}

void registerCourseLogic(engine::LogicRegistry& registry) {
    course::registerAll(registry);
    // The fixture's own symbols for the clips that rest on their first frame.
    for (const char* symbol : {"timerr_fixture", "persons_fixture", "lessonmovie_fixture"})
        registry.add<shell::RestsOnFirstFrame>(symbol);
}

void Course::startTo(int frame) {
    // The root clip exists only after `start`, so this comes before the loop reads its frame. The
    // loop also ends if the root stops before `frame`.
    host_.start();
    while (engine().root()->currentFrame() < frame && engine().root()->playing()) host_.tick();
}

engine::Clip& Course::clip(const std::string& path) {
    engine::Clip* c = driver_.find(path);
    if (!c) throw std::runtime_error("the fixture has no clip " + path);
    return *c;
}

void Course::tick(int n) { host_.tick(n); }

// A return of 0 or more means `done` held; -1 means the limit ran out.
int Course::ticksUntil(const std::function<bool()>& done, int limit) { return driver_.tickUntil(done, limit).value_or(-1); }

void Course::pointerTo(const std::string& path) {
    // Called only for its exception, so that a misspelt path fails with its name.
    clip(path);
    driver_.hover(path);
}

// A point below both control rows, whose lower squares end at y 515.
void Course::pointerAway() { engine().pointerMove({1270, 710}); }

void Course::click(const std::string& path) {
    clip(path);
    driver_.click(path);
}

void Course::setDelay(const std::string& setting) {
    engine::Clip& timerr = clip("timerr");
    // An empty setting picks the frame without a label; "t3" goes to frame 3. The clip is stopped
    // there so the setting stays put.
    timerr.gotoAndStop(setting.empty() ? kTimerrUnlabelledFrame : timerr.symbol().frameOfLabel(setting));
}

bool Course::speaksFromCueLabel(int line) {
    engine::Clip& track = clip(layoutOf(line).name);
    // Holds only on the exact label frame, so it has to be asked before the track's next tick
    // moves it on.
    return track.playing() && track.currentFrame() == cueLabelFrame(line);
}

void Course::runToCueOf(int line) {
    const TrackLayout& t = layoutOf(line);
    engine::Clip& track = clip(t.name);
    const int cue = cueFrameOfLine(line);
    // Waits for the exact cue frame, so call it while the track is playing towards that cue. The
    // default limit of 30000 ticks is longer than the longest track, 19935 frames.
    if (ticksUntil([&] { return track.currentFrame() == cue; }) < 0)
        throw std::runtime_error("line " + std::to_string(line) + " never reached its cue frame");
}

}  // namespace fixture
