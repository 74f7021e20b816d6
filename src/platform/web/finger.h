// A finger covers far more of a phone's screen than the point the browser reports, and the
// course's controls, drawn for a desktop's pointer, come out smaller than a thumb on a phone.
// A touch that lands on no control therefore goes to the nearest control within the finger's
// reach; one that lands on a control stays where it is, so neighbouring controls keep every
// point they draw. A control covered by another drawing is no nearer for it: hit testing
// finds the cover first.
#pragma once

#include "engine/engine.h"

namespace platform::web {

// The control a touch at `at` reaches: the one under it, else the nearest control whose drawing
// lies within the ellipse of radii `reach` around it (design units). Returns the point to send
// the pointer to: `at` itself when nothing nearer is reached.
engine::Point fingerReach(const engine::Engine& engine, engine::Point at, engine::Point reach);

// The control under `at` (a clip with pointer handlers, or one holding the drawing there), or
// null.
const engine::Clip* controlAt(const engine::Engine& engine, engine::Point at);

}  // namespace platform::web
