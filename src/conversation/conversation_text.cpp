#include "conversation/conversation_text.h"

namespace conversation {

ConversationText::ConversationText(engine::Clip& clip) : Logic(clip), lines_(buildLineTable(clip.symbol().frameSets)) {
    for (int line = 1; line <= kLineCount; ++line) action(line, &ConversationText::lineAction);
}

void ConversationText::lineAction() {
    // The engine runs an action only while the clip stands on the action's frame.
    const LineRecord& line = lines_[size_t(clip().currentFrame() - 1)];
    if (line.title != kNoTitle) at("lessontitel").gotoAndStop(line.title);
    self().stop();
    at(trackName(line.track)).gotoAndPlay(line.cueLabel);
    at("persons").gotoAndStop(line.portraitLabel);
}

}  // namespace conversation
