#include "conversation/narration_tracks.h"

#include "conversation/transport.h"
#include "engine/engine.h"

namespace conversation {

template <class Self>
void NarrationTrack<Self>::cue() {
    this->self().stop();
    startDelayRun(this->engine());
}

template class NarrationTrack<mysound_229>;
template class NarrationTrack<mysound2_230>;
template class NarrationTrack<mysound3_231>;

mysound_229::mysound_229(engine::Clip& clip) : NarrationTrack(clip) { action(2, &mysound_229::startHook); }

void mysound_229::startHook() { at("txtcon").gotoAndStop(1); }

}  // namespace conversation
