// `levelqiz`: the quiz pages, one per frame. Item N stands on frame N for N = 1..10 and
// 12..21; frame 11 is a page without an item. The item number is part of the names of the
// item's controls, so nothing carries the number 11.
//
// Entering an item's page stops `levelqiz`, clears the mark to "n", takes the item's expected
// answer from the page and wires the item's check and show-answer controls. The page buttons
// are wired once: `nextp` by frame 1 and `prevp` by frame 2, each one control that stays on
// all later pages. Stepping past either end only stops the clip, so the mark keeps its state.
//
// Where the expected answers come from: they are course content. The course hands the answer
// of item N over as the text of a read-only field `answerN` placed (invisibly) on page N; the
// page's action copies it into the item's answer, as the page is entered. A page whose field
// is missing leaves its item without an answer, and such an item is never marked right.
//
// The check compares the entry with the answer exactly: same bytes, case, spaces and
// apostrophes included; nothing is trimmed or folded.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/logic.h"

namespace quiz {

class QuizPages : public engine::Logic<QuizPages> {
public:
    static constexpr const char* kSymbol = "Symbol1copy9_247";
    struct Item {
        int number;               // also its page: the frame of `levelqiz` it stands on
        std::string_view entry;   // editable field the learner types the answer into
        std::string_view check;   // clip button: judge the entry
        std::string_view show;    // clip button: show the expected answer
        std::string_view shown;   // field the expected answer is written into
        std::string_view answer;  // the course's read-only field holding the expected answer
    };
    static constexpr std::array<Item, 20> kItems{{
        {1, "input_txt1", "s1", "ca1", "c1", "answer1"},
        {2, "input_txt2", "s2", "ca2", "c2", "answer2"},
        {3, "input_txt3", "s3", "ca3", "c3", "answer3"},
        {4, "input_txt4", "s4", "ca4", "c4", "answer4"},
        {5, "input_txt5", "s5", "ca5", "c5", "answer5"},
        {6, "input_txt6", "s6", "ca6", "c6", "answer6"},
        {7, "input_txt7", "s7", "ca7", "c7", "answer7"},
        {8, "input_txt8", "s8", "ca8", "c8", "answer8"},
        {9, "input_txt9", "s9", "ca9", "c9", "answer9"},
        {10, "input_txt10", "s10", "ca10", "c10", "answer10"},
        {12, "input_txt12", "s12", "ca12", "c12", "answer12"},
        {13, "input_txt13", "s13", "ca13", "c13", "answer13"},
        {14, "input_txt14", "s14", "ca14", "c14", "answer14"},
        {15, "input_txt15", "s15", "ca15", "c15", "answer15"},
        {16, "input_txt16", "s16", "ca16", "c16", "answer16"},
        {17, "input_txt17", "s17", "ca17", "c17", "answer17"},
        {18, "input_txt18", "s18", "ca18", "c18", "answer18"},
        {19, "input_txt19", "s19", "ca19", "c19", "answer19"},
        {20, "input_txt20", "s20", "ca20", "c20", "answer20"},
        {21, "input_txt21", "s21", "ca21", "c21", "answer21"},
    }};
    static constexpr int kPageWithoutItem = 11;
    static constexpr std::string_view kNextPage = "nextp";
    static constexpr std::string_view kPreviousPage = "prevp";
    // The mark is reached by its path from the root, as every action and handler here does.
    static constexpr std::string_view kMarkPath = "quizehome/levelqiz/ansewer";
    static constexpr std::string_view kRight = "c";
    static constexpr std::string_view kWrong = "w";
    static constexpr std::string_view kNeutral = "n";

    explicit QuizPages(engine::Clip& clip);
    // A page for every item, each item's fields and buttons on its page, the page buttons and
    // the mark (with its three states) on every page.
    static engine::ContentNeeds needs();

    // The expected answer of item N as its page last set it; empty before that.
    std::optional<std::string> answer(int item) const;
    std::vector<engine::Field> fields() const override;

private:
    void firstPage();
    void secondPage();
    void itemPage();
    void pageWithoutItem();

    void wireNextPage();
    void wirePreviousPage();
    void setUpItem();
    void check(const Item& item);
    void showAnswer(const Item& item);
    void setMark(std::string_view label);

    static const Item* itemNumbered(int number);
    std::optional<std::string>& answerOf(const Item& item);

    std::array<std::optional<std::string>, kItems.size()> answers_;  // answer1 .. answer21
};

// The content's class, by which the bundle binds this logic.
class Symbol1copy9_247 final : public QuizPages { public: using QuizPages::QuizPages; };

}  // namespace quiz
