#include "recorder/register_recorder.h"

#include "engine/logic.h"

namespace recorder {

void registerClasses(engine::LogicRegistry& registry) {
    (void)registry;
}

}  // namespace recorder
