/*
 * Ties the recorder panel's symbols to their logic: labels and the limit note share a class that
 * stops them once, messages get one that loops.
 */
#include "recorder/register_recorder.h"

#include "engine/logic.h"
#include "recorder/recorder_panel.h"
#include "recorder/toggle_looks.h"

namespace recorder {

void registerClasses(engine::LogicRegistry& registry) {
    registry.add<Symbol148_211>();
    for (const char* symbol : kToggleLabelSymbols) registry.add<RestsFromCreation>(symbol);
    registry.add<RestsFromCreation>(kLimitNoteSymbol);
    for (const char* symbol : kToggleMessageSymbols) registry.add<RunningMessage>(symbol);
}

}  // namespace recorder
