#include "conversation/transport.h"

#include <array>
#include <string>

#include "conversation/delay_countdown.h"
#include "conversation/line_table.h"
#include "engine/engine.h"

namespace conversation {

namespace {

engine::ClipRef clipAt(engine::Engine& engine, std::string_view path) { return engine.find(path); }

constexpr std::array<Track, 3> kTracks{Track::Mysound, Track::Mysound2, Track::Mysound3};

engine::ClipRef track(engine::Engine& engine, Track t) { return clipAt(engine, trackName(t)); }

bool restsOnFrameOne(const engine::ClipRef& clip) { return clip.currentFrame() == 1 && !clip.playing(); }

}  // namespace

void delayReset(engine::Engine& engine) { clipAt(engine, "timerr/delaytime").gotoAndStop(1); }

// A delay run that has just ended has already told `txtcon` to play: until the next tick
// enters the following line, whose action would start its narration, the advance is still
// pending. Stopping `txtcon` cancels it, so Stop, Pause and the section buttons win in that
// frame as in any other. `txtcon` plays only in such an advance (every line's action stops it).
void cancelPendingAdvance(engine::Engine& engine) { clipAt(engine, "txtcon").stop(); }

void narrationHalt(engine::Engine& engine) {
    for (Track t : kTracks) track(engine, t).stop();
    delayReset(engine);
    cancelPendingAdvance(engine);
}

void startDelayRun(engine::Engine& engine) {
    const std::string setting = clipAt(engine, "timerr").currentLabel();
    // Each setting on `timerr` names the label of `delaytime` at which its run starts.
    for (const auto& run : DelayCountdown::kRuns) {
        if (setting == run.label) {
            clipAt(engine, "timerr/delaytime").gotoAndPlay(setting);
            return;
        }
    }
}

void play(engine::Engine& engine) {
    const int frame = clipAt(engine, "txtcon").currentFrame();
    const Track own = isConversationLine(frame) ? trackOfLine(frame) : Track::Mysound;
    engine::ClipRef ownTrack = track(engine, own);
    if (restsOnFrameOne(ownTrack))
        track(engine, Track::Mysound).play();
    else
        ownTrack.play();
    delayReset(engine);
}

void stopAll(engine::Engine& engine) {
    for (Track t : kTracks) track(engine, t).gotoAndStop(1);
    delayReset(engine);
    cancelPendingAdvance(engine);
}

void pause(engine::Engine& engine) { narrationHalt(engine); }

void nextLine(engine::Engine& engine) {
    clipAt(engine, "txtcon").nextFrame();
    delayReset(engine);
}

void previousLine(engine::Engine& engine) {
    clipAt(engine, "txtcon").prevFrame();
    delayReset(engine);
}

void toggleDelaySetting(engine::Engine& engine) {
    const bool show = !clipAt(engine, "movieClip_5").visible();
    for (std::string_view name : {"movieClip_5", "movieClip_6", "timerr"}) {
        engine::ClipRef clip = clipAt(engine, name);
        show ? clip.show() : clip.hide();
    }
}

void delaySettingForward(engine::Engine& engine) { clipAt(engine, "timerr").nextFrame(); }
void delaySettingBack(engine::Engine& engine) { clipAt(engine, "timerr").prevFrame(); }

}  // namespace conversation
