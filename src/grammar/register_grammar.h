// Binds the logic classes of the grammar board, its tabs, stages, slide decks and narration tracks to their symbols.
#pragma once

namespace engine {
class LogicRegistry;
}

namespace grammar {

void registerClasses(engine::LogicRegistry& registry);

}  // namespace grammar
