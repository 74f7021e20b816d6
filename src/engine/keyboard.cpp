#include "keyboard.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine.h"

namespace engine {

// ---- the shortcut table -------------------------------------------------------------------

namespace {

const char* const kShortcutKeys[] = {"left", "right", "up", "down", "space", "enter", "escape"};

// The table's name of a key, or "" for a key no shortcut can name.
std::string keyName(const KeyEvent& e) {
    switch (e.key) {
        case Key::Left: return "left";
        case Key::Right: return "right";
        case Key::Up: return "up";
        case Key::Down: return "down";
        case Key::Enter: return "enter";
        case Key::Escape: return "escape";
        case Key::Character: return e.character == U' ' ? "space" : "";
        default: return "";
    }
}

// "a > b/c" and "/a/b/c" name the same clip; both become "a/b/c".
std::string normalPath(std::string_view path) {
    std::string out;
    for (const auto& name : Engine::pathNames(path)) out += (out.empty() ? "" : "/") + name;
    return out;
}

}  // namespace

bool isShortcutKey(std::string_view name) {
    return std::find(std::begin(kShortcutKeys), std::end(kShortcutKeys), name) != std::end(kShortcutKeys);
}

Result<std::vector<Shortcut>> parseShortcuts(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<Shortcut> out;
    int number = 0;
    auto fault = [&](const std::string& what) { return Problem{.what = "line " + std::to_string(number) + ": " + what}; };
    for (std::string line; std::getline(in, line);) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        if (w.size() < 2) return fault("a shortcut needs a key and a control");
        Shortcut s;
        s.key = w[0];
        if (!isShortcutKey(s.key)) return fault("unknown key '" + s.key + "'");
        s.control = normalPath(w[1]);
        for (size_t i = 2; i < w.size(); ++i) {
            if (w[i] == "in-field") {
                if (i + 1 >= w.size()) return fault("in-field needs a text field pattern");
                s.inField = normalPath(w[++i]);
            } else if (w[i] == "while-playing") {
                while (i + 1 < w.size() && w[i + 1] != "in-field") s.whilePlaying.push_back(normalPath(w[++i]));
                if (s.whilePlaying.empty()) return fault("while-playing needs at least one clip");
            } else {
                return fault("unknown condition '" + w[i] + "'");
            }
        }
        const bool starred = s.control.find('*') != std::string::npos;
        if (starred && s.inField.find('*') == std::string::npos)
            return fault("'*' in the control needs an in-field pattern with '*'");
        out.push_back(std::move(s));
    }
    return out;
}

// ---- the ring -----------------------------------------------------------------------------

namespace {

bool answersClicks(const Clip& c) {
    if (c.textField()) return c.textField()->editable();
    return !c.handlers(PointerKind::Click).empty();
}

// What the ring passes through: controls that answer clicks, editable fields and sliders.
bool takesTheRing(const Clip& c) { return answersClicks(c) || c.slider(); }

// One control in the ring's order, or a clip holding several, with what it draws.
struct RingNode {
    Clip* control = nullptr;  // null for a holder
    Rect box;
    std::vector<RingNode> inside;
};

// Reading order: rows from the top (an item joins a row when its top lies in the upper half
// of the row's first item), and left to right within a row.
void readingOrder(std::vector<RingNode>& nodes) {
    std::stable_sort(nodes.begin(), nodes.end(), [](const RingNode& a, const RingNode& b) { return a.box.y < b.box.y; });
    for (size_t start = 0; start < nodes.size();) {
        const Rect& first = nodes[start].box;
        size_t end = start + 1;
        while (end < nodes.size() && nodes[end].box.y < first.y + first.h / 2) ++end;
        std::stable_sort(nodes.begin() + long(start), nodes.begin() + long(end),
                         [](const RingNode& a, const RingNode& b) { return a.box.x < b.box.x; });
        start = end;
    }
}

// The ring's nodes among `clip`'s children: controls in reading order, and the controls held by
// one clip kept together in the place of that clip.
std::vector<RingNode> ringNodes(const Engine& engine, Clip& clip) {
    std::vector<RingNode> nodes;
    for (const auto& owned : clip.children()) {
        Clip& c = *owned;
        if (!c.alive() || !c.visible()) continue;
        RingNode node;
        node.inside = ringNodes(engine, c);
        // A clip that holds controls of its own and hears their clicks on their way out is no
        // control of the ring; the ones it holds are.
        if (node.inside.empty() && takesTheRing(c) && engine.reachable(c)) {
            node.control = &c;
            node.box = engine.bounds(c);
        } else if (node.inside.empty()) {
            continue;
        }
        for (const RingNode& n : node.inside) node.box = node.box.united(n.box);
        readingOrder(node.inside);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

void flatten(const std::vector<RingNode>& nodes, std::vector<Clip*>& out) {
    for (const RingNode& n : nodes) {
        if (n.control) out.push_back(n.control);
        flatten(n.inside, out);
    }
}

}  // namespace

Keyboard::Keyboard(Engine& engine, const std::vector<Shortcut>& shortcuts) : engine_(engine), shortcuts_(shortcuts) {}

std::vector<Clip*> Keyboard::ringOrder() const {
    std::vector<Clip*> out;
    if (!engine_.root()) return out;
    std::vector<RingNode> nodes = ringNodes(engine_, *engine_.root());
    readingOrder(nodes);
    flatten(nodes, out);
    return out;
}

// A ring whose control has gone (the panel it stood in has closed) returns to the control
// the ring left for that panel, once it can be reached again.
Clip* Keyboard::ringed() const {
    Clip* c = ring_ ? *ring_ : nullptr;
    if (c && c->alive() && takesTheRing(*c) && engine_.reachable(*c)) return c;
    if (c && c->alive()) return nullptr;  // still there, only covered or faded for now
    while (!returns_.empty()) {
        std::shared_ptr<Clip*> back = returns_.back();
        Clip* r = *back;
        if (!r || !r->alive()) {
            returns_.pop_back();
            continue;
        }
        if (!ring_ || !takesTheRing(*r) || !engine_.reachable(*r)) return nullptr;
        returns_.pop_back();
        ring_ = back;
        return r;
    }
    return nullptr;
}

void Keyboard::moveRing(bool backwards) {
    std::vector<Clip*> order = ringOrder();
    if (order.empty()) {
        ring_.reset();
        return;
    }
    // From the control in the ring, or else from the field the pointer gave the focus.
    Clip* from = ringed() ? ringed() : engine_.focused();
    rememberCovered();
    auto at = std::find(order.begin(), order.end(), from);
    long n = long(order.size()), i = at == order.end() ? (backwards ? 0 : -1) : long(at - order.begin());
    Clip* next = order[size_t(((i + (backwards ? -1 : 1)) % n + n) % n)];
    ring_ = next->handle();
    // A field in the ring takes the typing; any other control leaves no field focused.
    engine_.focus(next->textField() ? next : nullptr);
    engine_.markVisualChange();
}

// The ring leaves a control that something opened over it (its own click, by key or pointer,
// opened a panel): that control takes the ring back once what covers it has gone.
void Keyboard::rememberCovered() {
    Clip* c = ring_ && *ring_ ? *ring_ : (lastClicked_ ? *lastClicked_ : nullptr);
    if (!c || !c->alive() || engine_.reachable(*c)) return;
    std::shared_ptr<Clip*> h = c->handle();
    std::erase_if(returns_, [&](const std::shared_ptr<Clip*>& r) { return !*r || *r == c; });
    returns_.push_back(h);
}

void Keyboard::clicked(Clip& control) {
    lastClicked_ = control.handle();
}

bool Keyboard::matchesField(const std::string& pattern, std::string& number) const {
    Clip* field = engine_.focused();
    if (!field) return false;
    const std::string path = normalPath(field->path());
    const size_t star = pattern.find('*');
    if (star == std::string::npos) return path == pattern;
    const std::string head = pattern.substr(0, star), tail = pattern.substr(star + 1);
    if (path.size() <= head.size() + tail.size() || path.compare(0, head.size(), head) != 0 ||
        path.compare(path.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    number = path.substr(head.size(), path.size() - head.size() - tail.size());
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Keyboard::clickShortcut(const std::string& key, bool typing) {
    if (typing && key != "enter" && key != "escape") return false;
    for (const Shortcut& s : shortcuts_) {
        if (s.key != key) continue;
        std::string number;
        if (!s.inField.empty() && !matchesField(s.inField, number)) continue;
        if (!s.whilePlaying.empty() && std::none_of(s.whilePlaying.begin(), s.whilePlaying.end(), [&](const std::string& p) {
                Clip* c = engine_.find(p);
                return c && c->playing();
            }))
            continue;
        std::string path = s.control;
        if (size_t star = path.find('*'); star != std::string::npos) path.replace(star, 1, number);
        Clip* control = engine_.find(path);
        if (!control || !control->alive() || !answersClicks(*control) || !engine_.reachable(*control)) continue;
        engine_.click(*control);
        return true;
    }
    return false;
}

bool Keyboard::keyDown(const KeyEvent& event) {
    Clip* field = engine_.focused();
    const bool typing = field && field->textField() && field->textField()->editable();
    if (event.key == Key::Tab) {
        moveRing(event.shift);
        return true;
    }
    const std::string key = keyName(event);
    if (key.empty()) return false;
    // The arrows move a slider in the ring a tenth of its range, as a drag of its thumb would.
    Clip* c = ringed();
    if (c && c->slider() && (key == "left" || key == "right" || key == "up" || key == "down")) {
        Slider& s = *c->slider();
        const double step = (s.maximum() - s.minimum()) / 10;
        s.dragTo(s.value() + (key == "left" || key == "down" ? -step : step));
        engine_.markVisualChange();
        return true;
    }
    // Enter clicks the control in the ring; in a field it is left to the table. Space is the
    // table's alone (play or pause), wherever the ring stands.
    if (c && answersClicks(*c) && !c->textField() && key == "enter") {
        engine_.click(*c);
        return true;
    }
    return clickShortcut(key, typing);
}

void Keyboard::draw(DisplayList& list) const {
    Clip* c = ringed();
    if (!c) return;
    const float gap = 5;
    Rect b = engine_.bounds(*c);
    b = {b.x - gap, b.y - gap, b.w + 2 * gap, b.h + 2 * gap};
    auto size = std::make_pair(int(std::lround(b.w)), int(std::lround(b.h)));
    auto [it, made] = ringShapes_.try_emplace(size);
    Placement& ring = it->second;
    if (made) {
        ring.kind = Placement::Kind::Shape;
        ring.shape.kind = ShapeDef::Kind::RoundRect;
        ring.shape.box = {0, 0, float(size.first), float(size.second)};
        ring.shape.radius = 10;
        ring.shape.fill = {0, 0, 0, 0};
        ring.shape.stroke = {245, 158, 11, 255};  // amber: plain on the dark screen and the light panels
        ring.shape.strokeWidth = 4;
        ring.keys = {{1, Pose{}}};
        ring.hit = false;
    }
    DrawItem item;
    item.kind = DrawItem::Kind::Shape;
    item.matrix = Matrix::translate(std::round(b.x), std::round(b.y));
    item.placement = &ring;
    list.items.push_back(std::move(item));
}

}  // namespace engine
