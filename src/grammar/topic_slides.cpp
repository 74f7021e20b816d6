/*
 * Binds frame actions to stages, decks and tracks, which drive one another through their
 * timelines. Entering a slide sends the topic's track to that slide's segment; a cue on the track
 * steps the deck, and the slide entered then sends the track on. The stage stands outside this
 * loop, silencing the tracks and putting the deck back. The logic classes keep no fields of their
 * own: where things stand is read from the clips' current frames.
 */
#include "grammar/topic_slides.h"

namespace grammar {

using engine::PointerKind;

// ---- stage ---------------------------------------------------------------------------------

template <class Self, int Topic>
TopicStage<Self, Topic>::TopicStage(engine::Clip& clip) : engine::Logic<Self>(clip) {
    this->action(kStageClosedRest, &TopicStage::rest);
    this->action(kStageOpeningStart, &TopicStage::open);
    this->action(kStageOpenRest, &TopicStage::rest);
    this->action(topic(Topic).resetFrame, &TopicStage::reset);
}

template <class Self, int Topic>
void TopicStage<Self, Topic>::rest() { this->self().stop(); }

template <class Self, int Topic>
void TopicStage<Self, Topic>::open() { resetGrammarTracks(this->engine()); }

template <class Self, int Topic>
void TopicStage<Self, Topic>::reset() {
    // A track left playing would reach its next cue and step the deck off the start screen again.
    resetGrammarTracks(this->engine());
    this->child(topic(Topic).deck).gotoAndStop(kDeckStartScreen);
}

// ---- deck ----------------------------------------------------------------------------------

template <class Self, int Topic>
SlideDeck<Self, Topic>::SlideDeck(engine::Clip& clip) : engine::Logic<Self>(clip) {
    this->action(kDeckStartScreen, &SlideDeck::startScreen);
    this->action(kNextWireFrame, &SlideDeck::firstSlide);
    this->action(kPrevWireFrame, &SlideDeck::secondSlide);
    // The two frames before this range have handlers of their own because they also wire a
    // control. With slide k on frame k + 1, a deck of five slides ends on frame 6, so the loop
    // covers 4 to 6.
    for (int frame = kPrevWireFrame + 1; frame <= row().lastSlideFrame(); ++frame)
        this->action(frame, &SlideDeck::laterSlide);
    // lastSlideRewiring starts the segment itself, so it does the work of laterSlide as well as
    // the wiring.
    if (row().rewiresOnLastSlide) this->action(row().lastSlideFrame(), &SlideDeck::lastSlideRewiring);
}

template <class Self, int Topic>
void SlideDeck<Self, Topic>::startScreen() {
    this->self().stop();
    wireForward(kStartControl);
}

template <class Self, int Topic>
void SlideDeck<Self, Topic>::firstSlide() {
    wireForward(kNextControl);
    startSegment();
}

// Only the back control is wired here, since the deck has come through frame 2, where firstSlide
// wired the forward one.
template <class Self, int Topic>
void SlideDeck<Self, Topic>::secondSlide() {
    wireBack(kPrevControl);
    startSegment();
}

template <class Self, int Topic>
void SlideDeck<Self, Topic>::laterSlide() { startSegment(); }

template <class Self, int Topic>
void SlideDeck<Self, Topic>::lastSlideRewiring() {
    startSegment();
    wireBack(kPrevControl);
    wireForward(kNextControl);
}

// The engine runs a frame's action while the clip stands on that frame.
template <class Self, int Topic>
void SlideDeck<Self, Topic>::startSegment() {
    const int frame = this->clip().currentFrame();
    engine::ClipRef track = this->at(trackPath(row().track));
    // The first slide has a fixed start frame and no entry in laterSegments, whose index 0 belongs
    // to frame 3; frame 5 thus reads index 2. The start screen must not call this: frame 1 would
    // give -2, which size_t turns into a huge index.
    if (frame == kNextWireFrame)
        track.gotoAndPlay(kFirstSegmentFrame);
    else
        track.gotoAndPlay(row().laterSegments[size_t(frame - kPrevWireFrame)]);
}

// Serves the start control as well as the step control, as leaving the start screen is just a step
// to frame 2. The handler captures this, so the logic must outlive it.
template <class Self, int Topic>
void SlideDeck<Self, Topic>::wireForward(const char* control) {
    this->onPointer(this->child(control), PointerKind::Click, "stepForward", [this] { this->self().nextFrame(); });
}

template <class Self, int Topic>
void SlideDeck<Self, Topic>::wireBack(const char* control) {
    this->onPointer(this->child(control), PointerKind::Click, "stepBack", [this] { this->self().prevFrame(); });
}

// ---- track ---------------------------------------------------------------------------------

template <class Self, int Track>
GrammarTrack<Self, Track>::GrammarTrack(engine::Clip& clip) : engine::Logic<Self>(clip) {
    // Cue and end frames come from the symbol's own frame sets, so the narration can be retimed
    // without a change here.
    for (int frame : clip.symbol().frameSet(kCueFrameSet)) this->action(frame, &GrammarTrack::slideCue);
    for (int frame : clip.symbol().frameSet(kEndFrameSet)) this->action(frame, &GrammarTrack::rest);
    this->action(1, &GrammarTrack::rest);
}

template <class Self, int Track>
void GrammarTrack<Self, Track>::rest() { this->self().stop(); }

// Steps the deck, not this track. The track moves only because the slide entered runs
// startSegment, the same path a click on a step control takes.
template <class Self, int Track>
void GrammarTrack<Self, Track>::slideCue() { this->at(deckPath(row().topic)).nextFrame(); }

// The member functions are defined in this file, so a class added to the header needs its line
// here too, or code that constructs it will not link.
template class TopicStage<stageg1_99, 1>;
template class TopicStage<stageg2_116, 2>;
template class TopicStage<stageg3_123, 3>;
template class TopicStage<stageg4_129, 4>;
template class TopicStage<stageg5_134, 5>;
template class TopicStage<stageg6_139, 6>;

template class SlideDeck<Tween9_101, 1>;
template class SlideDeck<Tween12_117, 2>;
template class SlideDeck<Tween15_124, 3>;
template class SlideDeck<Tween18_130, 4>;
template class SlideDeck<Tween21_135, 5>;
template class SlideDeck<Tween24_140, 6>;

// Rows count from 0, while topics count from 1. Three tracks step the fourth topic's deck, so
// l5_197 has row 6, not 4.
template class GrammarTrack<l1_191, 0>;
template class GrammarTrack<l2_192, 1>;
template class GrammarTrack<l3_193, 2>;
template class GrammarTrack<l4_194, 3>;
template class GrammarTrack<l4p2_195, 4>;
template class GrammarTrack<l4p3_196, 5>;
template class GrammarTrack<l5_197, 6>;
template class GrammarTrack<l6_198, 7>;

}  // namespace grammar
