#include "recorder/recorder_panel.h"

#include <algorithm>

#include "engine/engine.h"

namespace recorder {

namespace {

// Handler names: with the owner they identify a registration, so wiring run again adds nothing.
constexpr const char* kMicHandler = "micSampleDataHandler";
constexpr const char* kPlaybackHandler = "playbackSampleHandler";
constexpr const char* kCompleteHandler = "onSC";

// Microphone settings in the platform's units.
constexpr double kSilenceLevel = 0;       // of 0..100: no input level counts as silence
constexpr int kNoSilenceTimeout = -1;
constexpr double kGain = 50;              // of 0..100: the middle of the scale
constexpr int kRate44kHz = 44;            // the rate code for 44.1 kHz, the output's own rate

// Frames of the label and message clips.
constexpr int kIdleFrame = 1;
constexpr int kActiveFrame = 2;

}  // namespace

RecorderPanel::RecorderPanel(engine::Clip& clip) : Panel(clip) {
    action(kRestFrame, &RecorderPanel::rest);
    action(kOpenFrame, &RecorderPanel::setUp);
}

// The exit runs the closing run only: the toggles stay offered and wired through it, so a
// recording or playback still under way (or started there) ends here, as the panel closes.
void RecorderPanel::rest() {
    self().stop();
    endWhatRuns();
}

// ---- the set-up ----------------------------------------------------------------------------

void RecorderPanel::setUp() {
    standOpen(kExit, kClosingFrame);
    endWhatRuns();  // still under way if the panel was sent back to its opening run while open
    soundBytes.clear();
    soundO.clear();
    sound = engine().createGeneratedSound();
    mic = &engine().microphone();
    recMode = false;
    playMode = false;
    child(kRecordLabel).setPointerEnabled(false);
    child(kPlayLabel).setPointerEnabled(false);
    wireToggles();
    hidePlayUI();
    showLimitNote(false);
    init();
}

void RecorderPanel::wireToggles() {
    onPointer(child(kRecordToggle), engine::PointerKind::Click, "onRecord", [this] { onRecord(); });
    onPointer(child(kPlayToggle), engine::PointerKind::Click, "onPlay", [this] { onPlay(); });
}

void RecorderPanel::init() {
    mic->setSilenceLevel(kSilenceLevel, kNoSilenceTimeout);
    mic->setGain(kGain);
    mic->setRate(kRate44kHz);
}

// ---- the toggles ---------------------------------------------------------------------------

void RecorderPanel::onRecord() {
    if (recMode)
        endRecording();
    else
        beginRecording();
}

void RecorderPanel::onPlay() {
    if (playMode)
        endPlayback();
    else
        beginPlayback();
}

void RecorderPanel::beginRecording() {
    recMode = true;
    showLimitNote(false);
    child(kRecordLabel).gotoAndStop(kActiveFrame);
    child(kRecordMessage).gotoAndPlay(kActiveFrame);
    startRecord();
}

void RecorderPanel::endRecording() {
    recMode = false;
    child(kRecordLabel).gotoAndStop(kIdleFrame);
    child(kRecordMessage).gotoAndStop(kIdleFrame);
    stopRecord();
    showPlayUI();
}

// No recording can be started or stopped while a playback runs: the record toggle hides.
void RecorderPanel::beginPlayback() {
    playMode = true;
    child(kPlayLabel).gotoAndStop(kActiveFrame);
    child(kPlayMessage).gotoAndPlay(kActiveFrame);
    child(kRecordToggle).hide();
    child(kRecordLabel).hide();
    playSound();
}

// Stopped by the learner: the read position stays, so the next play resumes there.
void RecorderPanel::endPlayback() {
    playMode = false;
    child(kPlayLabel).gotoAndStop(kIdleFrame);
    child(kPlayMessage).gotoAndStop(kIdleFrame);
    child(kRecordToggle).show();
    child(kRecordLabel).show();
    stopSound();
}

void RecorderPanel::showPlayUI() {
    child(kPlayToggle).show();
    child(kPlayLabel).show();
}

void RecorderPanel::hidePlayUI() {
    child(kPlayToggle).hide();
    child(kPlayLabel).hide();
}

// Ends a playback and a recording under way, as the learner's own clicks on the toggles would.
void RecorderPanel::endWhatRuns() {
    if (playMode) endPlayback();
    if (recMode) endRecording();
}

// ---- capture -------------------------------------------------------------------------------

void RecorderPanel::startRecord() {
    mic->sampleDataHandlers().add(this, kMicHandler,
                                  [this](const float* samples, int count) { micSampleDataHandler(samples, count); });
}

// The playback buffer ends up holding exactly the last finished recording, ready to play from
// its start, and the capture buffer is empty between recordings.
void RecorderPanel::stopRecord() {
    mic->sampleDataHandlers().remove(this, kMicHandler);
    soundBytes.rewind();
    soundO.clear();
    soundO.writeBytes(soundBytes);
    soundO.rewind();
    soundBytes.clear();
}

// Every delivered sample goes into the buffer, in the order delivered, up to the longest
// recording kept; there the recording stops as the learner's own click would stop it.
void RecorderPanel::micSampleDataHandler(const float* samples, int count) {
    if (count <= 0) return;
    const size_t held = soundBytes.length() / ByteBuffer::kFloatBytes;
    const size_t taken = std::min(size_t(count), kMaxRecordingSamples - std::min(held, kMaxRecordingSamples));
    soundBytes.writeFloats(samples, taken);
    if (held + taken < kMaxRecordingSamples) return;
    endRecording();
    showLimitNote(true);
}

void RecorderPanel::showLimitNote(bool shown) { child(kLimitNote).gotoAndStop(shown ? kLimitNoteShown : 1); }

// ---- playback ------------------------------------------------------------------------------

void RecorderPanel::playSound() {
    sound->sampleDataHandlers().add(this, kPlaybackHandler,
                                    [this](engine::SampleRequest& request) { playbackSampleHandler(request); });
    ch = sound->play();
    if (ch) ch->completeHandlers().add(this, kCompleteHandler, [this] { onSC(); });
}

// Stopping the channel brings no completion notice; the read position stays where it is.
void RecorderPanel::stopSound() {
    if (sound) sound->sampleDataHandlers().remove(this, kPlaybackHandler);
    if (!ch) return;
    ch->stop();
    ch->completeHandlers().remove(this, kCompleteHandler);
}

// Each mono sample becomes one stereo frame. An answer shorter than the output needs to go on
// (at the latest an empty one, once the buffer is exhausted) ends the sound, which then plays
// out and brings the completion notice.
void RecorderPanel::playbackSampleHandler(engine::SampleRequest& request) {
    const int limit = std::min(kFramesPerAnswer, request.maxFrames);
    for (int i = 0; i < limit && soundO.bytesAvailable() >= ByteBuffer::kFloatBytes; ++i) {
        const float sample = soundO.readFloat();
        request.data.push_back(sample);
        request.data.push_back(sample);
    }
}

// The playback ran to its end: the next play starts from the beginning.
void RecorderPanel::onSC() {
    stopSound();
    soundO.rewind();
    playMode = false;
    child(kPlayLabel).gotoAndStop(kIdleFrame);
    child(kPlayMessage).gotoAndStop(kIdleFrame);
    child(kRecordToggle).show();
    child(kRecordLabel).show();
}

// ---- inspection ----------------------------------------------------------------------------

std::vector<engine::Field> RecorderPanel::fields() const {
    return {
        {"recMode", recMode},
        {"playMode", playMode},
        {"soundBytes", engine::ByteCount{soundBytes.length()}},
        {"soundO", engine::ByteCount{soundO.length()}},
        {"soundO.position", double(soundO.position())},
        {"ch.playing", ch && ch->playing()},
        {"mic.listening", mic && mic->sampleDataHandlers().contains(this, kMicHandler)},
    };
}

}  // namespace recorder
