/*
 * Edits UTF-8 text by byte offsets, and converts a slider's value to a place on its track and
 * back. Typing and deleting both go through eraseSelection, which leaves caret and anchor
 * together; the public calls then raise the revision, even where nothing was erased.
 */
#include "controls.h"

#include <cmath>

#include <algorithm>

#include "utf8.h"

namespace engine {

// Bytes of the form 10xxxxxx follow a lead byte: in "é" (C3 A9) only A9 matches.
static bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// In "aé", three bytes long, offset 3 steps to 2, inside the "é", and then to its start at 1.
size_t TextField::prevBoundary(size_t i) const {
    if (i == 0) return 0;
    --i;
    while (i > 0 && isContinuation(static_cast<unsigned char>(text_[i]))) --i;
    return i;
}

size_t TextField::nextBoundary(size_t i) const {
    if (i >= text_.size()) return text_.size();
    ++i;
    while (i < text_.size() && isContinuation(static_cast<unsigned char>(text_[i]))) ++i;
    return i;
}

void TextField::setText(std::string text) {
    text_ = validUtf8(text);
    caret_ = anchor_ = text_.size();
    ++revision_;
}

// The view points into `text_`, so it must not be kept across an edit.
std::string_view TextField::selection() const {
    size_t a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    return std::string_view(text_).substr(a, b - a);
}

// Leaves the revision to its callers. Without a selection it erases zero bytes.
void TextField::eraseSelection() {
    size_t a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    text_.erase(a, b - a);
    caret_ = anchor_ = a;
}

void TextField::insert(std::string_view utf8) {
    if (!editable_) return;
    std::string clean;
    for (char c : validUtf8(utf8))
        if (c != '\n' && c != '\r') clean += c;  // entry fields hold one line
    // `clean` is already a copy here, so `utf8` may be a view of the selection being erased.
    eraseSelection();
    text_.insert(caret_, clean);
    caret_ = anchor_ = caret_ + clean.size();
    ++revision_;
}

void TextField::backspace() {
    if (!editable_) return;
    // Selecting the character before the caret lets one erase serve both cases; at offset 0 the
    // selection stays empty.
    if (!hasSelection()) anchor_ = prevBoundary(caret_);
    eraseSelection();
    ++revision_;
}

void TextField::deleteForward() {
    if (!editable_) return;
    if (!hasSelection()) anchor_ = nextBoundary(caret_);
    eraseSelection();
    ++revision_;
}

void TextField::move(Move m, bool extend) {
    size_t to = caret_;
    switch (m) {
        case Move::Left:
            // Without shift, a selection collapses to its edge instead of stepping: with caret 5
            // and anchor 2, Left goes to 2 and Right to 5.
            to = (!extend && hasSelection()) ? std::min(caret_, anchor_) : prevBoundary(caret_);
            break;
        case Move::Right:
            to = (!extend && hasSelection()) ? std::max(caret_, anchor_) : nextBoundary(caret_);
            break;
        case Move::Home: to = 0; break;
        case Move::End: to = text_.size(); break;
    }
    setCaret(to, extend);
}

void TextField::selectAll() {
    anchor_ = 0;
    caret_ = text_.size();
    ++revision_;
}

void TextField::setCaret(size_t offset, bool extend) {
    offset = std::min(offset, text_.size());
    // An offset inside a character moves back to its first byte; the end of the text has no byte
    // to test.
    while (offset > 0 && offset < text_.size() && isContinuation(static_cast<unsigned char>(text_[offset])))
        --offset;
    caret_ = offset;
    if (!extend) anchor_ = offset;
    ++revision_;
}

void Slider::setValue(double v) {
    // A slider may run downwards, with min above max, and std::clamp needs its bounds in order.
    value_ = std::clamp(v, double(std::min(def_->min, def_->max)), double(std::max(def_->min, def_->max)));
}

void Slider::dragTo(double v) {
    if (!std::isfinite(v)) return;  // a drag to no number moves nothing
    setValue(v);
    thumbDrag_.call();
}

float Slider::thumbX() const {
    double span = def_->max - def_->min;
    if (span == 0) return 0;
    // The signs cancel on a downward slider: min 10, max 0, value 7.5 and length 200 give 0.25 of
    // the track, or 50.
    return float((value_ - def_->min) / span * def_->length);
}

// The inverse of thumbX: on that same slider x 50 gives 7.5, and an x beyond the track gives the
// value at its nearer end.
double Slider::valueAtX(float x) const {
    if (def_->length <= 0) return def_->min;
    double t = std::clamp(double(x) / def_->length, 0.0, 1.0);
    return def_->min + t * (def_->max - def_->min);
}

}  // namespace engine
