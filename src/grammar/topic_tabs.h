// The six topic tabs of the board and their hover holders.
//
// A tab plays its intro (frames 1 to 140) from its creation and rests closed on "g1" (141).
// Played from there it opens (142 opens its topic's stage) and rests open on "g2" (150), where
// it wires its close control; played while open it enters the bounce frame 151, which sends it
// straight back to "g2". The close control's click closes the tab from "g3" (152 closes the
// stage) to the end of its closing run, which returns to "g1", and closes every lower-numbered
// tab that stands open on "g2" too; tabs in a run are left alone. So the open tabs form a run
// from some tab up to tab 6.
//
// Each tab's hover clip, inside its hover holder, answers two controls with the same pair of
// handlers: the holder's push button (wired by the holder at the end of its appearance run)
// and the close control (wired on "g2"). Both use pointer-over and pointer-out, which fire
// again at each crossing between a control and its interactive children.
//
// One template serves the six tabs and one the six holders; the tab number selects the row of
// kTabs that gives the names, labels and frames in which they differ.
#pragma once

#include "engine/logic.h"
#include "grammar/grammar_tables.h"

namespace grammar {

template <class Self, int Number>
class TopicTab : public engine::Logic<Self> {
public:
    static constexpr const char* kSymbol = kTabs[Number - 1].symbol;
    explicit TopicTab(engine::Clip& clip);
    // Its three labels, its close control over the open rest and the bounce frame, its hover
    // holder where the holder wires itself, and the closing run's end as the last frame.
    static engine::ContentNeeds needs() {
        using Kind = engine::Symbol::Kind;
        const TabRow& r = row();
        return {r.symbol,
                r.closingEnd,
                {{kTabClosedLabel, kTabClosedRest}, {kTabOpenLabel, kTabOpenRest}, {kTabClosingLabel, kTabClosingStart}},
                {{r.closeControl, kTabOpenRest, kTabBounce, Kind::Clip, "", false, {}},
                 {r.holder, r.holderWireFrame, r.holderWireFrame, Kind::Clip, r.holderSymbol, false, {}}}};
    }

private:
    static const TabRow& row() { return tab(Number); }
    engine::ClipRef stage() const { return this->at(stagePath(row().topic)); }
    engine::ClipRef hoverClip() const { return this->child(row().holder).child(row().hoverClip); }

    void restClosed();
    void openStage();
    void restOpen();
    void bounce();
    void closeStage();
    void endClosing();
    void close();
};

template <class Self, int Number>
class HoverHolder : public engine::Logic<Self> {
public:
    static constexpr const char* kSymbol = kTabs[Number - 1].holderSymbol;
    explicit HoverHolder(engine::Clip& clip);
    // The hover clip with both its runs and the push button on the wiring frame, its last.
    static engine::ContentNeeds needs() {
        using Kind = engine::Symbol::Kind;
        const TabRow& r = row();
        return {r.holderSymbol,
                r.holderWireFrame,
                {},
                {{r.hoverClip, r.holderWireFrame, r.holderWireFrame, Kind::Clip, "", false, {r.overLabel, r.outLabel}},
                 {r.holderButton, r.holderWireFrame, r.holderWireFrame, Kind::Button, "", false, {}}}};
    }

private:
    static const TabRow& row() { return tab(Number); }
    void wireButton();
};

class Symbol1copy2_153 final : public TopicTab<Symbol1copy2_153, 1> { public: using TopicTab::TopicTab; };
class Symbol2copy6_147 final : public TopicTab<Symbol2copy6_147, 2> { public: using TopicTab::TopicTab; };
class Symbol3copy5_164 final : public TopicTab<Symbol3copy5_164, 3> { public: using TopicTab::TopicTab; };
class Symbol4copy2_159 final : public TopicTab<Symbol4copy2_159, 4> { public: using TopicTab::TopicTab; };
class Symbol5copy2_174 final : public TopicTab<Symbol5copy2_174, 5> { public: using TopicTab::TopicTab; };
class Symbol6copy2_168 final : public TopicTab<Symbol6copy2_168, 6> { public: using TopicTab::TopicTab; };

class sprite268copy2_154 final : public HoverHolder<sprite268copy2_154, 1> { public: using HoverHolder::HoverHolder; };
class sprite302copy2_148 final : public HoverHolder<sprite302copy2_148, 2> { public: using HoverHolder::HoverHolder; };
class sprite311copy3_165 final : public HoverHolder<sprite311copy3_165, 3> { public: using HoverHolder::HoverHolder; };
class sprite344copy6_160 final : public HoverHolder<sprite344copy6_160, 4> { public: using HoverHolder::HoverHolder; };
class sprite353copy2_175 final : public HoverHolder<sprite353copy2_175, 5> { public: using HoverHolder::HoverHolder; };
class sprite344copy5_169 final : public HoverHolder<sprite344copy5_169, 6> { public: using HoverHolder::HoverHolder; };

}  // namespace grammar
