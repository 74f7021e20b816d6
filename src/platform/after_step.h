// What a backend does after each step of the runner (and after the input it hands over), in
// the stage's terms, for the backend to carry out on its own window or page: whether the
// frame shown must be drawn, the pointer's cursor, where a field taking typing lies, points of
// the output in stage units, and the back key's default. The desktop window and the browser
// page each keep one, so the two cannot come to differ.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/engine.h"
#include "platform/runner.h"

namespace platform {

class AfterStep {
public:
    explicit AfterStep(const engine::Library& library) : library_(&library) {}

    // Whether the frame shown changed since it was drawn, or the output asked to be drawn.
    bool mustDraw(const Runner& runner) const { return redraw_ || runner.shownRevision() != drawnRevision_; }
    // Whether the output itself asked (resized, exposed, read back), whatever the frame.
    bool redrawAsked() const { return redraw_; }
    void redraw() { redraw_ = true; }
    // The frame shown is on the output now.
    void drawn(const Runner& runner) {
        drawnRevision_ = runner.shownRevision();
        redraw_ = false;
    }

    // The engine's cursor, when it differs from the one last handed out.
    std::optional<engine::Cursor> cursorChange(const engine::Engine& engine);

    // When a field starts or stops taking typing: whether one does, and where it lies (stage
    // units), so that input methods and on-screen keyboards keep it in view.
    struct TextEntry {
        bool typing = false;
        engine::Rect field;
    };
    std::optional<TextEntry> textEntryChange(const engine::Engine& engine);

    // A point of an output of width x height in stage units: exact fit from the top-left,
    // each axis scaled alone. Fractions of the output are points of a 1 x 1 output.
    engine::Point stagePoint(float x, float y, int width = 1, int height = 1) const;

    // Hands a key to the engine, then does its default unless the logic cancelled it: the
    // back key leaves, as on a phone. Returns whether the logic cancelled it.
    static bool keyDown(engine::Engine& engine, const engine::KeyEvent& key, engine::DeviceServices& services);

private:
    const engine::Library* library_;
    uint64_t drawnRevision_ = 0;
    bool redraw_ = true;
    engine::Cursor cursor_ = engine::Cursor::Arrow;
    bool typing_ = false;
};

}  // namespace platform
