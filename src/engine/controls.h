// The engine's own controls: the text field's editing model and the slider's value.
//
// Text is UTF-8 and kept exactly as typed; caret and selection are byte offsets that always
// fall on character boundaries. The platform turns its keyboard and input-method events into
// the calls below, so the same editing works on a desktop, in a browser and headless.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "handlers.h"
#include "symbol.h"

namespace engine {

class TextField {
public:
    explicit TextField(const TextFieldDef& def) : def_(&def), text_(def.text), editable_(def.editable) {}

    const std::string& text() const { return text_; }
    // Replaces the whole text (what the logic does to a read-only answer field).
    void setText(std::string text);
    bool editable() const { return editable_; }
    void setEditable(bool e) { editable_ = e; }
    const TextFieldDef& def() const { return *def_; }

    size_t caret() const { return caret_; }
    size_t anchor() const { return anchor_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::string_view selection() const;

    enum class Move { Left, Right, Home, End };
    // Editing; each is ignored on a read-only field. `extend` keeps the anchor (shift held).
    void insert(std::string_view utf8);
    void backspace();
    void deleteForward();
    void move(Move m, bool extend = false);
    void selectAll();
    void setCaret(size_t byteOffset, bool extend = false);

    unsigned revision() const { return revision_; }  // changes with every visible change

private:
    void eraseSelection();
    size_t prevBoundary(size_t i) const;
    size_t nextBoundary(size_t i) const;

    const TextFieldDef* def_;
    std::string text_;
    bool editable_;
    size_t caret_ = 0, anchor_ = 0;
    unsigned revision_ = 0;
};

class Slider {
public:
    explicit Slider(const SliderDef& def) : def_(&def), value_(def.value) {}
    const SliderDef& def() const { return *def_; }
    double value() const { return value_; }
    double minimum() const { return def_->min; }
    double maximum() const { return def_->max; }
    // Sets the value without an event (the content's layout, or a programmatic change).
    void setValue(double v);
    // The learner dragged the thumb to `v`: sets the value, then fires the thumb-drag event.
    void dragTo(double v);
    // Where the thumb stands along the track, local units.
    float thumbX() const;
    double valueAtX(float x) const;
    HandlerList<>& thumbDragHandlers() { return thumbDrag_; }

private:
    const SliderDef* def_;
    double value_;
    HandlerList<> thumbDrag_;
};

}  // namespace engine
