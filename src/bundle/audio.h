// Sound files of a bundle as engine sound sources.
//
// Ogg Vorbis is decoded on demand from the compressed bytes held in memory, so a course with
// half an hour of narration costs a few megabytes, not hundreds. WAV files are decoded whole.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sound.h"

namespace bundle {

// Opens a .ogg or .wav file at 44100 Hz. Returns null and sets `error` on failure.
std::shared_ptr<engine::SoundSource> openSound(const std::string& path, std::string& error);

// Decodes a WAV file (16-bit PCM or 32-bit float, any rate) into interleaved floats.
bool readWav(const std::string& path, std::vector<float>& samples, int& channels, int& rate, std::string& error);
// Writes interleaved float samples as a 16-bit PCM WAV file.
bool writeWav(const std::string& path, const std::vector<float>& samples, int channels, int rate);

}  // namespace bundle
