/*
 * Prepares a library of symbols for playing and answers questions about single frames of them.
 * Linking turns names into pointers, puts placements in drawing order, indexes where each timeline
 * changes, and then refuses symbols that contain themselves or nest too deeply. The frame
 * comparisons read those indexes, so they mean something only after linking. The stored pointers
 * aim at entries of the library's own symbols and sounds and hold only while those entries stay in
 * place. Linking stops at the first problem, which leaves the library partly linked.
 */
#include "symbol.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>

namespace engine {

// Holds the first pose before the first key and the last pose after the last key, and blends in
// between: with keys on frames 1 and 11, frame 6 gives t = 0.5. The division cannot be by zero,
// because the loop gets to a pair only when `frame` is at or past k0, and k1 lies beyond `frame`.
Pose Placement::poseAt(int frame) const {
    if (keys.empty()) return {};
    if (frame <= keys.front().frame) return keys.front().pose;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& k0 = keys[i - 1];
        const Key& k1 = keys[i];
        if (frame < k1.frame) {
            float t = float(frame - k0.frame) / float(k1.frame - k0.frame);
            return Pose::lerp(k0.pose, k1.pose, t);
        }
    }
    return keys.back().pose;
}

namespace {
// Lookups return references, so a miss needs an object that outlives the call.
const std::string kNoLabel;
const std::vector<int> kNoFrames;
}  // namespace

const std::string& Symbol::labelOf(int frame) const {
    auto it = labelByFrame.find(frame);
    return it == labelByFrame.end() ? kNoLabel : it->second;
}

// Zero means the label is unknown; linking accepts labels from frame 1 on, so it cannot be
// mistaken for a real one.
int Symbol::frameOfLabel(const std::string& label) const {
    auto it = labels.find(label);
    return it == labels.end() ? 0 : it->second;
}

const std::vector<int>& Symbol::frameSet(const std::string& setName) const {
    auto it = frameSets.find(setName);
    return it == frameSets.end() ? kNoFrames : it->second;
}

// Level 2 of "a.png" is "a.2.png"; level 0 or below is the file itself.
std::string AtlasAsset::levelFile(int level) const {
    if (level <= 0) return file;
    std::string stem = file.ends_with(".png") ? file.substr(0, file.size() - 4) : file;
    return stem + "." + std::to_string(level) + ".png";
}

const Symbol* Library::symbol(const std::string& name) const {
    auto it = symbols.find(name);
    return it == symbols.end() ? nullptr : &it->second;
}

// Finds the last span starting at or before `frame`: with starts 1, 5 and 9, frame 7 lies in span
// 1. Frames before the first start count as span 0.
size_t Symbol::spanOf(int frame) const {
    if (spanStarts.size() <= 1) return 0;
    auto it = std::upper_bound(spanStarts.begin(), spanStarts.end(), frame);
    return it == spanStarts.begin() ? 0 : size_t(it - spanStarts.begin()) - 1;
}

// Needs runs that are sorted and do not overlap. INT32_MAX makes a run that starts on `frame`
// itself sort before the search key, so that the step back lands on it.
static bool inRuns(const std::vector<std::pair<int, int>>& runs, int frame) {
    auto it = std::upper_bound(runs.begin(), runs.end(), std::pair<int, int>{frame, INT32_MAX});
    return it != runs.begin() && std::prev(it)->second >= frame;
}

// Judges only a step of one frame forward and the wrap from the last frame to the first. Other
// jumps count as a change without being compared, unless the frame stays the same.
bool Symbol::looksAlike(int from, int to) const {
    if (to == from + 1) return spanOf(to) == spanOf(from) && !inRuns(movingRuns, to);
    if (to == 1 && from == frameCount) return wrapLooksAlike;
    return to == from;
}

// Spans by a sweep over the placements' first and past-the-last frames.
static void indexSpans(Symbol& s) {
    const int last = std::max(1, s.frameCount);
    std::vector<std::pair<int, uint32_t>> starts, ends;  // (frame, placement)
    // With 10 frames, one placement on frames 3 to 6 gives the bounds 1, 3 and 7.
    std::vector<int> bounds{1};
    for (uint32_t i = 0; i < s.placements.size(); ++i) {
        const Placement& p = s.placements[i];
        // Clipped to the timeline; a placement wholly outside it is left out of the spans.
        const int from = std::max(1, p.from), to = std::min(last, p.to);
        if (from > to) continue;
        starts.push_back({from, i});
        ends.push_back({to + 1, i});
        bounds.push_back(from);
        // A placement that lasts to the end opens no span after the last frame.
        if (to < last) bounds.push_back(to + 1);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    s.spanStarts = bounds;
    s.spanPlacements.assign(bounds.size(), {});
    s.spansListed = true;
    // The lists' size is what the spans share; past a budget proportional to the placements
    // they are dropped, so memory never grows with the square of what the content holds.
    const size_t budget = 16 * s.placements.size() + 4096;
    size_t listed = 0;
    std::vector<uint32_t> covering;  // sorted: drawing order
    size_t a = 0, e = 0;
    for (size_t k = 0; k < bounds.size(); ++k) {
        // The erase finds its entry because a placement's first frame is a bound of its own,
        // earlier than its end, so it was inserted in an earlier round.
        for (; e < ends.size() && ends[e].first <= bounds[k]; ++e)
            covering.erase(std::lower_bound(covering.begin(), covering.end(), ends[e].second));
        for (; a < starts.size() && starts[a].first <= bounds[k]; ++a)
            covering.insert(std::lower_bound(covering.begin(), covering.end(), starts[a].second), starts[a].second);
        listed += covering.size();
        // With 100 placements the budget is 5696 entries. Past it only the lists go; `spanStarts`
        // stays filled, so spanOf still works.
        if (listed > budget) {
            s.spanPlacements.clear();
            s.spansListed = false;
            return;
        }
        s.spanPlacements[k] = covering;
    }
}

static std::vector<uint32_t> coveringAt(const Symbol& s, int frame) {
    std::vector<uint32_t> out;
    s.forEachPlacementAt(frame, [&](uint32_t i) { out.push_back(i); });
    return out;
}

// Between two keys of different poses every frame moves; before the first key and after the
// last the pose holds.
static void indexMovingFrames(Symbol& s) {
    // Each run holds the frames that look different from the frame just before them, first and
    // last included.
    std::vector<std::pair<int, int>> runs;
    for (const Placement& p : s.placements)
        for (size_t k = 1; k < p.keys.size(); ++k) {
            if (p.keys[k - 1].pose == p.keys[k].pose) continue;
            // The placement's own first frame is left out, since a span starts there already. Keys
            // on frames 1 and 10 in a placement on frames 4 to 8 give the run 5 to 8.
            const int first = std::max(p.keys[k - 1].frame + 1, p.from + 1), last = std::min(p.keys[k].frame, p.to);
            if (first <= last) runs.push_back({first, last});
        }
    std::sort(runs.begin(), runs.end());
    s.movingRuns.clear();
    // Joins runs that overlap or touch, as inRuns needs: 2 to 5 and 6 to 9 become 2 to 9. The max
    // keeps the longer end when one run lies inside another.
    for (const auto& r : runs) {
        if (!s.movingRuns.empty() && r.first <= s.movingRuns.back().second + 1)
            s.movingRuns.back().second = std::max(s.movingRuns.back().second, r.second);
        else
            s.movingRuns.push_back(r);
    }
    const int last = std::max(1, s.frameCount);
    const std::vector<uint32_t> first = coveringAt(s, 1);
    // The wrap shows no change only if both frames hold the same placements in the same poses.
    s.wrapLooksAlike = first == coveringAt(s, last);
    for (uint32_t i : first)
        if (!(s.placements[i].poseAt(1) == s.placements[i].poseAt(last))) s.wrapLooksAlike = false;
    // Reads `spanStarts`, so indexSpans must have run first.
    s.stillTimeline = s.spanStarts.size() <= 1 && s.movingRuns.empty();
}

// In drawing order, placements of one depth as they came. Most clips come in order already, and
// the rest are sorted by index, so that each placement (a large value) moves once.
static void sortByDepth(std::vector<Placement>& placements) {
    const auto byDepth = [](const Placement& a, const Placement& b) { return a.depth < b.depth; };
    if (std::is_sorted(placements.begin(), placements.end(), byDepth)) return;
    std::vector<size_t> order(placements.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return placements[a].depth < placements[b].depth; });
    std::vector<Placement> sorted;
    sorted.reserve(placements.size());
    for (size_t i : order) sorted.push_back(std::move(placements[i]));
    placements = std::move(sorted);
}

// Resolves the names one symbol uses and builds its indexes. Child symbols may still be unlinked
// at this point, because only their addresses are taken; cycles are therefore left for
// checkNesting.
static Status linkClip(Library& lib, Symbol& s) {
    auto fault = [&](std::string what) { return Problem{.symbol = s.name, .what = std::move(what)}; };
    s.labelByFrame.clear();
    for (auto& [label, frame] : s.labels) {
        if (frame < 1 || frame > s.frameCount)
            return fault("label '" + label + "' stands on frame " + std::to_string(frame) + ", outside frames 1 to " +
                         std::to_string(s.frameCount));
        // emplace refuses a frame already in the map, which is how a second label on it shows.
        if (!s.labelByFrame.emplace(frame, label).second)
            return fault("frame " + std::to_string(frame) + " carries two labels");
    }
    // Must come before the indexing, because the span lists hold positions in this vector.
    sortByDepth(s.placements);
    for (auto& p : s.placements) {
        if (p.kind != Placement::Kind::Child) continue;
        p.symbolRef = lib.symbol(p.symbol);
        if (!p.symbolRef)
            return fault("child '" + p.name + "' names symbol '" + p.symbol + "', which the bundle does not define");
    }
    for (auto& p : s.placements) {
        ReadAlong& r = p.text.readAlong;
        // Cleared first, so that linking again does not list the sounds twice.
        r.soundRefs.clear();
        if (p.kind != Placement::Kind::Text || r.mode == ReadAlong::Mode::None) continue;
        for (const std::string& id : r.sounds) {
            auto it = lib.sounds.find(id);
            if (it == lib.sounds.end()) return fault("a text reads along with sound '" + id + "', which is not defined");
            r.soundRefs.push_back(&it->second);
        }
    }
    indexSpans(s);
    indexMovingFrames(s);
    for (auto& snd : s.sounds) {
        auto it = lib.sounds.find(snd.sound);
        if (it == lib.sounds.end())
            return fault("sound '" + snd.sound + "' is not defined");
        snd.soundRef = &it->second;
    }
    return Done{};
}

// A symbol that places itself, directly or through its children, would create clips without
// end, and one nested too deeply would exhaust the stack of whatever walks the clip tree.
// Depth-first search over child placements with a stack of its own (the input decides how
// deep it goes); returns the first problem, if any.
namespace {

struct Visit {
    const Symbol* symbol;
    size_t next = 0;  // the placement to look at next
    int depth = 1;    // levels of nesting below and including this symbol, so far
};

// With A, B and C on the stack, `from` 1 and `last` B, the text is "B > C > B".
std::string chainText(const std::vector<Visit>& stack, size_t from, const std::string& last) {
    std::string text;
    for (size_t i = from; i < stack.size(); ++i) text += stack[i].symbol->name + " > ";
    return text + last;
}

// `depthOf` has no entry for a symbol not yet met, kOnStack for one still being walked, and the
// finished depth otherwise. It is shared between calls, so a symbol used in many places is walked
// once.
Status checkNesting(const Symbol& start, std::map<const Symbol*, int>& depthOf) {
    constexpr int kOnStack = -1;
    std::vector<Visit> stack{{&start}};
    depthOf[&start] = kOnStack;
    while (!stack.empty()) {
        Visit& top = stack.back();
        const auto& placements = top.symbol->placements;
        if (top.next < placements.size()) {
            const Placement& p = placements[top.next++];
            if (p.kind != Placement::Kind::Child || !p.symbolRef) continue;
            auto [it, fresh] = depthOf.emplace(p.symbolRef, kOnStack);
            if (fresh) {
                // The push may move the stack's elements, so `top` must not be used after it.
                stack.push_back({p.symbolRef});
            } else if (it->second == kOnStack) {
                // The search ends because a symbol marked kOnStack is still on the stack. Starting
                // there leaves out the symbols that merely lead to the loop.
                size_t from = 0;
                while (stack[from].symbol != p.symbolRef) ++from;
                return Problem{.symbol = p.symbolRef->name,
                               .what = "it places itself through " + chainText(stack, from, p.symbolRef->name)};
            } else {
                // The child was measured earlier: if it is 3 deep, this symbol is at least 4 deep.
                top.depth = std::max(top.depth, it->second + 1);
            }
            continue;
        }
        // A copy, since pop_back destroys what `top` refers to.
        const Visit done = top;
        stack.pop_back();
        // Children finish before their parents, so the symbol named is the first to pass the
        // limit, by exactly one level.
        if (done.depth > kMaxNesting)
            return Problem{.symbol = done.symbol->name,
                           .what = "it nests clips " + std::to_string(done.depth) + " deep; at most " +
                                   std::to_string(kMaxNesting) + " are allowed"};
        depthOf[done.symbol] = done.depth;
        // Where A holds B and B holds C, C finishes with 1, B with 2 and A with 3.
        if (!stack.empty()) stack.back().depth = std::max(stack.back().depth, done.depth + 1);
    }
    return Done{};
}

}  // namespace

Status Library::link() {
    for (auto& [name, s] : symbols) {
        // Filled in before linking, because the problem texts use the name.
        if (s.name.empty()) s.name = name;
        if (auto linked = linkClip(*this, s); !linked) return linked;
    }
    if (!symbol(rootSymbol)) return Problem{.what = "the root symbol '" + rootSymbol + "' is not defined"};
    // Runs once all symbols are linked, as the search follows `symbolRef`. It starts from every
    // symbol not yet measured, so those the root never reaches are checked too.
    std::map<const Symbol*, int> depthOf;
    for (const auto& [name, s] : symbols)
        if (!depthOf.count(&s))
            if (auto nested = checkNesting(s, depthOf); !nested) return nested;
    return Done{};
}

}  // namespace engine
