// Sound out and microphone capture through SDL's audio devices.
//
// Output, the desktop's sound sink: each tick's mixed block is queued on the device (44.1 kHz
// stereo float, in blocks of the size the device obtained, 1024 frames asked for); the queue's
// length tells the runner how far ahead of the device it is.
//
// Capture, the desktop's microphone source: the capture device (44.1 kHz mono float) queues
// what it records on its own thread; the runner takes the samples out on the engine's thread.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/microphone_source.h"
#include "platform/sound_sink.h"

namespace platform {

class SoundOut : public SoundSink {
public:
    static constexpr int kWantedBlock = 1024;  // frames asked of the device at a time
    ~SoundOut() override;
    // Opens the default output device paused; a problem (SDL's reason) when there is none.
    engine::Status open();
    int blockFrames() const override { return blockFrames_; }
    bool isOpen() const { return device_ != 0; }
    void queue(const std::vector<float>& stereo) override;
    int64_t bufferedFrames() const override;
    // Frames queued so far, less those the device has not taken and the block it is playing:
    // SDL reports no latency past that block.
    int64_t heardFrames() const override { return queuedTotal_ - bufferedFrames() - blockFrames_; }
    void start() override;  // unpauses
    void close();

private:
    SDL_AudioDeviceID device_ = 0;
    int64_t queuedTotal_ = 0;
    int blockFrames_ = kWantedBlock;
};

class MicrophoneIn : public MicrophoneSource {
public:
    ~MicrophoneIn() override;
    engine::Status open() override;
    bool isOpen() const override { return device_ != 0; }
    void take(std::vector<float>& out) override;
    void close() override;

private:
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace platform
