// The lesson menu: ten hover-toggle buttons `lesson1` to `lesson10`, each jumping to the start
// of its lesson. Its frame-1 action wires them and holds the main screen in the start-up state
// (`txtcon` on its start-up frame, beyond the lines; the start-up title; no delay run).
//
// A lesson choice, every go-to a go to and stop, in this order:
//  1. `txtcon` to the lesson's first line (which starts that line, unless it stood there);
//  2. `lessontitel` to the lesson's title frame;
//  3. the delay reset;
//  4.-5. `voc` to the lesson's page and `conver1` to its picture, in the order of the table;
//  6. the tracks the lesson does not start on stop where they stand.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/logic.h"

namespace shell {

class LessonMenu : public engine::Logic<LessonMenu> {
public:
    static constexpr const char* kSymbol = "Symbol187_43";
    struct Move {
        std::string_view clip;
        std::string_view label;
    };
    struct LessonChoice {
        int lesson;
        int firstLineFrame;          // lesson 1 is reached by frame number ...
        std::string_view firstLine;  // ... the others by the label of their first line
        std::array<Move, 2> moves;
        std::array<std::string_view, 2> tracksStopped;  // empty names stop nothing
    };
    static constexpr std::array<LessonChoice, 10> kChoices{{
        {1, 1, "", {{{"voc", "textls1"}, {"conver1", "L1"}}}, {"mysound2", ""}},
        {2, 0, "l2", {{{"voc", "textls2"}, {"conver1", "L2"}}}, {"mysound2", ""}},
        {3, 0, "l3", {{{"conver1", "L3"}, {"voc", "textls3"}}}, {"mysound2", ""}},
        {4, 0, "l4", {{{"conver1", "L4"}, {"voc", "textls4"}}}, {"mysound2", ""}},
        {5, 0, "l5", {{{"voc", "textls5"}, {"conver1", "L5"}}}, {"mysound2", ""}},
        {6, 0, "l6", {{{"voc", "textls6"}, {"conver1", "L6"}}}, {"mysound2", ""}},
        {7, 0, "l7", {{{"voc", "textls7"}, {"conver1", "l7"}}}, {"mysound", ""}},
        {8, 0, "l8", {{{"voc", "textls8"}, {"conver1", "l8"}}}, {"mysound", ""}},
        {9, 0, "l9", {{{"voc", "textls9"}, {"conver1", "l9"}}}, {"mysound", ""}},
        {10, 0, "l10", {{{"voc", "textls10"}, {"conver1", "l10"}}}, {"mysound", "mysound2"}},
    }};
    // The button that chooses a lesson: `lesson1` to `lesson10`.
    static std::string buttonOf(const LessonChoice& choice) { return "lesson" + std::to_string(choice.lesson); }
    // A button for every choice, on the frame that wires them.
    static engine::ContentNeeds needs() {
        engine::ContentNeeds n{kSymbol, 0, {}, {}};
        for (const LessonChoice& choice : kChoices) n.children.push_back({buttonOf(choice), 1, 1, engine::Symbol::Kind::Clip, "", false, {}});
        return n;
    }
    explicit LessonMenu(engine::Clip& clip);

private:
    void startUp();
    void wireLessonButton(const LessonChoice& choice);
    void choose(const LessonChoice& choice);
};

// The content's class, by which the bundle binds this logic.
class Symbol187_43 final : public LessonMenu { public: using LessonMenu::LessonMenu; };

}  // namespace shell
