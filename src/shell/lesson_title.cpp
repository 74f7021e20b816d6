#include "shell/lesson_title.h"

#include <string>

namespace shell {

lessontitel_271::lessontitel_271(engine::Clip& clip) : Logic(clip) {
    for (const TitleFrame& t : kTitleFrames) action(t.frame, &lessontitel_271::titleAction);
}

void lessontitel_271::titleAction() {
    const TitleFrame& title = kTitleFrames[size_t(clip().currentFrame() - 1)];
    const bool atCreation = !created_;
    created_ = true;
    if (title.pictureBeforeStop) showPicture(title.picture);
    self().stop();
    if (!title.pictureBeforeStop && !atCreation) showPicture(title.picture);
}

void lessontitel_271::showPicture(std::string_view label) { at("conver1").gotoAndStop(std::string(label)); }

}  // namespace shell
