#include "shell/lesson_menu.h"

#include <string>

#include "conversation/transport.h"
#include "conversation/conversation_text.h"
#include "shell/lesson_title.h"

namespace shell {

Symbol187_43::Symbol187_43(engine::Clip& clip) : Logic(clip) { action(1, &Symbol187_43::startUp); }

void Symbol187_43::startUp() {
    self().stop();
    for (const LessonChoice& choice : kChoices) wireLessonButton(choice);
    at("txtcon").gotoAndStop(conversation::txtcon_3::kStartupFrame);
    at("lessontitel").gotoAndStop(lessontitel_271::kStartupFrame);
    conversation::delayReset(engine());
}

void Symbol187_43::wireLessonButton(const LessonChoice& choice) {
    engine::ClipRef button = child(buttonOf(choice));
    wireHoverToggle(button, engine::PointerKind::Leave);
    onPointer(button, engine::PointerKind::Click, "chooseLesson", [this, &choice] { choose(choice); });
}

void Symbol187_43::choose(const LessonChoice& choice) {
    engine::ClipRef txtcon = at("txtcon");
    if (choice.firstLine.empty())
        txtcon.gotoAndStop(choice.firstLineFrame);
    else
        txtcon.gotoAndStop(std::string(choice.firstLine));
    at("lessontitel").gotoAndStop(choice.lesson);
    conversation::delayReset(engine());
    for (const Move& move : choice.moves) at(move.clip).gotoAndStop(std::string(move.label));
    for (std::string_view track : choice.tracksStopped)
        if (!track.empty()) at(track).stop();
}

}  // namespace shell
