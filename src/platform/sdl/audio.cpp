/*
 * Opens SDL audio devices in queue mode and moves float samples through them without a callback.
 * Output and capture share one helper to open a device and keep its id, where 0 means closed and
 * makes queueing, taking and starting do nothing. Output stays paused until it is started, while
 * capture records as soon as it opens.
 */
#include "audio.h"

namespace platform {

namespace {
// The device, or SDL's reason why there is none.
engine::Result<SDL_AudioDeviceID> openDevice(int capture, int channels, int* obtainedBlock = nullptr) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return engine::Problem{.what = SDL_GetError()};
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = Uint8(channels);
    want.samples = SoundOut::kWantedBlock;
    want.callback = nullptr;  // queued: SDL_QueueAudio / SDL_DequeueAudio
    SDL_AudioSpec have{};
    // SDL converts rate, format and channels to whatever the hardware wants; only the block
    // size may change, so that the device's own block is the one the clock counts.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, capture, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id == 0) return engine::Problem{.what = SDL_GetError()};
    if (obtainedBlock && have.samples > 0) *obtainedBlock = have.samples;
    return id;
}
}  // namespace

SoundOut::~SoundOut() { close(); }

engine::Status SoundOut::open() {
    // Reset first, so a failed reopen does not keep the block size of an earlier device.
    blockFrames_ = kWantedBlock;
    auto device = openDevice(0, 2, &blockFrames_);
    if (!device) return device.problem();
    device_ = device.value();
    return engine::Done{};
}

void SoundOut::queue(const std::vector<float>& stereo) {
    if (!device_ || stereo.empty()) return;
    SDL_QueueAudio(device_, stereo.data(), Uint32(stereo.size() * sizeof(float)));
    // Counts frames, not floats: 2048 interleaved floats add 1024. With 4096 frames queued in all,
    // 1024 still waiting and a block of 1024, heardFrames() gives 2048.
    queuedTotal_ += int64_t(stereo.size() / 2);
}

int64_t SoundOut::bufferedFrames() const {
    // A stereo frame is 8 bytes, so 8192 queued bytes are 1024 frames.
    return device_ ? int64_t(SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float))) : 0;
}

void SoundOut::start() {
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

void SoundOut::close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

MicrophoneIn::~MicrophoneIn() { close(); }

engine::Status MicrophoneIn::open() {
    auto device = openDevice(1, 1);
    if (!device) return device.problem();
    device_ = device.value();
    SDL_PauseAudioDevice(device_, 0);
    return engine::Done{};
}

void MicrophoneIn::take(std::vector<float>& out) {
    out.clear();
    if (!device_) return;
    Uint32 bytes = SDL_GetQueuedAudioSize(device_);
    if (bytes < sizeof(float)) return;
    out.resize(bytes / sizeof(float));
    Uint32 got = SDL_DequeueAudio(device_, out.data(), Uint32(out.size() * sizeof(float)));
    // The device may hand over less than was asked; without this cut the zeros left by the first
    // resize would pass for recorded silence.
    out.resize(got / sizeof(float));
}

void MicrophoneIn::close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

}  // namespace platform
