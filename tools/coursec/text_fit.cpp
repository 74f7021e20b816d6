#include "text_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>

#include "engine/utf8.h"
#include "render/text_layout.h"

namespace coursec {

namespace {

using engine::Placement;
using engine::Rect;

constexpr const char* kRule = "texts fit";
// Less than this (in design pixels) is rounding, not a text out of place.
constexpr float kSlack = 0.5f;

// A text as the screen sets it: the area its lines cover, in the clip's own units before
// its pose, and the first of its characters its typeface has no glyph for.
struct Set {
    const Placement* placement = nullptr;
    Rect ink;
    size_t lines = 0;
    float widest = 0;
    std::optional<size_t> unset;  // the byte offset of that character
};

std::string quoted(const std::string& text) {
    std::string s = text.substr(0, text.find('\n'));
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return "\"" + s + "\"";
}

std::string px(float v) { return std::to_string(int(std::lround(v))); }

// How far a line inks: the spaces a wrapped line ends with take room but draw nothing.
float inkedWidth(const render::LaidLine& l, const std::string& text) {
    size_t n = l.bytes.size();
    while (n > 0 && text[l.bytes[n - 1]] == ' ') --n;
    return n == l.bytes.size() ? l.width : n == 0 ? 0 : l.pen[n];
}

std::optional<Set> setText(render::TextLayouter& layouter, const Placement& p) {
    const engine::TextDef& t = p.text;
    if (t.text.empty()) return std::nullopt;
    render::TextLayout laid = layouter.layout(t.text, t.style, t.box, true);
    if (!laid.font || laid.lines.empty()) return std::nullopt;  // no font: the loader has said so
    Set s{&p, {}, laid.lines.size(), 0};
    float left = t.box.x + t.box.w, right = t.box.x;
    for (const render::LaidLine& l : laid.lines) {
        const float width = inkedWidth(l, t.text);
        left = std::min(left, l.x);
        right = std::max(right, l.x + width);
        s.widest = std::max(s.widest, width);
        for (size_t g = 0; g < l.glyphs.size() && !s.unset; ++g)
            if (l.glyphs[g] == 0) s.unset = l.bytes[g];
    }
    const float height = laid.ascent + float(laid.lines.size() - 1) * laid.lineStep + laid.descent;
    s.ink = {left, t.box.y, std::max(0.0f, right - left), height};
    return s;
}

// The box a text is set in is its room: no line is wider, and the lines end above its foot.
void expectInsideBox(const std::string& clip, const Set& s, std::vector<Finding>& out) {
    const engine::TextDef& t = s.placement->text;
    std::string what = "text " + quoted(t.text);
    if (s.widest > t.box.w + kSlack)
        out.push_back({clip, s.placement->from, kRule,
                       what + " has a line " + px(s.widest) + " px wide in a box " + px(t.box.w) + " px wide"});
    if (s.ink.h > t.box.h + kSlack)
        out.push_back({clip, s.placement->from, kRule,
                       what + " needs " + px(s.ink.h) + " px for its " + std::to_string(s.lines) + " line(s) in a box " +
                           px(t.box.h) + " px high"});
}

// Every character shows: the typeface has a glyph for each (the bundle carries the typefaces
// cut down to the course's characters).
void expectEveryGlyph(const std::string& clip, const Set& s, std::vector<Finding>& out) {
    if (!s.unset) return;
    const std::string& text = s.placement->text.text;
    size_t end = *s.unset;
    const char32_t c = engine::nextUtf8(text, end);
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
    out.push_back({clip, s.placement->from, kRule,
                   "text " + quoted(text) + " holds " + code + " \"" + text.substr(*s.unset, end - *s.unset) +
                       "\", which its typeface " + s.placement->text.style.font + " has no glyph for"});
}

bool overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > kSlack && h > kSlack;
}

// The frames on which two texts' relative places can change: where both start to show, and
// every key of either inside the frames they share.
std::set<int> framesToCompare(const Placement& a, const Placement& b, int from, int to) {
    std::set<int> frames{from, to};
    for (const Placement* p : {&a, &b})
        for (const auto& k : p->keys)
            if (k.frame >= from && k.frame <= to) frames.insert(k.frame);
    return frames;
}

void expectApart(const std::string& clip, const Set& a, const Set& b, std::vector<Finding>& out) {
    const Placement& p = *a.placement;
    const Placement& q = *b.placement;
    if (p.text.text == q.text.text) return;  // one text drawn twice: a shadow under its text
    const int from = std::max(p.from, q.from), to = std::min(p.to, q.to);
    if (from > to) return;
    for (int f : framesToCompare(p, q, from, to)) {
        const engine::Pose pp = p.poseAt(f), qp = q.poseAt(f);
        if (pp.alpha <= 0 || qp.alpha <= 0) continue;  // one of them does not show yet
        if (!overlap(pp.matrix().mapRect(a.ink), qp.matrix().mapRect(b.ink))) continue;
        out.push_back({clip, f, kRule, "text " + quoted(p.text.text) + " runs into text " + quoted(q.text.text)});
        return;
    }
}

}  // namespace

std::vector<Finding> checkTextsFit(const engine::Library& lib) {
    std::vector<Finding> out;
    render::TextLayouter layouter;
    layouter.init(lib);
    for (const auto& [name, symbol] : lib.symbols) {
        std::vector<Set> texts;
        for (const Placement& p : symbol.placements)
            if (p.kind == Placement::Kind::Text)
                if (auto s = setText(layouter, p)) texts.push_back(*s);
        for (size_t i = 0; i < texts.size(); ++i) {
            expectInsideBox(name, texts[i], out);
            expectEveryGlyph(name, texts[i], out);
            for (size_t j = i + 1; j < texts.size(); ++j) expectApart(name, texts[i], texts[j], out);
        }
    }
    return out;
}

}  // namespace coursec
