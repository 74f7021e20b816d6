/*
 * Checks a loaded course library against what the course's logic needs and against fixed tables,
 * and lists what does not hold as findings. Control runs from checkBundle, which loads a folder,
 * to checkLibrary, which runs the rules of checkRules in order over one read-only Library. The
 * rules meet only in the output vector, to which they append, so a broken symbol yields findings
 * and the run goes on. Several rules are thin wrappers that hand a program table to an expect...
 * helper; the matching public check... function runs the same helper on a table the caller
 * supplies. Frames count from 1, and frame 0 means none: no such label in a look-up, no particular
 * frame in a finding.
 */
#include "check.h"

#include <algorithm>
#include <set>

#include "bundle/bundle.h"
#include "contract.h"
#include "conversation/delay_countdown.h"
#include "conversation/conversation_text.h"
#include "course/register.h"
#include "engine/content_needs.h"
#include "engine/logic.h"
#include "grammar/exit_holder.h"
#include "grammar/topic_board.h"
#include "quiz/quiz_panel.h"
#include "quiz/quiz_pages.h"
#include "recorder/recorder_panel.h"
#include "shell/main_timeline.h"
#include "shell/about_panel.h"
#include "shell/volume_control.h"
#include "shell/lesson_menu.h"
#include "vocabulary/vocabulary_pages.h"
#include "text_fit.h"
#include "word_timings.h"

namespace coursec {

using engine::Library;
using engine::Placement;
using engine::Symbol;
using Kind = engine::Symbol::Kind;

// Frame 0 is left out of the text. Clip "a", frame 12, rule "label" and detail "x" give "a frame
// 12: label: x"; with frame 0 the same finding reads "a: label: x".
std::string Finding::str() const {
    return clip + (frame ? " frame " + std::to_string(frame) : "") + ": " + rule + ": " + detail;
}

namespace {

using Out = std::vector<Finding>;

using engine::standingOne;

std::vector<const Placement*> named(const Symbol& s, const std::string& instance) { return engine::placementsNamed(s, instance); }

// Goes by the first placement of that name alone, so a name placed several times with different
// symbols resolves to the first one's. Null means either that the name is not placed or that its
// symbol is not in the library; callers cannot tell which.
const Symbol* symbolOf(const Library& lib, const Symbol& parent, const std::string& instance) {
    auto ps = named(parent, instance);
    return ps.empty() ? nullptr : lib.symbol(ps.front()->symbol);
}

// Reports a missing symbol under the caller's rule and returns null, so the caller only has to
// stop. Rules that call lib.symbol directly stay silent about a missing symbol instead.
const Symbol* need(const Library& lib, const std::string& name, const char* rule, Out& out) {
    const Symbol* s = lib.symbol(name);
    if (!s) out.push_back({name, 0, rule, "symbol missing"});
    return s;
}

// Both bounds are inclusive. Passing the same frame twice pins the label to that frame, and
// passing 1 and the symbol's frameCount asks only that the label exists somewhere in the clip.
void expectLabel(const Symbol& s, const std::string& label, int lo, int hi, const char* rule, Out& out) {
    int f = s.frameOfLabel(label);
    if (!f) { out.push_back({s.name, 0, rule, "no label '" + label + "'"}); return; }
    if (f < lo || f > hi)
        out.push_back({s.name, f, rule, "label '" + label + "' must stand on " + (lo == hi ? "frame " + std::to_string(lo) : "frames " + std::to_string(lo) + " to " + std::to_string(hi))});
}

// ---- the rules ----

// What each logic class states it needs of its symbol, from its own tables.
void expectNeeds(const Library& lib, const engine::ContentNeeds& n, Out& out) {
    for (const auto& unmet : engine::unmetNeeds(lib, n)) out.push_back({unmet.symbol, unmet.frame, "the logic's needs", unmet.what});
}

void ruleLogicNeeds(const Library& lib, Out& out) {
    // Built once, on the first call, and kept for later runs: the registrations come from the
    // program and do not depend on the library being checked.
    static const engine::LogicRegistry registry = [] {
        engine::LogicRegistry r;
        course::registerAll(r);
        return r;
    }();
    for (const auto& [symbol, needs] : registry.needs()) expectNeeds(lib, needs, out);
}

void ruleRoot(const Library& lib, Out& out) {
    if (lib.rootSymbol != contract::kRoot) out.push_back({lib.rootSymbol, 0, "root", std::string("the root symbol must be ") + contract::kRoot});
}

// The lesson menu and the volume control are found by their symbol (the content names them):
// each stands on the root in one placement over every frame of the opening, so neither is
// created again and runs its set-up twice.
void ruleFoundBySymbol(const Library& lib, Out& out) {
    // Without a root there is nothing to look at; ruleRoot compares the root's name, so this rule
    // adds no finding of its own.
    const Symbol* root = lib.symbol(lib.rootSymbol);
    if (!root) return;
    for (const auto& [symbol, what] : std::vector<std::pair<const char*, const char*>>{{shell::Symbol187_43::kSymbol, "the lesson menu"}, {shell::Symbol179_72::kSymbol, "the volume control"}}) {
        // Gathers every use on the root, not just the first, because a second placement is itself
        // a fault here. standingOne judges the whole list against the opening's frames and puts
        // the reason for a refusal in `why`.
        std::vector<const Placement*> uses;
        for (const auto& p : root->placements)
            if (p.kind == Placement::Kind::Child && p.symbol == symbol) uses.push_back(&p);
        std::string why;
        if (!standingOne(uses, shell::MainTimeline::kSetUpFrame, shell::MainTimeline::kLastFrame, why))
            out.push_back({root->name, shell::MainTimeline::kSetUpFrame, "placed once on the root", std::string(what) + " (" + symbol + ") " + why});
    }
}

// The instance of the root that uses a symbol (the lesson menu and the volume control are
// placed by the content under a name of its own).
const Placement* bySymbol(const Symbol& root, const std::string& symbol) {
    // Takes the first match in placement order. That is enough for ruleStartup, since
    // ruleFoundBySymbol separately insists on a single placement.
    for (const auto& p : root.placements)
        if (p.kind == Placement::Kind::Child && p.symbol == symbol) return &p;
    return nullptr;
}

void ruleStartup(const Library& lib, Out& out) {
    const Symbol* root = lib.symbol(lib.rootSymbol);
    if (!root) return;
    const Placement* menu = bySymbol(*root, shell::Symbol187_43::kSymbol);
    // The depth comparisons below are measured against the menu's placement on frame 1, so without
    // one the rule ends here.
    if (!menu || menu->from != 1) { out.push_back({root->name, 1, "start-up order", "the lesson menu (Symbol187_43) must stand on frame 1"}); return; }
    if (!bySymbol(*root, shell::Symbol179_72::kSymbol)) out.push_back({root->name, 1, "start-up order", "no volume control (Symbol179_72)"});
    // Picks the placement that begins on frame 1, since creation order matters only among children
    // made on the same frame. A name that has none gives null, and the checks below then pass over
    // it.
    auto onFrame1 = [&](const char* name) -> const Placement* {
        for (const Placement* p : named(*root, name)) if (p->from == 1) return p;
        return nullptr;
    };
    // The lesson menu's frame-1 action addresses these: they must be created before it
    // (children of one frame are created in depth order).
    for (const char* name : {"txtcon", "lessontitel", "timerr"}) {
        const Placement* p = onFrame1(name);
        // Equal depth is refused too, as it would not put the clip ahead of the menu. With the
        // menu at depth 20, a clip at 19 passes and one at 20 is reported.
        if (p && p->depth >= menu->depth)
            out.push_back({root->name, 1, "start-up order", std::string("'") + name + "' must lie below the lesson menu (depth " + std::to_string(p->depth) + " >= " + std::to_string(menu->depth) + ")"});
    }
    // Launch is silent and the portrait starts neutral: line 1's action, run when txtcon is
    // created, must find neither its track nor the portrait clip yet.
    const Placement* txt = onFrame1("txtcon");
    for (const char* name : {"mysound", "persons"}) {
        const Placement* p = onFrame1(name);
        // The opposite order to the check above: these clips must come after txtcon. With txtcon
        // at depth 5, 'mysound' at 3 is reported and at 8 passes.
        if (txt && p && p->depth < txt->depth)
            out.push_back({root->name, 1, "silent launch", std::string("'") + name + "' is created before 'txtcon', so line 1 would start it at launch"});
    }
}

void ruleVolumeRange(const Library& lib, Out& out) {
    // Speaks only when the slider is found and is of the Slider kind; a missing volume control is
    // reported by ruleStartup. The ends are compared exactly, so a range of 0 to 100 is refused
    // even though it could be scaled.
    if (const Symbol* v = lib.symbol(shell::Symbol179_72::kSymbol))
        if (const Symbol* sc = symbolOf(lib, *v, std::string(shell::Symbol179_72::kSlider)); sc && sc->kind == Kind::Slider && (sc->slider.min != 0 || sc->slider.max != 1))
            out.push_back({shell::Symbol179_72::kSymbol, 1, "volume range", "'sc' runs from " + std::to_string(sc->slider.min) + " to " + std::to_string(sc->slider.max) + "; the volume needs 0 to 1"});
}

// The board holds its exit holder (found by its symbol) somewhere in its opening, and nothing
// while closed, so each opening creates its children afresh.
void ruleGrammarBoard(const Library& lib, Out& out) {
    using grammar::Symbol131_97;
    const Symbol* g = lib.symbol(Symbol131_97::kSymbol);
    if (!g) return;
    bool holder = false;
    // The holder's whole stay must fall inside the opening: it may not be there on the closed
    // frame 1, nor last past the open frame.
    for (const auto& p : g->placements)
        if (p.kind == Placement::Kind::Child && p.symbol == grammar::sprite71_179::kSymbol && p.from >= 2 && p.to <= Symbol131_97::kOpenFrame) holder = true;
    if (!holder)
        out.push_back({Symbol131_97::kSymbol, 0, "named child", "no grammar exit holder (sprite71_179) within frames 2 to " + std::to_string(Symbol131_97::kOpenFrame)});
    std::set<std::string> kids;
    // A child whose span reaches back to frame 1 would live on while the board is closed, and the
    // next opening would meet the old one instead of a fresh one.
    for (const auto& p : g->placements) if (p.kind == Placement::Kind::Child && p.covers(1)) kids.insert(p.name);
    if (!kids.empty()) out.push_back({Symbol131_97::kSymbol, 1, "named child", "the closed board (frame 1) must hold no children"});
}

// Whether a covering drawing of `s` stands on `frame` over all of `area` (the symbol's own
// units), above every placement of depth below `above`.
bool coveredOn(const Symbol& s, int frame, const engine::Rect& area, int above) {
    // One shape has to cover the whole area by itself; two that each cover half do not count. The
    // box is taken in its pose on this very frame, so a backdrop that moves or scales is measured
    // where it then stands. Edges that just meet the area's edges are enough.
    return std::any_of(s.placements.begin(), s.placements.end(), [&](const Placement& p) {
        if (!p.cover || !p.covers(frame) || p.depth < above || p.kind != Placement::Kind::Shape) return false;
        const engine::Rect box = p.poseAt(frame).matrix().mapRect(p.shape.box);
        return box.x <= area.x && box.y <= area.y && box.x + box.w >= area.x + area.w && box.y + box.h >= area.y + area.h;
    });
}

void expectCovered(const Symbol& s, int from, int to, const engine::Rect& area, int above, const std::string& what, Out& out) {
    // Frames past the symbol's end are not tested, so `to` may exceed frameCount.
    for (int f = from; f <= std::min(to, s.frameCount); ++f)
        if (!coveredOn(s, f, area, above)) {
            // Only the first uncovered frame is reported, so that one missing cover does not give
            // a finding for each frame of the panel.
            out.push_back({s.name, f, "panels cover", what + " lies open to the pointer: no covering drawing (hit: cover) over it"});
            return;
        }
}

// A panel covers the main screen on every frame from its first opening frame to the last of
// its closing run, however faded its backdrop is there; a closing grammar stage covers its deck.
void rulePanelsCover(const Library& lib, Out& out) {
    // The panels' boxes are compared with the screen as they stand in the panel's own units, so
    // this takes a panel to lie on the root unmoved and unscaled.
    const engine::Rect screen{0, 0, float(lib.width), float(lib.height)};
    // Each panel from the frame after its rest to its last.
    const std::pair<const char*, int> panels[] = {
        {shell::Symbol154_242::kSymbol, 2},
        {recorder::Symbol148_211::kSymbol, recorder::Symbol148_211::kRestFrame + 1},
        {quiz::Symbol148copy_245::kSymbol, quiz::Symbol148copy_245::kRestFrame + 1},
        {grammar::Symbol131_97::kSymbol, 2},
    };
    // Depth 0 as the lower limit lets a cover at any depth from 0 up count, since what it must
    // hide is the screen behind the panel and not a part of the panel itself.
    for (const auto& [symbol, from] : panels)
        if (const Symbol* s = lib.symbol(symbol)) expectCovered(*s, from, s->frameCount, screen, 0, "the main screen", out);
    if (const Symbol* voc = lib.symbol(vocabulary::Symbol139_199::kSymbol))
        for (const auto& page : vocabulary::Symbol139_199::kPages)
            expectCovered(*voc, page.firstFrame + 1, page.returnFrame - 1, screen, 0, "the main screen", out);
    // A stage's deck lies on its card: the stage's own shapes where its closing run begins.
    for (const auto& topic : contract::topics()) {
        const Symbol* stage = lib.symbol(topic.stageSymbol);
        const auto decks = stage ? named(*stage, topic.deck) : std::vector<const Placement*>{};
        // A stage that is missing or has no deck of that name gives nothing to cover here and is
        // passed over.
        if (decks.empty()) continue;
        // The card is the smallest box round all the stage's ordinary shapes on the first closing
        // frame. Covers are left out, or a cover would enlarge the very area it is measured
        // against.
        engine::Rect card;
        for (const auto& p : stage->placements)
            if (p.kind == Placement::Kind::Shape && !p.cover && p.covers(grammar::kStageClosingStart))
                card = card.united(p.poseAt(grammar::kStageClosingStart).matrix().mapRect(p.shape.box));
        // The cover must lie strictly above the deck: with the deck at depth 7, a cover at 8
        // counts and one at 7 does not.
        expectCovered(*stage, grammar::kStageClosingStart, stage->frameCount, card, decks.front()->depth + 1,
                      std::string("the deck '") + topic.deck + "' of the closing stage", out);
    }
}

// The lesson menu's choices: the label of each lesson's first line on `txtcon` stands on that
// line, and every clip a choice moves carries the label it names.
void expectLessonChoices(const Library& lib, const std::vector<shell::Symbol187_43::LessonChoice>& choices, Out& out) {
    // When the symbol is missing, need reports it once and the loop still runs, because the labels
    // of the moved clips can be checked without it.
    const Symbol* txt = need(lib, conversation::txtcon_3::kSymbol, "label", out);
    const Symbol* root = lib.symbol(lib.rootSymbol);
    for (const auto& choice : choices) {
        // The bounds test comes first because the number is then used, less one, as an index into
        // kLessons: lesson 1 is entry 0.
        if (choice.lesson < 1 || choice.lesson > int(conversation::kLessons.size())) {
            out.push_back({shell::Symbol187_43::kSymbol, 1, "label", "a choice of lesson " + std::to_string(choice.lesson) + ", which the course does not hold"});
            continue;
        }
        const auto& lesson = conversation::kLessons[size_t(choice.lesson - 1)];
        // The label must stand on exactly one frame, since the lesson's first line serves as both
        // the lower and the upper bound. An empty label means the choice names none.
        if (txt && !choice.firstLine.empty())
            expectLabel(*txt, std::string(choice.firstLine), lesson.firstLine, lesson.firstLine, "label", out);
        // A choice may name its frame by number, with 0 for none. This catches a number that has
        // drifted from the lesson table.
        if (choice.firstLineFrame && choice.firstLineFrame != lesson.firstLine)
            out.push_back({conversation::txtcon_3::kSymbol, choice.firstLineFrame, "label", "lesson " + std::to_string(choice.lesson) + " is chosen by a frame that is not its first line"});
        // Here any frame will do, as only the label's existence matters. A clip that the root does
        // not place is passed over.
        for (const auto& move : choice.moves)
            if (const Symbol* c = root ? symbolOf(lib, *root, std::string(move.clip)) : nullptr)
                expectLabel(*c, std::string(move.label), 1, c->frameCount, "label", out);
    }
}

void ruleLabels(const Library& lib, Out& out) {
    const auto& choices = shell::Symbol187_43::kChoices;
    expectLessonChoices(lib, {choices.begin(), choices.end()}, out);
    // Labels the stages, the tracks and the lesson menu name are checked by their own rules.
}

// Takes the runs in any order: the end frames are sorted apart, and each run then finds its place
// among them by its own end frame. The faults are tried from the coarsest to the finest, so a
// label gets one finding at most.
void expectDelayRuns(const Library& lib, const std::vector<conversation::delaytime_8::Run>& runs, Out& out) {
    const Symbol* d = need(lib, conversation::delaytime_8::kSymbol, "delay runs", out);
    if (!d) return;
    std::vector<int> ends;
    for (const auto& run : runs) ends.push_back(run.endFrame);
    std::sort(ends.begin(), ends.end());
    for (const auto& run : runs) {
        const std::string label(run.label);
        int f = d->frameOfLabel(label);
        if (!f) { out.push_back({d->name, 0, "delay runs", "no label '" + label + "'"}); continue; }
        // The run from the label ends at the first end frame after it; each setting has its own.
        int end = 0;
        for (int e : ends) if (e > f) { end = e; break; }
        bool onEnd = std::find(ends.begin(), ends.end(), f) != ends.end();
        // Frame 1 is the resting frame and an end frame stops the run, so a label on either could
        // not start a countdown of its own.
        if (f == 1 || onEnd) out.push_back({d->name, f, "delay runs", "label '" + label + "' stands on frame 1 or an end frame"});
        else if (end != run.endFrame) out.push_back({d->name, f, "delay runs", "the run from '" + label + "' ends on frame " + std::to_string(end) + ", not " + std::to_string(run.endFrame)});
        else {
            // The runs tile the countdown: each starts on the frame after the previous run's end
            // (the first after the resting frame 1), so a run's length is its frames alone.
            auto own = std::lower_bound(ends.begin(), ends.end(), run.endFrame);
            const int start = (own == ends.begin() ? 1 : *std::prev(own)) + 1;
            if (f != start) out.push_back({d->name, f, "delay runs", "label '" + label + "' must stand on frame " + std::to_string(start) + ", right after the previous run"});
        }
    }
    // Frames after the last end would belong to no run, and an end beyond frameCount could not be
    // reached.
    if (!ends.empty() && ends.back() != d->frameCount)
        out.push_back({d->name, ends.back(), "delay runs", "the last run must end on the countdown's last frame, " + std::to_string(d->frameCount)});
}

void ruleDelay(const Library& lib, Out& out) {
    const auto& runs = conversation::delaytime_8::kRuns;
    expectDelayRuns(lib, {runs.begin(), runs.end()}, out);
}

// Each track holds a stretch for every line of its span, from the line's cue label to the
// next cue frame, and the one after its last line; the cue frames keep the course's timing.
void expectLineStretches(const Library& lib, std::span<const conversation::TrackSpan> spans, Out& out) {
    // The tracks and their timing limits come from the contract, while the lines each track
    // carries come from `spans`; tr.track joins the two.
    for (const auto& tr : contract::tracks()) {
        const Symbol* s = need(lib, tr.symbol, "cue frames", out);
        if (!s) continue;
        const conversation::TrackSpan& span = conversation::spanOf(tr.track, spans);
        const auto& cues = s->frameSet("cue");
        // A wrong count ends the checks of this track, because the fixed cues below are matched by
        // position and one cue too many or too few would shift them all.
        if (int(cues.size()) != span.stretches()) {
            out.push_back({tr.symbol, 0, "cue frames", "has " + std::to_string(cues.size()) + " cue frames; needs " + std::to_string(span.stretches())});
            continue;
        }
        for (size_t i = 0; i < tr.firstCues.size(); ++i)
            if (cues[i] != tr.firstCues[i]) out.push_back({tr.symbol, cues[i], "fixed cue frame", "cue " + std::to_string(i + 1) + " must be frame " + std::to_string(tr.firstCues[i])});
        for (size_t i = 0; i < tr.lastCues.size(); ++i) {
            // The last fixed cues are lined up with the end of the list. With 10 cues and 2 fixed
            // last ones, i = 0 gives index 8, which the message calls cue 9.
            size_t at = cues.size() - tr.lastCues.size() + i;
            if (cues[at] != tr.lastCues[i]) out.push_back({tr.symbol, cues[at], "fixed cue frame", "cue " + std::to_string(at + 1) + " must be frame " + std::to_string(tr.lastCues[i])});
        }
        if (s->frameCount < cues.back()) out.push_back({tr.symbol, 0, "cue frames", "ends before its last cue frame"});
        for (size_t i = 1; i < cues.size(); ++i) {
            int gap = cues[i] - cues[i - 1];
            // Both limits are allowed values: with limits of 20 and 40, gaps of 20 and 40 pass and
            // 41 is reported.
            if (gap < tr.minSpacing || gap > tr.maxSpacing)
                out.push_back({tr.symbol, cues[i], "cue spacing", std::to_string(gap) + " frames after the previous cue; must be " + std::to_string(tr.minSpacing) + " to " + std::to_string(tr.maxSpacing)});
        }
        // Holds the stretches already taken, by the index of the cue that ends them, so that two
        // lines cannot claim the same one.
        std::set<size_t> used;
        for (int line = span.firstLine; line <= span.lastLine; ++line) {
            const std::string label = conversation::cueLabelOf(line, spans);
            int f = s->frameOfLabel(label);
            if (!f) { out.push_back({tr.symbol, 0, "cue label", "line " + std::to_string(line) + ": no label '" + label + "'"}); continue; }
            // On a cue frame the line would begin where its track stops, so its label must lie
            // strictly between cues.
            if (f == 1 || std::binary_search(cues.begin(), cues.end(), f)) {
                out.push_back({tr.symbol, f, "cue label", "'" + label + "' stands on frame 1 or a cue frame"});
                continue;
            }
            // The stretch of the line: from its label to the first cue frame after it.
            size_t k = size_t(std::upper_bound(cues.begin(), cues.end(), f) - cues.begin());
            if (k >= cues.size()) { out.push_back({tr.symbol, f, "stretch", "'" + label + "' lies after the last cue frame"}); continue; }
            if (!used.insert(k).second) out.push_back({tr.symbol, f, "stretch", "'" + label + "' shares the stretch ending on frame " + std::to_string(cues[k]) + " with another line"});
            // The sound must begin on the label's own frame; one that starts a frame later does
            // not count.
            bool sound = std::any_of(s->sounds.begin(), s->sounds.end(), [&](const auto& sp) { return sp.frame == f; });
            if (!sound) out.push_back({tr.symbol, f, "narration", "no narration begins at '" + label + "'"});
        }
        // Being sorted is not enough, since two equal cue frames would also pass that test; the
        // search for equal neighbours makes the order strict.
        if (!std::is_sorted(cues.begin(), cues.end()) || std::adjacent_find(cues.begin(), cues.end()) != cues.end())
            out.push_back({tr.symbol, 0, "cue frames", "cue frames must increase"});
    }
}

void ruleGrammarTracks(const Library& lib, Out& out) {
    for (const auto& g : contract::grammarTracks()) {
        const Symbol* s = need(lib, g.symbol, "grammar track", out);
        if (!s) continue;
        // The whole list is compared, so a cue that is missing, added, moved or out of order gives
        // the same single finding.
        if (s->frameSet("cue") != g.cues) out.push_back({g.symbol, 0, "grammar track", "the slide cue frames differ from the fixed ones"});
        if (s->frameSet("end") != std::vector<int>{g.end}) out.push_back({g.symbol, 0, "grammar track", "frameSets.end must be [" + std::to_string(g.end) + "]"});
        if (s->frameCount < g.end) out.push_back({g.symbol, 0, "grammar track", "ends before its final stop frame"});
        for (size_t k = 0; k < g.labels.size(); ++k) {
            int f = s->frameOfLabel(g.labels[k]);
            // Segment k lies between fixed cue k and the next one, and the last segment runs up to
            // the end frame. With cues 10 and 40 and end 90, the first label may stand on 11 to 39
            // and the second on 41 to 89. The contract's cues are used, not the symbol's, so a
            // wrong cue list does not shift these limits.
            int after = g.cues[k], before = k + 1 < g.cues.size() ? g.cues[k + 1] : g.end;
            if (!f) out.push_back({g.symbol, 0, "segment label", "no label '" + g.labels[k] + "'"});
            else if (f <= after || f >= before)
                out.push_back({g.symbol, f, "segment label", "'" + g.labels[k] + "' must lie after cue frame " + std::to_string(after) + " and before " + std::to_string(before)});
        }
    }
}

// Every narration ends before the cue (or final stop) frame that stops its track, so no word
// is cut off; the audio's own length decides.
void ruleNarrationFits(const Library& lib, Out& out) {
    // Takes the stops by value, because they are sorted here and the library's own list must stay
    // as it is.
    auto checkTrack = [&](const std::string& symbol, std::vector<int> stops) {
        const Symbol* s = lib.symbol(symbol);
        if (!s) return;
        std::sort(stops.begin(), stops.end());
        for (const auto& sp : s->sounds) {
            if (!sp.soundRef || !sp.soundRef->source) continue;
            // Turns the audio's length into timeline frames at 44100 samples a second. At 12
            // frames a second, 88200 samples last 24 frames.
            const double frames = double(sp.soundRef->source->frames()) * lib.frameRate / 44100.0;
            // Searching from sp.frame - 1 finds the first stop on or after the sound's own frame,
            // so a sound that starts on a stop frame is measured against that one. After the last
            // stop nothing cuts a sound off, and it is passed over.
            auto next = std::upper_bound(stops.begin(), stops.end(), sp.frame - 1);
            if (next == stops.end()) continue;
            // Half a frame of overrun is let through. A sound of 24 frames begun on frame 10 ends
            // at 34: a stop on 34 passes, and a stop on 33 is reported, since 34 is more than
            // 33.5.
            if (sp.frame + frames > *next + 0.5)
                out.push_back({symbol, sp.frame, "narration fits", "'" + sp.sound + "' lasts " + std::to_string(int(frames)) +
                                                               " frames and is cut off by the stop on frame " + std::to_string(*next)});
        }
    };
    for (const auto& tr : contract::tracks())
        if (const Symbol* s = lib.symbol(tr.symbol)) checkTrack(tr.symbol, s->frameSet("cue"));
    for (const auto& g : contract::grammarTracks()) {
        // The final stop halts the track just as a cue does, so it joins the list; without it the
        // last segment would go unchecked.
        std::vector<int> stops = g.cues;
        stops.push_back(g.end);
        checkTrack(g.symbol, stops);
    }
}

// Every narration on a track says when its words sound: every word of the text shown for it
// has one span, the spans in order and inside the clip. A conversation line is timed for the
// very text its line shows.
void ruleWordTimings(const Library& lib, Out& out) {
    // Rounds up to a whole millisecond, so that a span ending with the clip is not judged to lie
    // past it: 44100 samples give 1000 and 44101 give 1001. A sound without a source counts as 0
    // long.
    auto clipMs = [](const engine::SoundAsset& a) { return a.source ? int((a.source->frames() * 1000 + 44099) / 44100) : 0; };
    std::set<std::string> shownAsLine;
    if (const Symbol* txtcon = lib.symbol(conversation::txtcon_3::kSymbol)) {
        for (const Placement& p : txtcon->placements) {
            const engine::ReadAlong& r = p.text.readAlong;
            if (p.kind != Placement::Kind::Text || r.mode != engine::ReadAlong::Mode::Words) continue;
            for (const engine::SoundAsset* a : r.soundRefs) {
                // Noted before its timings are looked at, so a sound that has none is reported
                // here by its line and not a second time by its track.
                shownAsLine.insert(a->id);
                if (!a->words) { out.push_back({txtcon->name, p.from, "word timings", "sound '" + a->id + "' has none"}); continue; }
                if (std::string why = timings::broken(a->words->sentences, {p.text.text}, clipMs(*a)); !why.empty())
                    out.push_back({txtcon->name, p.from, "word timings", "'" + a->id + "': " + why});
            }
        }
    }
    // Handles the track sounds that no line on txtcon shows. Their timings are held against the
    // sentence texts they carry themselves, as there is no shown text to compare with; order and
    // clip length are what remains to be tested.
    auto trackSounds = [&](const char* symbol) {
        const Symbol* s = lib.symbol(symbol);
        if (!s) return;
        for (const auto& sp : s->sounds) {
            if (!sp.soundRef || shownAsLine.count(sp.sound)) continue;
            if (!sp.soundRef->words) { out.push_back({symbol, sp.frame, "word timings", "sound '" + sp.sound + "' has none"}); continue; }
            std::vector<std::string> texts;
            for (const auto& sentence : sp.soundRef->words->sentences) texts.push_back(sentence.text);
            if (texts.empty()) out.push_back({symbol, sp.frame, "word timings", "'" + sp.sound + "' times no sentence"});
            if (std::string why = timings::broken(sp.soundRef->words->sentences, texts, clipMs(*sp.soundRef)); !why.empty())
                out.push_back({symbol, sp.frame, "word timings", "'" + sp.sound + "': " + why});
        }
    };
    for (const auto& tr : contract::tracks()) trackSounds(tr.symbol);
    for (const auto& g : contract::grammarTracks()) trackSounds(g.symbol);
}

// A caption keeps clear of every other text its clip shows on the same frames.
void ruleCaptionsClear(const Library& lib, Out& out) {
    for (const auto& [name, s] : lib.symbols)
        for (const Placement& c : s.placements) {
            if (c.kind != Placement::Kind::Text || c.text.readAlong.mode != engine::ReadAlong::Mode::Caption) continue;
            // The caption is measured in its pose on its first frame, and each other text on the
            // first frame the two share.
            const engine::Rect box = c.poseAt(c.from).matrix().mapRect(c.text.box);
            for (const Placement& p : s.placements) {
                // Leaves out the caption itself, empty texts, which show nothing, and texts whose
                // frames do not meet the caption's.
                if (&p == &c || p.kind != Placement::Kind::Text || p.text.text.empty() || p.to < c.from || p.from > c.to) continue;
                const engine::Rect other = p.poseAt(std::max(p.from, c.from)).matrix().mapRect(p.text.box);
                // The comparisons are strict, so boxes that only touch do not clash: a caption
                // ending at x = 100 is clear of a text beginning at 100. Two captions that overlap
                // are reported twice, once from each side.
                if (box.x < other.x + other.w && other.x < box.x + box.w && box.y < other.y + other.h && other.y < box.y + box.h)
                    out.push_back({name, std::max(p.from, c.from), "captions clear", "the caption covers the text '" + p.text.text.substr(0, 40) + "'"});
            }
        }
}

void ruleConversationTracks(const Library& lib, Out& out) { expectLineStretches(lib, conversation::kTrackSpans, out); }

// Turns the table round, from lines listed by portrait to one portrait for each line, and then
// walks the lessons counting speakers. Rows are paired with contract::kLessonCounts by position,
// so `lessons` must not have more rows than that table.
void expectLessonTable(const Library& lib, std::span<const conversation::Lesson> lessons, Out& out) {
    const Symbol* t = need(lib, conversation::txtcon_3::kSymbol, "lesson table", out);
    if (!t) return;
    // txtcon_3's frameSets carry the line table: "portrait:LABEL" lists the lines shown with
    // that portrait. The lessons' lines are the logic's own table.
    std::map<int, std::string> portraitOf;
    for (const auto& [name, frames] : t->frameSets) {
        if (name.rfind("portrait:", 0) != 0) continue;
        for (int f : frames) {
            // The finding is made before the entry is overwritten; the later portrait is the one
            // the counts below then use.
            if (portraitOf.count(f)) out.push_back({t->name, f, "lesson table", "line has two portraits"});
            // The 9 is the length of "portrait:", which leaves the bare label.
            portraitOf[f] = name.substr(9);
        }
    }
    const Symbol* root = lib.symbol(lib.rootSymbol);
    const Symbol* persons = root ? symbolOf(lib, *root, "persons") : nullptr;
    int lesson = 0;
    for (const auto& row : lessons) {
        const auto& counts = contract::kLessonCounts[size_t(lesson)];
        ++lesson;
        std::set<std::string> speakers;
        int nophoto = 0;
        for (int line = row.firstLine; line <= row.lastLine; ++line) {
            auto it = portraitOf.find(line);
            if (it == portraitOf.end()) { out.push_back({t->name, line, "lesson table", "line has no portrait label"}); continue; }
            const std::string& p = it->second;
            if (p == "nophoto") { ++nophoto; continue; }
            std::string prefix = "l" + std::to_string(lesson);
            // The digit test keeps lesson 1 from accepting the portraits of lessons 10 and up:
            // "l12a" begins with "l1", but the next character is a digit. A bare "l1" names no
            // speaker and is refused too. The cast is needed because isdigit is undefined for
            // negative char values.
            if (p.rfind(prefix, 0) != 0 || p.size() == prefix.size() || std::isdigit(static_cast<unsigned char>(p[prefix.size()])))
                out.push_back({t->name, line, "lesson table", "portrait '" + p + "' does not carry lesson " + std::to_string(lesson)});
            // A set, so a speaker with many lines counts once. A portrait with the wrong lesson
            // prefix still counts, and may upset the total as well.
            speakers.insert(p);
            if (persons && !persons->frameOfLabel(p)) out.push_back({persons->name, 0, "lesson table", "no portrait label '" + p + "' (line " + std::to_string(line) + ")"});
        }
        if (int(speakers.size()) != counts.portraits)
            out.push_back({t->name, row.firstLine, "lesson table", "lesson " + std::to_string(lesson) + " shows " + std::to_string(speakers.size()) + " speaker portraits; needs " + std::to_string(counts.portraits)});
        if (nophoto != counts.nophoto)
            out.push_back({t->name, row.firstLine, "lesson table", "lesson " + std::to_string(lesson) + " has " + std::to_string(nophoto) + " \"nophoto\" lines; needs " + std::to_string(counts.nophoto)});
    }
    if (persons && !persons->frameOfLabel("nophoto")) out.push_back({persons->name, 0, "lesson table", "no label 'nophoto'"});
    for (const auto& [line, p] : portraitOf)
        if (line > contract::kLines) out.push_back({t->name, line, "lesson table", "a portrait on a frame after line 296"});
}

void ruleLessonTable(const Library& lib, Out& out) { expectLessonTable(lib, conversation::kLessons, out); }

std::vector<std::string> answersOf(const Library& lib, Out& out) {
    std::vector<std::string> answers;
    const Symbol* q = need(lib, quiz::Symbol1copy9_247::kSymbol, "quiz answers", out);
    if (!q) return answers;
    for (const auto& item : quiz::Symbol1copy9_247::kItems) {
        const Symbol* a = symbolOf(lib, *q, std::string(item.answer));
        // A missing field yields an empty answer instead of being skipped, so that the answers
        // keep their places beside the items; quizAnswerProblems then reports it as having no
        // answer.
        answers.push_back(a ? a->textField.text : std::string());
    }
    return answers;
}

// The expected answers and the shown answers are read-only (the learner cannot change what
// is marked against); the learner's own fields are editable.
void ruleQuizFields(const Library& lib, Out& out) {
    const Symbol* q = lib.symbol(quiz::Symbol1copy9_247::kSymbol);
    if (!q) return;
    for (const auto& item : quiz::Symbol1copy9_247::kItems)
        for (const auto& [name, editable] : {std::pair{item.answer, false}, std::pair{item.shown, false}, std::pair{item.entry, true}}) {
            const Symbol* f = symbolOf(lib, *q, std::string(name));
            // The item's number takes the frame's place in the finding. Only text fields that are
            // found are judged.
            if (f && f->kind == Kind::TextField && f->textField.editable != editable)
                out.push_back({q->name, item.number, "quiz field kind", "'" + std::string(name) + "' must be " + (editable ? "editable" : "read-only")});
        }
}

void ruleQuiz(const Library& lib, Out& out) {
    auto answers = answersOf(lib, out);
    // An empty list means the quiz symbol is missing, which answersOf has already reported. The
    // totals checked next make sense only for the full 20 answers.
    if (answers.size() != 20) return;
    for (const auto& p : quizAnswerProblems(answers)) out.push_back({quiz::Symbol1copy9_247::kSymbol, 0, "quiz answers", p});
}

}  // namespace

// Works on plain strings, apart from a library. Problems of single answers come first, followed by
// the totals over the whole set.
std::vector<std::string> quizAnswerProblems(const std::vector<std::string>& answers) {
    std::vector<std::string> p;
    const auto items = contract::quizItems();
    int byWords[5] = {0, 0, 0, 0, 0}, capitals = 0, apostrophes = 0;
    for (size_t i = 0; i < answers.size() && i < items.size(); ++i) {
        const std::string& a = answers[i];
        const std::string item = "item " + std::to_string(items[i]);
        // An empty answer skips the rest, which also keeps front() and back() off an empty string.
        // It then lowers the totals, so it can cause a second problem below.
        if (a.empty()) { p.push_back(item + ": no answer"); continue; }
        if (a.front() == ' ' || a.back() == ' ') p.push_back(item + ": space at an end");
        if (a.find("  ") != std::string::npos) p.push_back(item + ": words must be separated by single spaces");
        if (std::string(".,;:!?").find(a.back()) != std::string::npos) p.push_back(item + ": closing punctuation");
        // These three bytes are the curved apostrophe in UTF-8. It is not counted with the plain
        // ones, so an answer using it may also make the apostrophe total wrong.
        if (a.find("\xE2\x80\x99") != std::string::npos) p.push_back(item + ": a typographic apostrophe; use the plain one");
        // Counts spaces, so "in the end" has 2 spaces and 3 words. A doubled or outer space adds a
        // word, and such an answer can land in the wrong group.
        int words = 1 + int(std::count(a.begin(), a.end(), ' '));
        if (words < 1 || words > 4) p.push_back(item + ": " + std::to_string(words) + " words; one to four expected");
        else ++byWords[words];
        for (size_t k = 0; k < a.size(); ++k)
            if (std::isupper(static_cast<unsigned char>(a[k]))) {
                if (k == 0) ++capitals;
                else p.push_back(item + ": a capital letter inside the answer");
            }
        if (a.find('\'') != std::string::npos) ++apostrophes;
    }
    // Indexed by number of words, with entry 0 unused. The wanted numbers 3, 6, 6 and 5 add up to
    // the 20 answers.
    const int want[5] = {0, 3, 6, 6, 5};
    for (int w = 1; w <= 4; ++w)
        if (byWords[w] != want[w]) p.push_back(std::to_string(byWords[w]) + " answers of " + std::to_string(w) + " word(s); needs " + std::to_string(want[w]));
    if (capitals != 1) p.push_back(std::to_string(capitals) + " answers begin with a capital letter; needs exactly one");
    if (apostrophes != 1) p.push_back(std::to_string(apostrophes) + " answers contain an apostrophe; needs exactly one");
    // Items count from 1 and the vector from 0, hence 5 and 6. The size test lets shorter lists be
    // passed in.
    if (answers.size() >= 7 && answers[5] != answers[6]) p.push_back("items 6 and 7 must expect the same phrase");
    return p;
}

// Gives checkTextsFit, which returns its own list, the shape the rule table needs.
void ruleTextsFit(const Library& lib, Out& out) {
    for (Finding& f : checkTextsFit(lib)) out.push_back(std::move(f));
}

const std::vector<CheckRule>& checkRules() {
    // The order here is the order of the findings in a report. The rules do not read each other's
    // findings, so a new one can go anywhere, but it takes effect only once it is listed here.
    static const std::vector<CheckRule> rules = {
        {"root", ruleRoot},
        {"the logic's needs", ruleLogicNeeds},
        {"placed once on the root", ruleFoundBySymbol},
        {"start-up order", ruleStartup},
        {"volume range", ruleVolumeRange},
        {"grammar board", ruleGrammarBoard},
        {"labels", ruleLabels},
        {"delay runs", ruleDelay},
        {"conversation tracks", ruleConversationTracks},
        {"grammar tracks", ruleGrammarTracks},
        {"narration fits", ruleNarrationFits},
        {"word timings", ruleWordTimings},
        {"captions clear", ruleCaptionsClear},
        {"lesson table", ruleLessonTable},
        {"quiz answers", ruleQuiz},
        {"quiz fields", ruleQuizFields},
        {"panels cover", rulePanelsCover},
        {"texts fit", ruleTextsFit},
    };
    return rules;
}

std::vector<Finding> checkNeeds(const Library& lib, const engine::ContentNeeds& needs) {
    std::vector<Finding> out;
    expectNeeds(lib, needs, out);
    return out;
}

// Lets a caller try countdown settings other than kRuns against the same library.
std::vector<Finding> checkDelayRuns(const Library& lib, const std::vector<conversation::delaytime_8::Run>& runs) {
    std::vector<Finding> out;
    expectDelayRuns(lib, runs, out);
    return out;
}

std::vector<Finding> checkLessonChoices(const Library& lib, const std::vector<shell::Symbol187_43::LessonChoice>& choices) {
    std::vector<Finding> out;
    expectLessonChoices(lib, choices, out);
    return out;
}

std::vector<Finding> checkLineStretches(const Library& lib, std::span<const conversation::TrackSpan> spans) {
    std::vector<Finding> out;
    expectLineStretches(lib, spans, out);
    return out;
}

std::vector<Finding> checkLessonTable(const Library& lib, std::span<const conversation::Lesson> lessons) {
    std::vector<Finding> out;
    expectLessonTable(lib, lessons, out);
    return out;
}

// Runs every rule even after findings. An empty result means that no rule objected.
std::vector<Finding> checkLibrary(const Library& lib) {
    std::vector<Finding> out;
    for (const auto& r : checkRules()) r.run(lib, out);
    return out;
}

// A folder that cannot be loaded comes back as a problem, not as a finding, so callers must tell a
// failed load from a bundle that loaded and broke some rules.
engine::Result<std::vector<Finding>> checkBundle(const std::string& folder) {
    auto loaded = bundle::load(folder);
    if (!loaded) return loaded.problem();
    return checkLibrary(*loaded.value());
}

}  // namespace coursec
