#include "grammar/topic_board.h"

#include "grammar/grammar_tables.h"

namespace grammar {

Symbol131_97::Symbol131_97(engine::Clip& clip) : Logic(clip) {
    action(1, &Symbol131_97::rest);
    action(2, &Symbol131_97::wireTabs);
    action(kOpenFrame, &Symbol131_97::rest);
}

engine::ContentNeeds Symbol131_97::needs() {
    engine::ContentNeeds n{kSymbol, kOpenFrame, {}, {}};
    n.children.push_back({kStageHolder, 2, kOpenFrame, engine::Symbol::Kind::Clip, kStageHolderSymbol, false, {}});
    for (const TabRow& row : kTabs) n.children.push_back({row.instance, 2, kOpenFrame, engine::Symbol::Kind::Clip, row.symbol, false, {}});
    return n;
}

void Symbol131_97::rest() { self().stop(); }

void Symbol131_97::wireTabs() {
    for (int number = 1; number <= kTabCount; ++number)
        onPointer(child(tab(number).instance), engine::PointerKind::Click, "boardTabClick",
                  [this, number] { playTabsFrom(number); });
}

void Symbol131_97::playTabsFrom(int number) {
    for (int k = number; k <= kTabCount; ++k) child(tab(k).instance).play();
}

}  // namespace grammar
