// Sound files of a bundle as engine sound sources.
//
// Ogg Vorbis is checked at load from its first and last pages alone (a few kilobytes of each
// of hundreds of narration files) and decoded on demand: its file is read whole when the
// sound first sounds and let go when it ends, so the narration's compressed bytes are not held
// for the whole run either, only those of the few sounds playing. WAV files are decoded whole.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "decoders/wav_sound.h"
#include "engine/result.h"
#include "engine/sound.h"
#include "reader.h"

namespace bundle {

// The sound of the bundle's file `name` (a .ogg or .wav file at 44100 Hz), or what is wrong
// with it. An Ogg sound keeps `reader` to read its file again when it sounds.
engine::Result<std::shared_ptr<engine::SoundSource>> openSound(std::shared_ptr<const AssetReader> reader,
                                                               const std::string& name);

// What the manifest may say of a sound's file (0: nothing), so that a file still on its way
// (AssetReader::pending) can be placed by its length before its bytes come. A file at hand
// must agree with it.
struct SoundShape {
    int64_t frames = 0;
    int channels = 0;
};
engine::Result<std::shared_ptr<engine::SoundSource>> openSound(std::shared_ptr<const AssetReader> reader,
                                                               const std::string& name, const SoundShape& stated);

// Decodes a WAV file (16-bit PCM or 32-bit float, any rate) into interleaved floats; the
// problem names the file.
engine::Result<WavSound> readWav(const std::string& path);
// Writes interleaved float samples as a 16-bit PCM WAV file.
bool writeWav(const std::string& path, std::span<const float> samples, int channels, int rate);

}  // namespace bundle
