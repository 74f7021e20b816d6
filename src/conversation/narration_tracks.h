// The three narration tracks `mysound`, `mysound2` and `mysound3`.
//
// A track's frames carry recorded narration streamed with its playhead; each conversation line
// is one stretch from the line's cue label to the next cue frame. The cue frames are course
// timing, so the content lists them in the frame set "cue" of the track's symbol, and every
// one of them gets the same cue action: stop the track, then start the delay run that the
// setting names. Frame 1 stops the track: it rests there after its creation, after Stop and
// after playing on past its last frame.
//
// `mysound` alone has a start hook on frame 2: narration started from the top of `mysound`
// brings the conversation to line 1.
#pragma once

#include "conversation/line_table.h"
#include "engine/logic.h"

namespace conversation {

// The cue label of every line the track narrates, as the line table names it: the content
// must carry each of them (where is course timing, proved by the course compiler's check).
std::vector<engine::ContentNeeds::Label> cueLabelsOf(Track track);

// The tracks' symbols, by Track.
inline constexpr const char* kTrackSymbols[] = {"mysound_229", "mysound2_230", "mysound3_231"};

template <class Self, Track Which>
class NarrationTrack : public engine::Logic<Self> {
public:
    static constexpr Track kTrack = Which;
    static constexpr const char* kSymbol = kTrackSymbols[size_t(Which)];
    // The track whose frame 2 carries the start hook.
    static constexpr bool kStartsConversation = Which == Track::Mysound;
    explicit NarrationTrack(engine::Clip& clip) : engine::Logic<Self>(clip) {
        for (int frame : clip.symbol().frameSet("cue")) this->action(frame, &NarrationTrack::cue);
        this->action(1, &NarrationTrack::rest);
        if constexpr (kStartsConversation) this->action(2, &NarrationTrack::startHook);
    }
    static engine::ContentNeeds needs() { return {kSymbol, 0, cueLabelsOf(Which), {}}; }

private:
    void rest() { this->self().stop(); }
    void cue();
    void startHook();
};

// The content's classes, by which the bundle binds this logic.
class mysound_229 final : public NarrationTrack<mysound_229, Track::Mysound> { public: using NarrationTrack::NarrationTrack; };
class mysound2_230 final : public NarrationTrack<mysound2_230, Track::Mysound2> { public: using NarrationTrack::NarrationTrack; };
class mysound3_231 final : public NarrationTrack<mysound3_231, Track::Mysound3> { public: using NarrationTrack::NarrationTrack; };

}  // namespace conversation
