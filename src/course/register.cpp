#include "course/register.h"

#include <string_view>

#include "conversation/delay_countdown.h"
#include "conversation/narration_tracks.h"
#include "conversation/conversation_text.h"
#include "engine/logic.h"
#include "grammar/register_grammar.h"
#include "quiz/register_quiz.h"
#include "recorder/register_recorder.h"
#include "vocabulary/register_vocabulary.h"
#include "shell/lesson_title.h"
#include "shell/main_timeline.h"
#include "shell/rests_on_first_frame.h"
#include "shell/about_panel.h"
#include "shell/volume_control.h"
#include "shell/lesson_menu.h"

namespace course {

static_assert(std::string_view(shell::MainTimeline::kSymbol) == kRootSymbol, "the root's logic names the root symbol");

void registerAll(engine::LogicRegistry& registry) {
    registry.add<shell::MainTimeline>();
    registry.add<shell::Symbol154_242>();
    registry.add<shell::Symbol187_43>();
    registry.add<shell::lessontitel_271>();
    registry.add<shell::Symbol179_72>();
    registry.add<conversation::txtcon_3>();
    registry.add<conversation::mysound_229>();
    registry.add<conversation::mysound2_230>();
    registry.add<conversation::mysound3_231>();
    registry.add<conversation::delaytime_8>();
    for (const char* symbol : shell::kRestingSymbols) registry.add<shell::RestsOnFirstFrame>(symbol, shell::restingNeeds(symbol));
    grammar::registerClasses(registry);
    vocabulary::registerClasses(registry);
    quiz::registerClasses(registry);
    recorder::registerClasses(registry);
}

}  // namespace course
