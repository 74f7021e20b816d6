// Keyboard use of the controls the pointer works: a focus ring and a table of shortcuts.
//
// Nothing here is a behaviour of its own. Tab and Shift+Tab move a ring through the controls
// on screen (clip buttons, push buttons, editable text fields, sliders) in reading order; Enter
// clicks the control in the ring, and the arrows move a slider in it a tenth of its range with
// the thumb-drag event a drag would give. Space is never the ring's: the table gives it one
// meaning wherever the ring stands. The ring shows only once a key has moved it, and a
// pointer press takes it away. When the ring leaves a control that its own click covered (a
// panel it opened), the ring goes back to that control once the panel has closed. A shortcut
// names a control by its instance path and clicks it. Either way the click is the one a
// pointer pressed and released over the control would give, and it happens only where the
// pointer could give it: the control is alive, seen, not covered at its centre and answers
// clicks.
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
    // A control was clicked, by the pointer or a key: what it opens may cover it.
    void clicked(Clip& control);
    // The control in the ring, if it is still on screen.
    Clip* ringed() const;
    // The ring's drawing, on top of everything, while a control is in it.
    void draw(DisplayList& list) const;

    // The controls the ring passes through, in its order.
    std::vector<Clip*> ringOrder() const;

private:
    void moveRing(bool backwards);
    void rememberCovered();
    bool clickShortcut(const std::string& key, bool typing);
    bool matchesField(const std::string& pattern, std::string& number) const;

    Engine& engine_;
    const std::vector<Shortcut>& shortcuts_;
    // Handles of clips: empty once the clip is discarded. The ring settles lazily (a panel
    // closes between keys), hence mutable.
    mutable std::shared_ptr<Clip*> ring_;
    // The controls the ring left while a panel they opened covered them, the latest last.
    mutable std::vector<std::shared_ptr<Clip*>> returns_;
    std::shared_ptr<Clip*> lastClicked_;
    // One ring drawing per size, so that successive display lists differ whenever the ring
    // moves or changes size.
    mutable std::map<std::pair<int, int>, Placement> ringShapes_;
};

}  // namespace engine
