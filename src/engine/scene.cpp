// What clips draw: the display list, hit testing and bounds all walk the same layers.
#include <algorithm>
#include <cmath>

#include "engine.h"

namespace engine {

namespace {

// Local rectangle of a drawing placement.
Rect drawingBox(const Placement& p) {
    switch (p.kind) {
        case Placement::Kind::Bitmap: return p.bitmap.box;
        case Placement::Kind::Shape: {
            Rect r = p.shape.box;
            float s = p.shape.strokeWidth / 2;
            return {r.x - s, r.y - s, r.w + 2 * s, r.h + 2 * s};
        }
        case Placement::Kind::Text: return p.text.box;
        case Placement::Kind::Child: break;
    }
    return {};
}

bool drawingContains(const Placement& p, Point local) {
    if (p.kind == Placement::Kind::Shape && p.shape.kind == ShapeDef::Kind::Ellipse) {
        const Rect& r = p.shape.box;
        if (r.empty()) return false;
        float dx = (local.x - (r.x + r.w / 2)) / (r.w / 2), dy = (local.y - (r.y + r.h / 2)) / (r.h / 2);
        return dx * dx + dy * dy <= 1;
    }
    return drawingBox(p).contains(local);
}

ColorTransform alphaOf(const Pose& pose) {
    ColorTransform c;
    c.mul[3] = pose.alpha;
    return c;
}

// Visits a clip's layers at its current frame, bottom to top.
struct LayerVisitor {
    virtual ~LayerVisitor() = default;
    // A drawing with its matrix relative to the clip.
    virtual void drawing(const Placement& p, const Matrix& local, const ColorTransform& fade) = 0;
    virtual void field(const Clip& clip) = 0;
    virtual void child(Clip& child) = 0;
};

void visitDrawings(const std::vector<Placement>& list, const Matrix& offset, LayerVisitor& v) {
    for (const Placement& p : list) {
        Pose pose = p.poseAt(1);
        v.drawing(p, offset * pose.matrix(), alphaOf(pose));
    }
}

// The drawings a button shows for its look now.
const std::vector<Placement>& buttonLook(const Clip& clip) {
    const ButtonDef& b = clip.symbol().button;
    if (clip.buttonLook() == Clip::ButtonLook::Down && !b.down.empty()) return b.down;
    if (clip.buttonLook() != Clip::ButtonLook::Up && !b.over.empty()) return b.over;
    return b.up;
}

void visitLayers(Clip& clip, LayerVisitor& v) {
    const Symbol& s = clip.symbol();
    switch (s.kind) {
        case Symbol::Kind::Button: visitDrawings(buttonLook(clip), {}, v); return;
        case Symbol::Kind::TextField: v.field(clip); return;
        case Symbol::Kind::Slider: {
            visitDrawings(s.slider.track, {}, v);
            visitDrawings(s.slider.thumb, Matrix::translate(clip.slider()->thumbX(), 0), v);
            return;
        }
        case Symbol::Kind::Clip: break;
    }
    const int frame = clip.currentFrame();
    s.forEachPlacementAt(frame, [&](uint32_t index) {
        const Placement& p = s.placements[index];
        if (p.kind != Placement::Kind::Child) {
            Pose pose = p.poseAt(frame);
            v.drawing(p, pose.matrix(), alphaOf(pose));
            return;
        }
        if (Clip* c = clip.childOfPlacement(index); c && c->alive()) v.child(*c);
    });
}

struct ListBuilder : LayerVisitor {
    DisplayList& out;
    const Engine& engine;
    Matrix world;
    ColorTransform color;
    ListBuilder(DisplayList& o, const Engine& e) : out(o), engine(e) {}

    void drawing(const Placement& p, const Matrix& local, const ColorTransform& fade) override {
        DrawItem item;
        item.kind = p.kind == Placement::Kind::Bitmap ? DrawItem::Kind::Bitmap
                  : p.kind == Placement::Kind::Text   ? DrawItem::Kind::Text
                                                      : DrawItem::Kind::Shape;
        item.matrix = world * local;
        item.color = color.after(fade);
        item.placement = &p;
        if (p.kind == Placement::Kind::Text && p.text.readAlong.mode != ReadAlong::Mode::None) readAlong(p.text.readAlong, p.text.text, item);
        out.items.push_back(std::move(item));
    }
    // Lights the word heard; a caption shows the sentence heard, and nothing while none is. A
    // text of its own lights only words of its own text.
    void readAlong(const ReadAlong& r, const std::string& own, DrawItem& item) const {
        if (!engine.readAlong()) return;
        const Engine::Heard heard = engine.heard(r.soundRefs);
        if (!heard.sound || !heard.sound->words) return;
        const ReadPoint at = readPoint(*heard.sound->words, heard.ms, engine.frameMilliseconds());
        if (at.sentence < 0) return;
        const TimedSentence& sentence = heard.sound->words->sentences[size_t(at.sentence)];
        if (r.mode == ReadAlong::Mode::Words && sentence.text != own) return;
        const bool caption = r.mode == ReadAlong::Mode::Caption;
        if (caption) item.text = at.turn ? r.turn + " " + sentence.text : sentence.text;
        if (at.turn) {
            if (caption) item.litTo = int(r.turn.size());  // the prompt: the learner's turn
        } else if (at.word >= 0) {
            item.litFrom = int(sentence.words[size_t(at.word)].from);
            item.litTo = int(sentence.words[size_t(at.word)].to);
        }
    }
    void field(const Clip& clip) override {
        const TextField& f = *clip.textField();
        DrawItem item;
        item.kind = DrawItem::Kind::TextField;
        item.matrix = world;
        item.color = color;
        item.field = &f.def();
        item.text = f.def().showsMicrophoneProblem ? engine.microphone().problem() : f.text();
        if (engine.focused() == &clip && f.editable()) {
            item.caret = int(f.caret());
            item.selectionStart = int(std::min(f.caret(), f.anchor()));
            item.selectionEnd = int(std::max(f.caret(), f.anchor()));
        }
        out.items.push_back(std::move(item));
    }
    void child(Clip& c) override {
        if (!c.visible()) return;
        Matrix savedWorld = world;
        ColorTransform savedColor = color;
        Pose pose = c.pose();
        world = world * pose.matrix();
        color = color.after(c.tint().after(alphaOf(pose)));
        visitLayers(c, *this);
        world = savedWorld;
        color = savedColor;
    }
};

// Whether a fully opaque pixel drawn under `c` would still show: the fades and tints above a
// drawing that leave nothing of it on screen also take away its pointer input.
bool shows(const ColorTransform& c) { return c.apply(3, 255) > 0; }

// Finds the topmost clip whose drawing lies under a point, looking from the top down and
// stopping at the first drawing there. Only what can be seen takes the pointer: a hidden clip,
// and a drawing faded or tinted to nothing, are passed through, but for a covering drawing
// (a panel's backdrop), which takes it however faded. A clip whose own pointer input
// is off is passed through too; its children still count. A button takes the pointer through
// its hit shapes where it has them, a slider also through its thumb and track.
class HitFinder {
public:
    explicit HitFinder(Point p) : point_(p) {}

    // The clip found within `c` (drawn with `world` and `color`), or null.
    Clip* find(Clip& c, const Matrix& world, const ColorTransform& color) const {
        const Symbol& s = c.symbol();
        const bool own = c.pointerEnabled();
        switch (s.kind) {
            case Symbol::Kind::Button: {
                const auto& shapes = s.button.hit.empty() ? buttonLook(c) : s.button.hit;
                return own && anyUnder(shapes, {}, world, color) ? &c : nullptr;
            }
            case Symbol::Kind::TextField:
                return own && shows(color) && under(c.textField()->def().box, world) ? &c : nullptr;
            case Symbol::Kind::Slider: return own && sliderUnder(c, world, color) ? &c : nullptr;
            case Symbol::Kind::Clip: break;
        }
        Clip* found = nullptr;
        const int frame = c.currentFrame();
        s.forEachPlacementAtTopFirst(frame, [&](uint32_t index) {
            const Placement& p = s.placements[index];
            if (p.kind != Placement::Kind::Child) {
                if (own && drawingUnder(p, p.poseAt(frame), {}, world, color)) found = &c;
            } else if (Clip* child = c.childOfPlacement(index); child && child->alive() && child->visible()) {
                const Pose pose = child->pose();
                found = find(*child, world * pose.matrix(), color.after(child->tint().after(alphaOf(pose))));
            }
            return found == nullptr;
        });
        return found;
    }

private:
    bool under(const Rect& local, const Matrix& m) const {
        return m.invertible() && local.contains(m.inverse().apply(point_));
    }
    bool drawingUnder(const Placement& p, const Pose& pose, const Matrix& offset, const Matrix& world,
                      const ColorTransform& color) const {
        if (!p.hit) return false;
        // Where it lies first: most drawings are elsewhere, and few are faded to nothing.
        const Matrix m = world * (offset * pose.matrix());
        return m.invertible() && drawingContains(p, m.inverse().apply(point_)) &&
               (p.cover || shows(color.after(alphaOf(pose))));
    }
    // Drawings placed as a button's or a slider's are, on their frame 1.
    bool anyUnder(const std::vector<Placement>& list, const Matrix& offset, const Matrix& world,
                  const ColorTransform& color) const {
        return std::any_of(list.begin(), list.end(),
                           [&](const Placement& p) { return drawingUnder(p, p.poseAt(1), offset, world, color); });
    }
    bool sliderUnder(const Clip& c, const Matrix& world, const ColorTransform& color) const {
        const SliderDef& d = c.symbol().slider;
        const float thumbX = c.slider()->thumbX();
        Rect thumb = d.thumbHit;
        thumb.x += thumbX;
        const Rect track{0, thumb.y, d.length, thumb.h};
        return (shows(color) && (under(thumb, world) || under(track, world))) ||
               anyUnder(d.thumb, Matrix::translate(thumbX, 0), world, color) || anyUnder(d.track, {}, world, color);
    }

    Point point_;
};

struct BoundsFinder : LayerVisitor {
    Matrix world;
    Rect box;
    void drawing(const Placement& p, const Matrix& local, const ColorTransform&) override {
        box = box.united((world * local).mapRect(drawingBox(p)));
    }
    void field(const Clip& clip) override { box = box.united(world.mapRect(clip.textField()->def().box)); }
    void child(Clip& c) override {
        Matrix saved = world;
        world = world * c.localMatrix();
        visitLayers(c, *this);
        world = saved;
    }
};

}  // namespace

DisplayList Engine::displayList() const {
    DisplayList list;
    list.width = library_->width;
    list.height = library_->height;
    if (root_ && root_->visible()) {
        ListBuilder builder(list, *this);
        builder.color = root_->tint();
        visitLayers(*root_, builder);
    }
    keyboard_->draw(list);
    return list;
}

Clip* Engine::hitTest(Point p) const {
    if (!root_ || !root_->visible()) return nullptr;
    return HitFinder(p).find(*root_, {}, root_->tint());
}

Rect Engine::bounds(const Clip& clip) const {
    BoundsFinder finder;
    finder.world = clip.worldMatrix();
    visitLayers(const_cast<Clip&>(clip), finder);
    return finder.box;
}

}  // namespace engine
