/*
 * Turns the engine's lasting state into changes: the cursor and typing queries answer only when
 * the value differs from the one remembered, and remember the new one, so a caller must act on
 * each answer because it is not repeated.
 */
#include "after_step.h"

#include <algorithm>

namespace platform {

std::optional<engine::Cursor> AfterStep::cursorChange(const engine::Engine& engine) {
    const engine::Cursor c = engine.cursor();
    if (c == cursor_) return std::nullopt;
    cursor_ = c;
    return c;
}

std::optional<AfterStep::TextEntry> AfterStep::textEntryChange(const engine::Engine& engine) {
    engine::Clip* focus = engine.focused();
    const bool typing = focus && focus->textField() && focus->textField()->editable();
    if (typing == typing_) return std::nullopt;
    typing_ = typing;
    if (!typing) return TextEntry{};
    return TextEntry{.typing = true, .field = engine.bounds(*focus)};
}

engine::Point AfterStep::stagePoint(float x, float y, int width, int height) const {
    // On a stage 400 wide, x = 200 of an 800 wide output gives 100. A size of zero counts as 1,
    // which avoids dividing by zero.
    return {x * float(library_->width) / float(std::max(1, width)),
            y * float(library_->height) / float(std::max(1, height))};
}

bool AfterStep::keyDown(engine::Engine& engine, const engine::KeyEvent& key, engine::DeviceServices& services) {
    const bool cancelled = engine.keyDown(key);
    if (!cancelled && key.key == engine::Key::Back) services.leave(0);
    return cancelled;
}

}  // namespace platform
