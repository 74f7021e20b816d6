/*
 * Runs one shared action on each title frame, which stops the title and sends the picture clip to
 * the matching lesson.
 */
#include "shell/lesson_title.h"

#include <string>

namespace shell {

LessonTitle::LessonTitle(engine::Clip& clip) : Logic(clip) {
    for (const TitleFrame& t : kTitleFrames) action(t.frame, &LessonTitle::titleAction);
}

void LessonTitle::titleAction() {
    // Frame 7 reads index 6, so the table must stay in frame order without gaps.
    const TitleFrame& title = kTitleFrames[size_t(clip().currentFrame() - 1)];
    const bool atCreation = !created_;
    created_ = true;
    if (title.pictureBeforeStop) showPicture(title.picture);
    self().stop();
    if (!title.pictureBeforeStop && !atCreation) showPicture(title.picture);
}

void LessonTitle::showPicture(std::string_view label) { at("conver1").gotoAndStop(std::string(label)); }

}  // namespace shell
