/*
 * Runs the quiz pages: the constructor ties each frame to an action, and entering an item's page
 * resets the mark, copies the expected answer into `answers_` and wires the two item controls.
 * Later clicks work from that stored copy, not from the course's field, so a page must have been
 * entered before its item can be judged. Each verdict or reset shows as a label on the one shared
 * mark.
 */
#include "quiz/quiz_pages.h"

namespace quiz {

engine::ContentNeeds QuizPages::needs() {
    using Kind = engine::Symbol::Kind;
    // The last item's number serves as the page count, 21 for 20 items because 11 is skipped, so
    // `kItems` must stay in ascending order.
    const int pages = kItems.back().number;
    // Children are listed by bare name, so only the part after the path's last slash is kept:
    // "ansewer".
    const std::string mark(kMarkPath.substr(kMarkPath.rfind('/') + 1));
    engine::ContentNeeds n{kSymbol, pages, {}, {}};
    n.children.push_back({mark, 1, pages, Kind::Clip, "", false, {std::string(kRight), std::string(kWrong), std::string(kNeutral)}});
    n.children.push_back({std::string(kNextPage), 1, pages, Kind::Button, "", false, {}});
    n.children.push_back({std::string(kPreviousPage), 2, pages, Kind::Button, "", false, {}});
    for (const Item& item : kItems) {
        const int p = item.number;
        n.children.push_back({std::string(item.entry), p, p, Kind::TextField, "", false, {}});
        n.children.push_back({std::string(item.check), p, p, Kind::Clip, "", false, {}});
        n.children.push_back({std::string(item.show), p, p, Kind::Clip, "", false, {}});
        n.children.push_back({std::string(item.shown), p, p, Kind::TextField, "", false, {}});
        n.children.push_back({std::string(item.answer), p, p, Kind::TextField, "", false, {}});
    }
    return n;
}

// Pages 1 and 2 are item pages that also wire a page button.
QuizPages::QuizPages(engine::Clip& clip) : Logic(clip) {
    for (const Item& item : kItems) {
        Action page = item.number == 1   ? &QuizPages::firstPage
                      : item.number == 2 ? &QuizPages::secondPage
                                         : &QuizPages::itemPage;
        action(item.number, page);
    }
    action(kPageWithoutItem, &QuizPages::pageWithoutItem);
}

// ---- frame actions ------------------------------------------------------------------------

void QuizPages::firstPage() {
    wireNextPage();
    self().stop();
    setUpItem();
}

void QuizPages::secondPage() {
    self().stop();
    wirePreviousPage();
    setUpItem();
}

void QuizPages::itemPage() {
    self().stop();
    setUpItem();
}

// Reached only by a step, which leaves the clip stopped: it needs no stop of its own.
void QuizPages::pageWithoutItem() { setMark(kNeutral); }

// ---- wiring -------------------------------------------------------------------------------

void QuizPages::wireNextPage() {
    onPointer(child(kNextPage), engine::PointerKind::Click, "nextPage", [this] { self().nextFrame(); });
}

void QuizPages::wirePreviousPage() {
    onPointer(child(kPreviousPage), engine::PointerKind::Click, "previousPage", [this] { self().prevFrame(); });
}

// The engine runs an action only while the clip stands on the action's frame, so the frame
// is the item.
void QuizPages::setUpItem() {
    // Done before the lookup, so a verdict from the page just left is cleared in any case.
    setMark(kNeutral);
    const Item* item = itemNumbered(clip().currentFrame());
    if (!item) return;
    // Read again at each entry, so a changed text replaces the stored one. Without the field the
    // slot keeps what it had, at first nothing.
    if (engine::TextField* field = child(item->answer).textField()) answerOf(*item) = field->text();
    // The handlers outlive this call; the captured pointer stays valid because it points into the
    // static `kItems`.
    onPointer(child(item->check), engine::PointerKind::Click, "checkItem", [this, item] { check(*item); });
    onPointer(child(item->show), engine::PointerKind::Click, "showAnswer", [this, item] { showAnswer(*item); });
}

// ---- the item's controls ------------------------------------------------------------------

void QuizPages::check(const Item& item) {
    const engine::TextField* entry = child(item.entry).textField();
    const std::string typed = entry ? entry->text() : std::string();
    const std::optional<std::string>& expected = answerOf(item);
    // An item without an answer is wrong even for an empty entry, whereas a stored empty answer
    // matches an empty or missing entry field.
    setMark(expected && *expected == typed ? kRight : kWrong);
}

void QuizPages::showAnswer(const Item& item) {
    // Without a stored answer the field is blanked, and the mark goes neutral, withdrawing an
    // earlier verdict.
    if (engine::TextField* shown = child(item.shown).textField()) shown->setText(answerOf(item).value_or(""));
    setMark(kNeutral);
}

void QuizPages::setMark(std::string_view label) { at(kMarkPath).gotoAndStop(std::string(label)); }

// ---- the items ----------------------------------------------------------------------------

const QuizPages::Item* QuizPages::itemNumbered(int number) {
    for (const Item& item : kItems)
        if (item.number == number) return &item;
    return nullptr;
}

std::optional<std::string>& QuizPages::answerOf(const Item& item) {
    // The slot is the item's offset in `kItems`, not its number: item 12 has slot 10. `item` must
    // be a reference into `kItems` itself, since a copy's address would give a meaningless offset.
    return answers_[size_t(&item - kItems.data())];
}

std::optional<std::string> QuizPages::answer(int number) const {
    const Item* item = itemNumbered(number);
    // Number 11, or one outside the list, gives nullopt just as an item without an answer does.
    return item ? answers_[size_t(item - kItems.data())] : std::nullopt;
}

std::vector<engine::Field> QuizPages::fields() const {
    std::vector<engine::Field> out;
    // Items without an answer are left out, so the list holds 0 to 20 fields.
    for (size_t i = 0; i < kItems.size(); ++i)
        if (answers_[i]) out.push_back({std::string(kItems[i].answer), *answers_[i]});
    return out;
}

}  // namespace quiz
