/*
 * Registers five classes by type alone, then one shared class once per resting symbol.
 */
#include "shell/register_shell.h"

#include "engine/logic.h"
#include "shell/about_panel.h"
#include "shell/lesson_menu.h"
#include "shell/lesson_title.h"
#include "shell/main_timeline.h"
#include "shell/rests_on_first_frame.h"
#include "shell/volume_control.h"

namespace shell {

void registerClasses(engine::LogicRegistry& registry) {
    registry.addEach<MainTimeline, Symbol154_242, Symbol187_43, lessontitel_271, Symbol179_72>();
    // RestsOnFirstFrame declares no symbol or needs itself, so both are passed for each name.
    for (const char* symbol : kRestingSymbols) registry.add<RestsOnFirstFrame>(symbol, restingNeeds(symbol));
}

}  // namespace shell
