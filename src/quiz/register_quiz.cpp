/*
 * Enters the two content-named classes in the registry, which binds logic by them.
 */
#include "quiz/register_quiz.h"

#include "engine/logic.h"
#include "quiz/quiz_panel.h"
#include "quiz/quiz_pages.h"

namespace quiz {

void registerClasses(engine::LogicRegistry& registry) { registry.addEach<Symbol148copy_245, Symbol1copy9_247>(); }

}  // namespace quiz
