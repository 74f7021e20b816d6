#include "quiz/register_quiz.h"

#include "engine/logic.h"

namespace quiz {

void registerClasses(engine::LogicRegistry& registry) {
    (void)registry;
}

}  // namespace quiz
