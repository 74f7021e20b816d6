// The six grammar topics: a stage holding a slide deck, narrated by a grammar track.
//
// Stage: rests closed on frame 1; "g1" (frame 2) opens it, "g2" (frame 12) closes it, and the
// closing run wraps to frame 1. Opening silences every grammar track and leaves the deck where
// it stands; the reset frame of the closing run silences them again and puts the deck back on
// its start screen.
//
// Deck: never plays. Frame 1 is the start screen with `startg`; slide k stands on frame
// k + 1. Each slide entered sends the topic's track to the start of that slide's segment and
// plays it, so the narration always restarts at the slide shown; `nextgarmar6` (from frame 2)
// and `Prevgarmar6` (from frame 3) step the deck, wired on the first frame that holds them.
//
// Track: frame 1 is its rest. Each slide cue frame (the content's frame set "cue") steps the
// deck on while the track plays on: the slide entered sends the track to its own segment
// label, which stands just after that cue, so the narration runs straight on. The final stop
// frame (frame set "end") stops it. `l4p2` and `l4p3` step `gramar4` too, but nothing starts
// them.
//
// Templates parameterised by a row of topics() or kTracks serve every stage, deck and track.
#pragma once

#include "engine/logic.h"
#include "grammar/grammar_tables.h"

namespace grammar {

template <class Self, int Topic>
class TopicStage : public engine::Logic<Self> {
public:
    static inline const char* const kSymbol = topic(Topic).stageSymbol;
    explicit TopicStage(engine::Clip& clip);
    // Its two labels, and its deck from the opening run up to the reset frame, which sends
    // the deck back to its start screen.
    static engine::ContentNeeds needs() {
        const TopicRow& r = topic(Topic);
        return {r.stageSymbol,
                0,
                {{kStageOpenLabel, kStageOpeningStart}, {kStageCloseLabel, kStageClosingStart}},
                {{r.deck, kStageOpeningStart, r.resetFrame, engine::Symbol::Kind::Clip, r.deckSymbol, false, {}}}};
    }

private:
    void rest();
    void open();
    void reset();
};

template <class Self, int Topic>
class SlideDeck : public engine::Logic<Self> {
public:
    static inline const char* const kSymbol = topic(Topic).deckSymbol;
    explicit SlideDeck(engine::Clip& clip);
    // A frame for the start screen and one for each slide; the start control on the start
    // screen, each step control from the frame that wires it to the last slide.
    static engine::ContentNeeds needs() {
        using Kind = engine::Symbol::Kind;
        const int last = row().lastSlideFrame();
        return {row().deckSymbol,
                last,
                {},
                {{kStartControl, kDeckStartScreen, kDeckStartScreen, Kind::Clip, "", false, {}},
                 {kNextControl, kNextWireFrame, last, Kind::Clip, "", true, {}},
                 {kPrevControl, kPrevWireFrame, last, Kind::Clip, "", true, {}}}};
    }

private:
    static const TopicRow& row() { return topic(Topic); }
    void startScreen();
    void firstSlide();
    void secondSlide();
    void laterSlide();
    void lastSlideRewiring();
    void startSegment();
    void wireForward(const char* control);
    void wireBack(const char* control);
};

template <class Self, int Track>
class GrammarTrack : public engine::Logic<Self> {
public:
    static constexpr const char* kSymbol = kTracks[size_t(Track)].symbol;
    explicit GrammarTrack(engine::Clip& clip);
    // The segment labels its deck's slides send it to, if it is the track its topic's deck
    // drives (where they stand is course timing, proved by the course compiler's check).
    static engine::ContentNeeds needs() {
        engine::ContentNeeds n{row().symbol, 0, {}, {}};
        for (const std::string& label : segmentLabels(row())) n.labels.push_back({label, 0});
        return n;
    }

private:
    static const TrackRow& row() { return kTracks[size_t(Track)]; }
    void rest();
    void slideCue();
};

class stageg1_99 final : public TopicStage<stageg1_99, 1> { public: using TopicStage::TopicStage; };
class stageg2_116 final : public TopicStage<stageg2_116, 2> { public: using TopicStage::TopicStage; };
class stageg3_123 final : public TopicStage<stageg3_123, 3> { public: using TopicStage::TopicStage; };
class stageg4_129 final : public TopicStage<stageg4_129, 4> { public: using TopicStage::TopicStage; };
class stageg5_134 final : public TopicStage<stageg5_134, 5> { public: using TopicStage::TopicStage; };
class stageg6_139 final : public TopicStage<stageg6_139, 6> { public: using TopicStage::TopicStage; };

class Tween9_101 final : public SlideDeck<Tween9_101, 1> { public: using SlideDeck::SlideDeck; };
class Tween12_117 final : public SlideDeck<Tween12_117, 2> { public: using SlideDeck::SlideDeck; };
class Tween15_124 final : public SlideDeck<Tween15_124, 3> { public: using SlideDeck::SlideDeck; };
class Tween18_130 final : public SlideDeck<Tween18_130, 4> { public: using SlideDeck::SlideDeck; };
class Tween21_135 final : public SlideDeck<Tween21_135, 5> { public: using SlideDeck::SlideDeck; };
class Tween24_140 final : public SlideDeck<Tween24_140, 6> { public: using SlideDeck::SlideDeck; };

// Indexed by the row of kTracks.
class l1_191 final : public GrammarTrack<l1_191, 0> { public: using GrammarTrack::GrammarTrack; };
class l2_192 final : public GrammarTrack<l2_192, 1> { public: using GrammarTrack::GrammarTrack; };
class l3_193 final : public GrammarTrack<l3_193, 2> { public: using GrammarTrack::GrammarTrack; };
class l4_194 final : public GrammarTrack<l4_194, 3> { public: using GrammarTrack::GrammarTrack; };
class l4p2_195 final : public GrammarTrack<l4p2_195, 4> { public: using GrammarTrack::GrammarTrack; };
class l4p3_196 final : public GrammarTrack<l4p3_196, 5> { public: using GrammarTrack::GrammarTrack; };
class l5_197 final : public GrammarTrack<l5_197, 6> { public: using GrammarTrack::GrammarTrack; };
class l6_198 final : public GrammarTrack<l6_198, 7> { public: using GrammarTrack::GrammarTrack; };

}  // namespace grammar
