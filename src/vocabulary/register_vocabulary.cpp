/*
 * Registers the vocabulary class by type alone; it inherits kSymbol and needs().
 */
#include "vocabulary/register_vocabulary.h"

#include "engine/logic.h"
#include "vocabulary/vocabulary_pages.h"

namespace vocabulary {

void registerClasses(engine::LogicRegistry& registry) { registry.add<Symbol139_199>(); }

}  // namespace vocabulary
