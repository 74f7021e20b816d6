// Keyboard use of the controls the pointer works: a focus ring and a table of shortcuts.
//
// Nothing here is a behaviour of its own. Tab and Shift+Tab move a ring through the controls
// on screen (clip buttons, push buttons, editable text fields, sliders) in reading order; Enter
// or Space clicks the control in the ring, and the arrows move a slider in it a tenth of its
// range with the thumb-drag event a drag would give. A shortcut names a control by its instance path and clicks
// it. Either way the click is the one a pointer pressed and released over the control would
// give, and it happens only where the pointer could give it: the control is alive, seen, not
// covered at its centre and answers clicks.
//
// The shortcut table is course content, one row a line:
//
//   KEY CONTROL [while-playing PATH...] [in-field PATTERN]
//
// KEY is left, right, up, down, space, enter or escape. A row applies while any of the
// `while-playing` clips plays, and while the text field with the focus matches the `in-field`
// pattern, whose '*' stands for a run of digits that then replaces the '*' in CONTROL (the
// number of a quiz item, say). Rows are tried in order; the first that clicks uses the key.
// While a text field has the focus, only enter and escape rows apply: other keys edit text.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display_list.h"
#include "shortcut.h"
#include "symbol.h"

namespace engine {

class Clip;
class Engine;
struct KeyEvent;

class Keyboard {
public:
    Keyboard(Engine& engine, const std::vector<Shortcut>& shortcuts);

    // Returns true when the key moved the ring or clicked a control.
    bool keyDown(const KeyEvent& event);
    // The pointer took over: the ring goes away.
    void pointerUsed() { ring_.reset(); }
    // The control in the ring, if it is still on screen.
    Clip* ringed() const;
    // The ring's drawing, on top of everything, while a control is in it.
    void draw(DisplayList& list) const;

    // The controls the ring passes through, in its order.
    std::vector<Clip*> ringOrder() const;

private:
    void moveRing(bool backwards);
    bool clickShortcut(const std::string& key, bool typing);
    bool matchesField(const std::string& pattern, std::string& number) const;

    Engine& engine_;
    const std::vector<Shortcut>& shortcuts_;
    std::shared_ptr<Clip*> ring_;  // the clip's own handle: empty once it is discarded
    // One ring drawing per size, so that successive display lists differ whenever the ring
    // moves or changes size.
    mutable std::map<std::pair<int, int>, Placement> ringShapes_;
};

}  // namespace engine
