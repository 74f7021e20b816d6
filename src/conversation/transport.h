// The operations that steer the conversation, shared by the main screen's controls, the lesson
// menu and the narration tracks. Each reaches its clips by their paths from the root clip, so
// any class may call them; a clip that is missing simply takes no part.
//
//  - delay reset: `delaytime` goes to frame 1 and stops, so no pending pause ends in an advance;
//  - narration halt: the three narration tracks stop where they stand, then the delay reset,
//    and an advance that a delay run ending in this very frame asked for is cancelled too;
//  - the transport controls `playb`, `stopb`, `puseb`, `nextb`, `prevb`;
//  - the clock control and the two arrows of the delay setting.
#pragma once

namespace engine {
class Engine;
}

namespace conversation {

void delayReset(engine::Engine& engine);
void narrationHalt(engine::Engine& engine);

// The cue action: the track has stopped on its cue frame; starts the delay run that the
// setting on `timerr` names, if it names one.
void startDelayRun(engine::Engine& engine);

// Play (`playb`). The current line's own track plays on from where it stands: a halted line
// resumes, a finished one plays the stretch that follows, a speaking one goes on. Frames that
// are no conversation line count as lines of `mysound`. When the line's own track rests on
// frame 1 (after Stop) there is nothing of the line to resume, and `mysound` plays on instead:
// from its own frame 1 that passes its start hook and starts the conversation over at line 1.
// Then the delay reset.
void play(engine::Engine& engine);
// Stop (`stopb`): the three tracks go to frame 1 and stop; then the delay reset, and a pending
// advance is cancelled as by the narration halt.
void stopAll(engine::Engine& engine);
// Pause (`puseb`): the narration halt.
void pause(engine::Engine& engine);
// Next and Previous (`nextb`, `prevb`): `txtcon` steps one frame; then the delay reset.
void nextLine(engine::Engine& engine);
void previousLine(engine::Engine& engine);

// `clock`: shows or hides `movieClip_5`, `movieClip_6` and `timerr` together, judged by
// `movieClip_5` alone.
void toggleDelaySetting(engine::Engine& engine);
// `movieClip_5` and `movieClip_6`: step the delay setting forward or back.
void delaySettingForward(engine::Engine& engine);
void delaySettingBack(engine::Engine& engine);

}  // namespace conversation
