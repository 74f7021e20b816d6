/*
 * Stops the board at its closed and open frames and, on frame 2, wires the tab clicks that set
 * later tabs playing too.
 */
#include "grammar/topic_board.h"

#include "grammar/grammar_tables.h"

namespace grammar {

TopicBoard::TopicBoard(engine::Clip& clip) : Logic(clip) {
    action(1, &TopicBoard::rest);
    action(2, &TopicBoard::wireTabs);
    action(kOpenFrame, &TopicBoard::rest);
}

engine::ContentNeeds TopicBoard::needs() {
    engine::ContentNeeds n{kSymbol, kOpenFrame, {}, {}};
    n.children.push_back({kStageHolder, 2, kOpenFrame, engine::Symbol::Kind::Clip, kStageHolderSymbol, false, {}});
    for (const TabRow& row : kTabs) n.children.push_back({row.instance, 2, kOpenFrame, engine::Symbol::Kind::Clip, row.symbol, false, {}});
    return n;
}

void TopicBoard::rest() { self().stop(); }

void TopicBoard::wireTabs() {
    // The handlers run long after this loop, so each captures its own copy of `number`.
    for (int number = 1; number <= kTabCount; ++number)
        onPointer(child(tab(number).instance), engine::PointerKind::Click, "boardTabClick",
                  [this, number] { playTabsFrom(number); });
}

void TopicBoard::playTabsFrom(int number) {
    // A click on tab 4 plays tabs 4, 5 and 6; one on tab 6 plays only itself.
    for (int k = number; k <= kTabCount; ++k) child(tab(k).instance).play();
}

}  // namespace grammar
