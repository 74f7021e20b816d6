// The voice recorder panel `Recordd`: records the microphone into memory and plays it back.
//
// A panel: frame 1 is the rest frame, frames 2 to 17 the opening run, frame 18 the open frame
// whose set-up wires the controls and creates the recorder's state afresh, frames 19 to the
// last the closing run, which wraps to frame 1. Every opening therefore starts without a
// recording.
//
// Two toggles: the record toggle `rec_btn` (label `rec_lab`, message `rec_mesg`) and the play
// toggle `play_btn` (label `play_lab`, message `play_mesg`). The play toggle is offered once
// a recording has been stopped; the record toggle is hidden while a playback runs.
//
// Samples are mono 32-bit floats at 44.1 kHz, 4 bytes each, in `soundBytes` while a
// recording is under way and in `soundO` once it is stopped. A recording is at most ten
// minutes long: one that reaches that length stops by itself and `rec_limit` says so.
// Playback hands out up to 8192 samples per request, each as one stereo frame (the same value
// left and right), so a recording plays at the speed and pitch at which it was spoken. A playback the learner stops
// resumes at the first sample not yet handed out; one that ran to its end starts over.
//
// The exit click only sends the panel through its closing run: the toggles stay as they were,
// shown and taking clicks, until the panel has closed. The microphone and the sound output
// serve only a panel that is not closed: the rest frame ends a recording or playback still
// under way, as the learner's own click on its toggle would, and so does a set-up that finds
// one running (the panel sent back to its opening run while open). Without that, the
// microphone would go on while the panel is closed and fill the next opening's buffer, and an
// old playback would read the fresh buffer and reset the fresh controls with its notice.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/panel.h"
#include "engine/sound.h"
#include "recorder/byte_buffer.h"

namespace recorder {

class RecorderPanel : public engine::Panel<RecorderPanel> {
public:
    static constexpr const char* kSymbol = "Symbol148_211";
    static constexpr int kRestFrame = 1;
    static constexpr int kOpenFrame = 18;
    static constexpr int kClosingFrame = 19;
    // The controls the open frame wires and the toggles drive.
    static constexpr const char* kExit = "exitt2";
    static constexpr const char* kRecordToggle = "rec_btn";
    static constexpr const char* kRecordLabel = "rec_lab";
    static constexpr const char* kRecordMessage = "rec_mesg";
    static constexpr const char* kPlayToggle = "play_btn";
    static constexpr const char* kPlayLabel = "play_lab";
    static constexpr const char* kPlayMessage = "play_mesg";
    // Says, on its frame 2, that a recording stopped at the longest length kept.
    static constexpr const char* kLimitNote = "rec_limit";
    static constexpr int kLimitNoteShown = 2;
    // The longest recording: ten minutes of samples, about 106 MB, twice that for the moment
    // a stopped recording is copied. A recording that reaches it stops, as if the learner had
    // stopped it, and the note says so.
    static constexpr size_t kMaxRecordingSamples = size_t(10) * 60 * 44100;
    // The controls on the open frame (the play toggle a button, the others clips) and the
    // closing run after it.
    static engine::ContentNeeds needs() {
        using Kind = engine::Symbol::Kind;
        engine::ContentNeeds n{kSymbol, 0, {}, {}, kClosingFrame};
        for (const auto& [name, kind] : {std::pair{kExit, Kind::Clip}, {kRecordToggle, Kind::Clip}, {kRecordLabel, Kind::Clip},
                                         {kRecordMessage, Kind::Clip}, {kPlayToggle, Kind::Button}, {kPlayLabel, Kind::Clip},
                                         {kPlayMessage, Kind::Clip}, {kLimitNote, Kind::Clip}})
            n.children.push_back({name, kOpenFrame, kOpenFrame, kind, "", false, {}});
        return n;
    }
    // The most stereo frames one sample request is answered with.
    static constexpr int kFramesPerAnswer = 8192;

    explicit RecorderPanel(engine::Clip& clip);
    std::vector<engine::Field> fields() const override;

private:
    // Frame actions.
    void rest();
    void setUp();

    // Set-up steps.
    void wireToggles();
    void init();

    // The toggles.
    void onRecord();
    void onPlay();
    void beginRecording();
    void endRecording();
    void beginPlayback();
    void endPlayback();
    void showPlayUI();
    void hidePlayUI();
    void endWhatRuns();

    // Capture.
    void startRecord();
    void stopRecord();
    void micSampleDataHandler(const float* samples, int count);
    void showLimitNote(bool shown);

    // Playback.
    void playSound();
    void stopSound();
    void playbackSampleHandler(engine::SampleRequest& request);
    void onSC();

    bool recMode = false;
    bool playMode = false;
    ByteBuffer soundBytes;
    ByteBuffer soundO;
    std::shared_ptr<engine::GeneratedSound> sound;
    std::shared_ptr<engine::SoundChannel> ch;
    engine::Microphone* mic = nullptr;
};

// The content's class, by which the bundle binds this logic.
class Symbol148_211 final : public RecorderPanel { public: using RecorderPanel::RecorderPanel; };

}  // namespace recorder
