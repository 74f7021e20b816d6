// Sound files of a bundle as engine sound sources.
//
// Ogg Vorbis is decoded on demand from the compressed bytes held in memory, so a course with
// half an hour of narration costs a few megabytes, not hundreds. WAV files are decoded whole.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "decoders/wav_sound.h"
#include "engine/result.h"
#include "engine/sound.h"

namespace bundle {

// A sound from the bytes of a .ogg or .wav file at 44100 Hz, or what is wrong with them.
engine::Result<std::shared_ptr<engine::SoundSource>> openSound(std::vector<unsigned char> bytes);

// Decodes a WAV file (16-bit PCM or 32-bit float, any rate) into interleaved floats; the
// problem names the file.
engine::Result<WavSound> readWav(const std::string& path);
// Writes interleaved float samples as a 16-bit PCM WAV file.
bool writeWav(const std::string& path, const std::vector<float>& samples, int channels, int rate);

}  // namespace bundle
