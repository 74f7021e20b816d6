/*
 * Passes one registry through each area of the course in turn, so that it collects the classes of
 * them all.
 */
#include "course/register.h"

#include <string_view>

#include "conversation/register_conversation.h"
#include "engine/logic.h"
#include "grammar/register_grammar.h"
#include "quiz/register_quiz.h"
#include "recorder/register_recorder.h"
#include "shell/main_timeline.h"
#include "shell/register_shell.h"
#include "vocabulary/register_vocabulary.h"

namespace course {

// Compared as a string view because two plain char pointers would compare addresses, not text.
static_assert(std::string_view(shell::MainTimeline::kSymbol) == kRootSymbol, "the root's logic names the root symbol");

void registerAll(engine::LogicRegistry& registry) {
    shell::registerClasses(registry);
    conversation::registerClasses(registry);
    grammar::registerClasses(registry);
    vocabulary::registerClasses(registry);
    quiz::registerClasses(registry);
    recorder::registerClasses(registry);
}

}  // namespace course
