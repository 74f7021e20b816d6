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

template <class Self, Track Which>
class NarrationTrack : public engine::Logic<Self> {
public:
    static constexpr Track kTrack = Which;
    explicit NarrationTrack(engine::Clip& clip) : engine::Logic<Self>(clip) {
        for (int frame : clip.symbol().frameSet("cue")) this->action(frame, &NarrationTrack::cue);
        this->action(1, &NarrationTrack::rest);
    }
    static engine::ContentNeeds needs() { return {Self::kSymbol, 0, cueLabelsOf(Which), {}}; }

protected:
    void rest() { this->self().stop(); }
    void cue();
};

class mysound_229 : public NarrationTrack<mysound_229, Track::Mysound> {
public:
    static constexpr const char* kSymbol = "mysound_229";
    explicit mysound_229(engine::Clip& clip);

private:
    void startHook();
};

class mysound2_230 : public NarrationTrack<mysound2_230, Track::Mysound2> {
public:
    static constexpr const char* kSymbol = "mysound2_230";
    using NarrationTrack::NarrationTrack;
};

class mysound3_231 : public NarrationTrack<mysound3_231, Track::Mysound3> {
public:
    static constexpr const char* kSymbol = "mysound3_231";
    using NarrationTrack::NarrationTrack;
};

}  // namespace conversation
