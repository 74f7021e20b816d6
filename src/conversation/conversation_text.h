// `txtcon`: the conversation text, one conversation line per frame (frames 1 to 296).
//
// Every line frame has the same line action, driven by that line's record in the line table
// (see line_table.h): on title lines the title goes to the lesson's title frame; `txtcon`
// stops on the line; the line's narration track goes to the line's cue label and plays; the
// portrait goes to the line's portrait label. The frame `txtcon` stands on is the current
// line: nothing else holds it. Frames after 296 carry no action, so after the pause that
// follows line 296 `txtcon` plays through them and wraps to line 1.
#pragma once

#include "conversation/line_table.h"
#include "engine/logic.h"

namespace conversation {

class ConversationText : public engine::Logic<ConversationText> {
public:
    static constexpr const char* kSymbol = "txtcon_3";
    // The start-up frame, beyond the lines, where the lesson menu holds the text until a
    // lesson is chosen: it carries no action, so no line starts at launch.
    static constexpr int kStartupFrame = 327;
    static_assert(kStartupFrame > kLineCount);
    explicit ConversationText(engine::Clip& clip);
    // The start-up frame; frames after it do no harm.
    static engine::ContentNeeds needs() { return {kSymbol, 0, {}, {}, kStartupFrame}; }
    const LineTable& lines() const { return lines_; }

private:
    void lineAction();

    LineTable lines_;
};

// The content's class, by which the bundle binds this logic.
class txtcon_3 final : public ConversationText { public: using ConversationText::ConversationText; };

}  // namespace conversation
