/*
 * Turns the table of lesson choices into click handlers, and each click into a fixed series of
 * clip jumps. Start-up runs first, because it is what wires the buttons and parks the text and
 * title clips on their start-up frames.
 */
#include "shell/lesson_menu.h"

#include <string>

#include "conversation/transport.h"
#include "conversation/conversation_text.h"
#include "shell/lesson_title.h"

namespace shell {

LessonMenu::LessonMenu(engine::Clip& clip) : Logic(clip) { action(1, &LessonMenu::startUp); }

void LessonMenu::startUp() {
    self().stop();
    for (const LessonChoice& choice : kChoices) wireLessonButton(choice);
    at("txtcon").gotoAndStop(conversation::ConversationText::kStartupFrame);
    at("lessontitel").gotoAndStop(LessonTitle::kStartupFrame);
    conversation::delayReset(engine());
}

void LessonMenu::wireLessonButton(const LessonChoice& choice) {
    engine::ClipRef button = child(buttonOf(choice));
    wireHoverToggle(button, engine::PointerKind::Leave);
    // The handler keeps a reference to the row, which stays valid because kChoices has static
    // storage; a temporary row would dangle.
    onPointer(button, engine::PointerKind::Click, "chooseLesson", [this, &choice] { choose(choice); });
}

void LessonMenu::choose(const LessonChoice& choice) {
    engine::ClipRef txtcon = at("txtcon");
    // Lesson 1 has an empty label and goes to frame 1; lesson 2 goes to label "l2".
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
