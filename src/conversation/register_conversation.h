// Binds the logic classes of the conversations (the conversation text, its narration tracks
// and the delay countdown) to their symbols.
#pragma once

namespace engine {
class LogicRegistry;
}

namespace conversation {

void registerClasses(engine::LogicRegistry& registry);

}  // namespace conversation
