/*
 * Compares one symbol of a library with the needs stated for its logic and gathers the misses as
 * records, so one run can report several. unmetNeeds drives it: frame counts first, then labels,
 * then the children. For a child, the placements under its name are gathered, standingOne picks
 * the one that covers the range, and only a child that passes has its creation frame and labels
 * checked. Frames count from 1, which leaves 0 free to mean none.
 */
#include "content_needs.h"

namespace engine {

namespace {

using Out = std::vector<UnmetNeed>;

// Both bounds are inclusive, and equal bounds pin the label to one frame. A label that is absent
// is reported with frame 0, one in the wrong place with the frame it stands on.
void expectLabel(const Symbol& s, const std::string& label, int lo, int hi, Out& out) {
    const int f = s.frameOfLabel(label);
    if (!f) {
        out.push_back({s.name, 0, "labels", "no label '" + label + "'"});
        return;
    }
    if (f < lo || f > hi)
        out.push_back({s.name, f, "labels." + label,
                       "label '" + label + "' must stand on " +
                           (lo == hi ? "frame " + std::to_string(lo)
                                     : "frames " + std::to_string(lo) + " to " + std::to_string(hi))});
}

// A child the logic needs of its symbol `parent`: it must stand as one object on every frame
// of its range, as the kind and symbol the class names. Returns its placement when it does.
const Placement* expectChild(const Library& lib, const Symbol& parent, const ContentNeeds::Child& c, Out& out) {
    // Returning null lets a caller report and leave in one statement; the kind and symbol checks
    // below ignore it so that both can report.
    auto fail = [&](int frame, std::string what) {
        out.push_back({parent.name, frame, "placements", std::move(what)});
        return nullptr;
    };
    // With 10 frames, a child needed on 5 to 12 stops here, before its placements are searched.
    if (c.to > parent.frameCount || c.from > parent.frameCount)
        return fail(0, "has " + std::to_string(parent.frameCount) + " frames; '" + c.instance + "' is needed up to frame " +
                           std::to_string(c.to));
    std::string why;
    const Placement* p = standingOne(placementsNamed(parent, c.instance), c.from, c.to, why);
    if (!p) return fail(c.from, "'" + c.instance + "' " + why);
    const Symbol* s = lib.symbol(p->symbol);
    if (!s) return fail(c.from, "'" + c.instance + "' names no symbol");
    // The kind and symbol checks only add to `out`, so an unchanged size means that both passed.
    const size_t before = out.size();
    if (s->kind != c.kind)
        fail(c.from, "'" + c.instance + "' is a " + kindName(s->kind) + ", not a " + kindName(c.kind));
    if (!c.symbol.empty() && p->symbol != c.symbol)
        fail(c.from, "'" + c.instance + "' is symbol '" + p->symbol + "'; its class needs '" + c.symbol + "'");
    return out.size() == before ? p : nullptr;
}

}  // namespace

const char* kindName(Symbol::Kind k) {
    switch (k) {
        case Symbol::Kind::Clip: return "clip";
        case Symbol::Kind::Button: return "button";
        case Symbol::Kind::TextField: return "textfield";
        case Symbol::Kind::Slider: return "slider";
    }
    return "?";
}

// The pointers lead into `s.placements` and hold only while that vector is unchanged.
std::vector<const Placement*> placementsNamed(const Symbol& s, const std::string& instance) {
    std::vector<const Placement*> out;
    for (const auto& p : s.placements)
        if (p.kind == Placement::Kind::Child && p.name == instance) out.push_back(&p);
    return out;
}

const Placement* standingOne(const std::vector<const Placement*>& candidates, int from, int to, std::string& why) {
    const Placement* found = nullptr;
    for (const Placement* p : candidates) {
        // Both ends are inclusive: for a range of 5 to 10, a placement on 1 to 4 is passed over,
        // while one on 1 to 5 counts.
        if (p->to < from || p->from > to) continue;
        // Two placements fail even if they cover the range between them, such as 1 to 5 and 6 to
        // 10 for a range of 1 to 10.
        if (found) {
            why = "placed twice between frames " + std::to_string(from) + " and " + std::to_string(to);
            return nullptr;
        }
        found = p;
    }
    if (!found) {
        why = "not placed on frame " + std::to_string(from);
        return nullptr;
    }
    if (found->from > from || found->to < to) {
        why = "placed on frames " + std::to_string(found->from) + " to " + std::to_string(found->to) + ", not on all of " +
              std::to_string(from) + " to " + std::to_string(to);
        return nullptr;
    }
    return found;
}

std::vector<UnmetNeed> unmetNeeds(const Library& lib, const ContentNeeds& n) {
    Out out;
    const Symbol* s = lib.symbol(n.symbol);
    // Everything below reads the symbol, so its absence is the sole result.
    if (!s) return {{n.symbol, 0, "", "symbol missing"}};
    if (n.frames && s->frameCount != n.frames)
        out.push_back({n.symbol, 0, "frames",
                       "has " + std::to_string(s->frameCount) + " frames; its logic counts on " + std::to_string(n.frames)});
    if (s->frameCount < n.leastFrames)
        out.push_back({n.symbol, 0, "frames",
                       "has " + std::to_string(s->frameCount) + " frames; its logic goes to frame " + std::to_string(n.leastFrames)});
    // A label with frame 7 gets the range 7 to 7; frame 0 widens it to the whole symbol.
    for (const auto& label : n.labels)
        expectLabel(*s, label.name, label.frame ? label.frame : 1, label.frame ? label.frame : s->frameCount, out);
    for (const auto& c : n.children) {
        const Placement* p = expectChild(lib, *s, c, out);
        if (!p) continue;
        // A placement on 3 to 20 covers a need from frame 5 and passes expectChild, but its object
        // already exists by frame 5, so it is reported here.
        if (c.appearsOn && p->from != c.from)
            out.push_back({n.symbol, c.from, "placements",
                           "'" + c.instance + "' must be created on frame " + std::to_string(c.from) +
                               ", where its logic wires it, not on frame " + std::to_string(p->from)});
        // These labels belong to the child's own timeline, so the range is its frame count and a
        // miss names the child's symbol.
        if (const Symbol* cs = lib.symbol(p->symbol))
            for (const auto& label : c.labels) expectLabel(*cs, label, 1, cs->frameCount, out);
    }
    return out;
}

}  // namespace engine
