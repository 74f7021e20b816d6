/*
 * Ties the panel's rest to frame 1 and its exit wiring to the open frame.
 */
#include "shell/about_panel.h"

namespace shell {

AboutPanel::AboutPanel(engine::Clip& clip) : Panel(clip) {
    action(1, &AboutPanel::rest);
    action(kOpenFrame, &AboutPanel::open);
}

void AboutPanel::open() { standOpen(kExit, kOpenFrame); }

}  // namespace shell
