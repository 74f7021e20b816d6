// Binds the logic classes of the quiz panel and its pages to their symbols.
#pragma once

namespace engine {
class LogicRegistry;
}

namespace quiz {

void registerClasses(engine::LogicRegistry& registry);

}  // namespace quiz
