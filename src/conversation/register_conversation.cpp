#include "conversation/register_conversation.h"

#include "conversation/conversation_text.h"
#include "conversation/delay_countdown.h"
#include "conversation/narration_tracks.h"
#include "engine/logic.h"

namespace conversation {

void registerClasses(engine::LogicRegistry& registry) {
    registry.add<txtcon_3>();
    registry.add<mysound_229>();
    registry.add<mysound2_230>();
    registry.add<mysound3_231>();
    registry.add<delaytime_8>();
}

}  // namespace conversation
