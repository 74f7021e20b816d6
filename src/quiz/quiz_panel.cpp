/*
 * Ties the panel's rest and open frames to their actions, giving the open one its exit control.
 */
#include "quiz/quiz_panel.h"

namespace quiz {

QuizPanel::QuizPanel(engine::Clip& clip) : Panel(clip) {
    action(kRestFrame, &QuizPanel::rest);
    action(kOpenFrame, &QuizPanel::open);
}

void QuizPanel::open() { standOpen(kExit, kClosingFrame); }

}  // namespace quiz
