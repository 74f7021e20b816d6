#include "vocabulary/register_vocabulary.h"

#include "engine/logic.h"

namespace vocabulary {

void registerClasses(engine::LogicRegistry& registry) {
    (void)registry;
}

}  // namespace vocabulary
