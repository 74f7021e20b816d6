// Binds the logic classes of the voice recorder panel to their symbols.
#pragma once

namespace engine {
class LogicRegistry;
}

namespace recorder {

void registerClasses(engine::LogicRegistry& registry);

}  // namespace recorder
