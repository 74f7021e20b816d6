// Sound out and microphone capture through SDL's audio devices.
//
// Output: each tick's mixed block is queued on the device (44.1 kHz stereo float, device
// blocks of 1024 frames). The queue's length is the clock: the application ticks whenever
// the queued sound falls below its lead, so the device's sample clock paces the frames and a
// long narration cannot drift from its playhead.
//
// Capture: the capture device (44.1 kHz mono float) queues what it records on its own thread;
// the application's thread takes the samples out and hands them to the engine, so every
// delivery happens on the engine's thread, between events.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace platform {

class SoundOut {
public:
    static constexpr int kDeviceBlock = 1024;  // frames the device takes from the queue at a time
    ~SoundOut();
    // Opens the default output device paused; false (with SDL's reason) when there is none.
    bool open(std::string& why);
    bool isOpen() const { return device_ != 0; }
    void queue(const std::vector<float>& stereo);
    int queuedFrames() const;
    void start();  // unpauses: call once the first blocks are queued
    void close();

private:
    SDL_AudioDeviceID device_ = 0;
};

class MicrophoneIn {
public:
    ~MicrophoneIn();
    bool open(std::string& why);
    bool isOpen() const { return device_ != 0; }
    // Moves what has been captured so far into `out` (replacing its contents).
    void take(std::vector<float>& out);
    void close();

private:
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace platform
