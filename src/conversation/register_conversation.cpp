/*
 * Hands the registry the classes named after the content's symbols, not the bases that hold most
 * of their logic.
 */
#include "conversation/register_conversation.h"

#include "conversation/conversation_text.h"
#include "conversation/delay_countdown.h"
#include "conversation/narration_tracks.h"
#include "engine/logic.h"

namespace conversation {

void registerClasses(engine::LogicRegistry& registry) {
    registry.addEach<txtcon_3, mysound_229, mysound2_230, mysound3_231, delaytime_8>();
}

}  // namespace conversation
