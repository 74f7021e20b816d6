// `lessontitel`: the lesson title. Frame k (1 to 10) shows lesson k's title; frame 15 shows
// the start-up title and carries no action.
//
// Entering a title frame also brings the conversation picture `conver1` to that lesson, so the
// picture follows the conversation across lesson boundaries. Frame 1 does so too, except at the
// clip's creation (before any lesson is chosen, where the picture stays as the content put it):
// otherwise stepping back from lesson 2 into lesson 1 would leave lesson 2's picture showing.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/logic.h"

namespace shell {

class LessonTitle : public engine::Logic<LessonTitle> {
public:
    static constexpr const char* kSymbol = "lessontitel_271";
    // The start-up title, where the lesson menu puts the title before any lesson is chosen.
    static constexpr int kStartupFrame = 15;
    struct TitleFrame {
        int frame;
        std::string_view picture;  // label of `conver1`
        bool pictureBeforeStop;
    };
    static constexpr std::array<TitleFrame, 10> kTitleFrames{{
        {1, "L1", false}, {2, "L2", false}, {3, "L3", false}, {4, "L4", false},
        {5, "L5", false}, {6, "L6", false}, {7, "l7", true},  {8, "l8", true},
        {9, "l9", true},  {10, "l10", true},
    }};

    explicit LessonTitle(engine::Clip& clip);
    // A frame for every title and for the start-up title; frames between or after them do no
    // harm.
    static engine::ContentNeeds needs() {
        int last = kStartupFrame;
        for (const TitleFrame& t : kTitleFrames) last = std::max(last, t.frame);
        return {kSymbol, 0, {}, {}, last};
    }

private:
    void titleAction();
    void showPicture(std::string_view label);

    bool created_ = false;  // frame 1 has been entered once, at creation
};

// The content's class, by which the bundle binds this logic.
class lessontitel_271 final : public LessonTitle { public: using LessonTitle::LessonTitle; };

}  // namespace shell
