/*
 * Holds the cue action and the start hook, and derives from the line table which cue labels a
 * track must carry.
 */
#include "conversation/narration_tracks.h"

#include "conversation/transport.h"
#include "engine/engine.h"

namespace conversation {

std::vector<engine::ContentNeeds::Label> cueLabelsOf(Track track) {
    // Built once without frame sets: the portrait labels stay empty, and cue labels do not depend
    // on them.
    static const LineTable table = buildLineTable({});
    std::vector<engine::ContentNeeds::Label> labels;
    for (const LineRecord& line : table)
        if (line.track == track) labels.push_back({line.cueLabel, 0});
    return labels;
}

template <class Self, Track Which>
void NarrationTrack<Self, Which>::cue() {
    this->self().stop();
    startDelayRun(this->engine());
}

template <class Self, Track Which>
void NarrationTrack<Self, Which>::startHook() {
    this->at("txtcon").gotoAndStop(1);
}

// The header only declares these members, so each track is instantiated here.
template class NarrationTrack<mysound_229, Track::Mysound>;
template class NarrationTrack<mysound2_230, Track::Mysound2>;
template class NarrationTrack<mysound3_231, Track::Mysound3>;

}  // namespace conversation
