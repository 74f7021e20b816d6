#include "quiz/register_quiz.h"

#include "engine/logic.h"
#include "quiz/symbol148copy_245.h"
#include "quiz/symbol1copy9_247.h"

namespace quiz {

void registerClasses(engine::LogicRegistry& registry) {
    registry.add<Symbol148copy_245>();
    registry.add<Symbol1copy9_247>();
}

}  // namespace quiz
