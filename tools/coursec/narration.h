// Narration: voices, speech synthesis, the audio cache and encoding.
//
// Each spoken text is synthesised once per (text, voice settings): the normalised 44.1 kHz
// mono WAV lands in the cache under the hash of both, so an unchanged rebuild only reads the
// cache. A supplied recording (voices/recordings/ID.wav or .ogg) takes the place of the
// synthesis. After the cue layout has fixed how much room each narration has, a narration that
// is too long is sped up (sox tempo) and every narration is encoded as Ogg Vorbis, again cached
// by (audio hash, tempo).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace coursec {

struct Voice {
    std::string engine = "espeak";   // "festival" (the US HTS voice) or "espeak"
    std::string voice = "en-us";     // espeak-ng voice name (ignored by festival)
    int pitch = 50;                  // espeak-ng pitch 0..99
    int speed = 160;                 // espeak-ng words a minute
    int shift = 0;                   // sox pitch shift in cents, after synthesis
    double pace = 1.0;               // sox tempo after synthesis (festival's pace)
    std::string describe() const;
};

// voices.txt: "KEY: engine key=value ..." with KEY a portrait label ("l1tom") or "narrator".
std::map<std::string, Voice> readVoices(const std::string& file, std::vector<std::string>& problems);

struct SpeechJob {
    std::string id;                  // sound id in the bundle, [a-z0-9_]
    std::string text;
    Voice voice;
    std::string recording;           // supplied recording, or empty
    // Filled by synthesise():
    std::string wav;                 // cached normalised WAV
    std::string hash;
    double seconds = 0;
    bool fromCache = false;
    std::string error;
};

struct EncodeJob {
    std::string wav, hash;
    double tempo = 1.0;
    std::string out;                 // destination .ogg in the bundle
    bool fromCache = false;
    std::string error;
};

std::string hashText(const std::string& s);   // 16 hex digits
bool validId(const std::string& id);          // [a-z0-9_]+

// Runs fn(i) for i in 0..n-1 on a pool of threads (one per core).
void parallelFor(size_t n, const std::function<void(size_t)>& fn);

void synthesise(std::vector<SpeechJob>& jobs, const std::string& cacheDir);
void encode(std::vector<EncodeJob>& jobs, const std::string& cacheDir);

// Length of a PCM WAV file in seconds (0 when unreadable).
double wavSeconds(const std::string& file);

}  // namespace coursec
