// Binds the logic classes of the main screen (its wiring, the lesson menu, the lesson title,
// the About panel, the volume control and the clips resting on their first frame) to their symbols.
#pragma once

namespace engine {
class LogicRegistry;
}

namespace shell {

void registerClasses(engine::LogicRegistry& registry);

}  // namespace shell
