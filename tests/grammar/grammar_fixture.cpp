/*
 * Builds a small course library in memory, attaches the real grammar logic to it and drives the
 * result through a headless host, so that tests can click, hover and tick without compiled assets.
 * Fact tables feed a builder that creates symbols by name and places them in one another; linking
 * afterwards resolves those names. A section wraps each clip's logic in a logger that writes into
 * the section's own log, then starts the host. Path helpers turn tab, topic and track numbers into
 * the clip paths that its lookups and pointer actions take.
 */
#include "grammar_fixture.h"

#include <stdexcept>

#include "contract.h"
#include "grammar/register_grammar.h"

namespace grammar_test {

using engine::Placement;
using engine::Symbol;

namespace {

// The label family is the stem of the hover clip's two labels: "b5" yields "b51" and "b52". Tabs
// of one family share a single hover symbol. Tabs 4 and 6 both name their holder instance "but6"
// but use different holder symbols.
struct TabFacts {
    std::string symbol, close, holder, holderSymbol, hover, button, labelFamily;
    int holderFrames, frames;
};
// Tab 1 to tab 6.
const TabFacts kTabFacts[6] = {
    {"Symbol1copy2_153", "movieClip_13", "but5", "sprite268copy2_154", "b1", "button_1", "b5", 28, 161},
    {"Symbol2copy6_147", "movieClip_12", "but4", "sprite302copy2_148", "b4", "button_2", "b4", 36, 160},
    {"Symbol3copy5_164", "movieClip_11", "but3", "sprite311copy3_165", "bu3", "button_3", "b5", 36, 160},
    {"Symbol4copy2_159", "movieClip_10", "but6", "sprite344copy6_160", "bu6", "button_6", "b4", 36, 160},
    {"Symbol5copy2_174", "movieClip_9", "but1", "sprite353copy2_175", "bu1", "button_5", "b5", 36, 160},
    {"Symbol6copy2_168", "movieClip_7", "but6", "sprite344copy5_169", "bu6", "button_6", "b4", 36, 160},
};

struct TopicFacts {
    std::string stageSymbol, deck, deckSymbol;
    int deckFrames;
};
// Indexed by topic - 1. A deck's frame count is also the frame of its last slide, frame 1 being
// the start screen.
const TopicFacts kTopicFacts[6] = {
    {"stageg1_99", "gramar1", "Tween9_101", 9},   {"stageg2_116", "gramar2", "Tween12_117", 4},
    {"stageg3_123", "gramar3", "Tween15_124", 4}, {"stageg4_129", "gramar4", "Tween18_130", 4},
    {"stageg5_134", "gramar5", "Tween21_135", 4}, {"stageg6_139", "gramar6", "Tween24_140", 7},
};

class Builder {
public:
    explicit Builder(engine::Library& lib) : lib_(lib) {}

    // Creates the symbol or returns the existing one. A repeated call resets the frame count but
    // keeps the placements, so shared symbols may be requested inside a loop.
    Symbol& clip(const std::string& name, int frames = 1) {
        Symbol& s = lib_.symbols[name];
        s.name = name;
        s.frameCount = frames;
        return s;
    }
    Symbol& button(const std::string& name, float size) {
        Symbol& s = clip(name);
        s.kind = Symbol::Kind::Button;
        s.button.up = {shape(size, size)};
        return s;
    }
    // Places `symbol` as `name` inside `parent` on frames from..to (0: the last frame).
    void place(const std::string& parent, const std::string& name, const std::string& symbol, float x, float y,
               int from = 1, int to = 0) {
        // The parent must exist already, or at() throws; the placed symbol is stored by name only
        // and may be created later, as long as that happens before linking.
        Symbol& p = lib_.symbols.at(parent);
        Placement pl;
        pl.kind = Placement::Kind::Child;
        pl.name = name;
        pl.symbol = symbol;
        pl.depth = depth_++;
        pl.from = from;
        // The default end is read from the parent now, so the parent's frame count has to be set
        // before anything is placed in it.
        pl.to = to ? to : p.frameCount;
        engine::Pose pose;
        pose.x = x;
        pose.y = y;
        pl.keys = {{from, pose}};
        p.placements.push_back(pl);
    }
    // Each call appends another shape, so a symbol shared by several parents is drawn once,
    // outside their loop.
    void draw(const std::string& symbol, float w, float h) {
        Symbol& s = lib_.symbols.at(symbol);
        Placement pl = shape(w, h);
        pl.to = s.frameCount;
        pl.depth = depth_++;
        s.placements.push_back(pl);
    }

private:
    static Placement shape(float w, float h) {
        Placement pl;
        pl.kind = Placement::Kind::Shape;
        pl.shape.box = {0, 0, w, h};
        pl.shape.fill = {200, 200, 200, 255};
        pl.keys = {{1, {}}};
        return pl;
    }
    engine::Library& lib_;
    // One counter serves the whole library. Within a parent only the relative order matters, and
    // later placements get the higher depth.
    int depth_ = 1;
};

void buildTabs(Builder& b) {
    for (int n = 6; n >= 1; --n) {  // tab 6 lies lowest, as in the course
        const TabFacts& t = kTabFacts[n - 1];
        Symbol& tab = b.clip(t.symbol, t.frames);
        tab.labels = {{"g1", 141}, {"g2", 150}, {"g3", 152}};
        b.draw(t.symbol, 176, 60);
        b.clip("tab_close");
        b.place(t.symbol, t.close, "tab_close", 150, -8, 146, 151);
        b.clip(t.holderSymbol, t.holderFrames);
        b.place(t.symbol, t.holder, t.holderSymbol, 6, 10);
        const std::string hoverSymbol = "glow_" + t.labelFamily;
        b.clip(hoverSymbol, 48).labels = {{t.labelFamily + "1", 2}, {t.labelFamily + "2", 26}};
        b.place(t.holderSymbol, t.hover, hoverSymbol, 0, 0);
        b.place(t.holderSymbol, t.button, "badge", 0, 0);
        // Tab 6 starts at x 80 and tab 1 at x 1030. The step of 190 leaves room for the 176 wide
        // tab and its close control, which reaches to 180.
        b.place("Symbol131_97", "movieClip_" + std::to_string(n), t.symbol, 80 + 190 * float(6 - n), 100, 2);
    }
    b.draw("tab_close", 30, 30);
    b.button("close_glyph", 10);
    // The glyph covers 20 to 30 of the 30 unit square, so the control's centre at 15 misses it and
    // a pointer there meets the control itself.
    b.place("tab_close", "glyph", "close_glyph", 20, 20);
}

void buildStages(Builder& b) {
    b.clip("stageg_holder");
    b.place("Symbol131_97", "stageg", "stageg_holder", 0, 200, 2);
    b.draw(b.clip("startg_look").name, 60, 30);
    b.draw(b.clip("next_look").name, 60, 30);
    b.draw(b.clip("prev_look").name, 60, 30);
    for (int k = 1; k <= 6; ++k) {
        const TopicFacts& t = kTopicFacts[k - 1];
        b.clip(t.stageSymbol, 20).labels = {{"g1", 2}, {"g2", 12}};
        // Topic k gets the column at 200 * (k - 1), wider than the 60 unit controls, so the
        // controls of several open stages never overlap.
        b.place("stageg_holder", "stageg" + std::to_string(k), t.stageSymbol, 200 * float(k - 1), 0);
        b.clip(t.deckSymbol, t.deckFrames);
        // Frame 1, where a closed stage rests, holds no deck.
        b.place(t.stageSymbol, t.deck, t.deckSymbol, 0, 0, 2);
        // The start control stands only on frame 1, Next from the first slide on frame 2, and
        // Previous from frame 3, since the first slide has none before it.
        b.place(t.deckSymbol, "startg", "startg_look", 0, 0, 1, 1);
        b.place(t.deckSymbol, "nextgarmar6", "next_look", 0, 40, 2);
        b.place(t.deckSymbol, "Prevgarmar6", "prev_look", 0, 80, 3);
    }
}

void buildExit(Builder& b) {
    b.clip("sprite71_179", 52);
    b.place("Symbol131_97", "exitholder", "sprite71_179", 1196, 24, 2);
    b.clip("exit_button", 120);
    b.draw("exit_button", 44, 44);
    b.button("exit_shine", 14);
    // The shine fills the corner from 30 to 44, clear of the exit button's centre at 22.
    b.place("exit_button", "shine", "exit_shine", 30, 30);
    b.place("sprite71_179", "exitg", "exit_button", 0, 0, 30);
}

void buildTracks(Builder& b) {
    b.clip("Gsoundg_holder");
    for (const TrackFacts& t : trackFacts()) {
        Symbol& s = b.clip(t.symbol, t.end);
        s.frameSets["cue"] = t.cues;
        s.frameSets["end"] = {t.end};
        // Label i belongs to cue i, so a track needs at least as many cues as labels. A cue on
        // frame 100 would put its label on frame 101.
        for (size_t i = 0; i < t.labels.size(); ++i) s.labels[t.labels[i]] = t.cues[i] + 1;
        b.place("Gsoundg_holder", t.instance, t.symbol, 0, 0);
    }
}

// Wraps each clip's grammar logic so that its frame entries are logged.
class Logged : public engine::ClipLogic {
public:
    Logged(engine::Clip& clip, std::unique_ptr<engine::ClipLogic> inner, std::vector<std::string>& log)
        : ClipLogic(clip), inner_(std::move(inner)), log_(&log) {}
    void enterFrame(int frame) override {
        // Logging comes before the inner call because that action can send other clips to new
        // frames. A closing tab's "movieClip_3:152" therefore precedes the "stageg4:12" it causes.
        log_->push_back(clip().name() + ":" + std::to_string(frame));
        inner_->enterFrame(frame);
    }

private:
    std::unique_ptr<engine::ClipLogic> inner_;
    std::vector<std::string>* log_;
};

}  // namespace

// The course compiler's fixed cue frames, with the logic's segment labels: the one table of them.
const std::vector<TrackFacts>& trackFacts() {
    static const std::vector<TrackFacts> facts = [] {
        std::vector<TrackFacts> out;
        for (const auto& g : coursec::contract::grammarTracks()) out.push_back({g.instance, g.symbol, g.cues, g.end, g.labels});
        return out;
    }();
    return facts;
}

const TrackFacts& trackFacts(const std::string& instance) {
    for (const TrackFacts& t : trackFacts())
        if (t.instance == instance) return t;
    throw std::out_of_range(instance);
}

// Computed from the fact table with the same cue + 1 rule as the built tracks, without asking a
// clip. An unknown track or label throws.
int labelFrame(const std::string& track, const std::string& label) {
    const TrackFacts& t = trackFacts(track);
    for (size_t i = 0; i < t.labels.size(); ++i)
        if (t.labels[i] == label) return t.cues[i] + 1;
    throw std::out_of_range(track + " " + label);
}

std::string tabPath(int tab) { return std::string(kBoard) + "/movieClip_" + std::to_string(tab); }
std::string stagePath(int topic) { return std::string(kBoard) + "/stageg/stageg" + std::to_string(topic); }
std::string deckPath(int topic) { return stagePath(topic) + "/gramar" + std::to_string(topic); }
// Tracks hang beside the board, not inside it, so they can still be inspected once the board has
// returned to its empty frame 1.
std::string trackPath(const std::string& track) { return "grammar/Gsoundg/" + track; }

engine::Library buildLibrary() {
    engine::Library lib;
    lib.rootSymbol = "root";
    Builder b(lib);
    b.clip("root");
    b.clip("grammar_area");
    b.place("root", "grammar", "grammar_area", 0, 0);
    b.clip("grammarbackground_clip", 2);
    b.place("grammar_area", "grammarbackground", "grammarbackground_clip", 0, 0);
    // Must precede the tab, stage and exit builders, which place their clips into this symbol and
    // take their end frame from its 365 frames.
    b.clip("Symbol131_97", 365);
    b.place("grammar_area", "grammer", "Symbol131_97", 0, 0);
    b.place("grammar_area", "Gsoundg", "Gsoundg_holder", 0, 0);
    b.button("badge", 40);
    buildTabs(b);
    buildStages(b);
    buildExit(b);
    buildTracks(b);
    return lib;
}

Section::Section() : library_(buildLibrary()) {
    if (auto linked = library_.link(); !linked) throw std::runtime_error(linked.problem().message());
    grammar::registerClasses(inner_);
    for (const auto& [name, symbol] : library_.symbols) {
        // Symbols without a grammar class get no logger either, so their frames never appear in
        // the log.
        if (!inner_.has(name)) continue;
        // The factory captures this and hands out the address of the log, so a section must stay
        // where it was constructed.
        registry_.add(name, [this, name](engine::Clip& c) {
            return std::make_unique<Logged>(c, inner_.create(name, c), log);
        });
    }
    host_ = std::make_unique<platform::headless::Host>(library_, registry_);
    driver_ = std::make_unique<platform::headless::Driver>(*host_);
    host_->start();
}

// Throws when nothing stands at the path at this moment, which includes clips whose parent is on a
// frame that does not hold them.
engine::Clip& Section::clip(const std::string& path) {
    engine::Clip* c = driver_->find(path);
    if (!c) throw std::runtime_error("no clip at " + path);
    return *c;
}

void Section::tick(int n) { host_->tick(n); }

void Section::openSection() { clip(kBoard).gotoAndPlay(2); }

void Section::openToClosedTabs() {
    openSection();
    // Tabs appear on frame 1 as the board enters frame 2; 140 ticks bring them to frame 141, "g1".
    tick(kIntroTicks);
}

void Section::pointerTo(const std::string& path) {
    // Called only for its exception, so a wrong path fails the test here.
    clip(path);
    driver_->hover(path);
}

void Section::pointerAway() { engine().pointerMove({-500, -500}); }

void Section::click(const std::string& path) {
    clip(path);
    driver_->click(path);
}

// The control exists only on tab frames 146 to 151; on a closed tab this throws.
void Section::clickClose(int tab) { click(tabPath(tab) + "/" + kTabFacts[tab - 1].close); }

void Section::openTopic(int topic) {
    // Higher tabs open along with the clicked one: topic 2 clicks tab 5, which also opens tab 6
    // and so topic 1.
    clickTab(7 - topic);
    settle();
}

// Entries keep the order of the log, not of the names. The colon in the match keeps "movieClip_1"
// from also matching "movieClip_13".
std::vector<std::string> Section::logOf(const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    for (const std::string& entry : log)
        for (const std::string& name : names)
            if (entry.rfind(name + ":", 0) == 0) out.push_back(entry);
    return out;
}

}  // namespace grammar_test
