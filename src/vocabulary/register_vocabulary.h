// Binds the logic classes of the vocabulary pages to their symbols.
#pragma once

namespace engine {
class LogicRegistry;
}

namespace vocabulary {

void registerClasses(engine::LogicRegistry& registry);

}  // namespace vocabulary
