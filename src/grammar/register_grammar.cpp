#include "grammar/register_grammar.h"

#include "engine/logic.h"

namespace grammar {

void registerClasses(engine::LogicRegistry& registry) {
    (void)registry;
}

}  // namespace grammar
