// Narration: voices, pronunciation, speech synthesis, the audio cache and encoding.
//
// Each spoken text is synthesised once per (text as respelled, voice settings): the
// normalised 44.1 kHz mono WAV lands in the cache under the hash of both, so an unchanged
// rebuild only reads the cache. Texts of one festival voice are synthesised in batches by one
// process each, as loading the voice costs more than most sentences. A narration of several
// pieces (a grammar slide with listen-and-repeat sentences) is joined from its pieces with
// room to repeat after each model sentence. A supplied recording (voices/recordings/ID.wav or
// .ogg) takes the place of the synthesis. After the cue layout has fixed how much room each
// narration has, its tempo is fitted to the room (slower or faster within narrow bounds), its
// gain brings it to the course's loudness, and it is encoded as Ogg Vorbis; the encoded clip is
// measured back (loudness, true peak, pitch, timbre) for the narration checks.
//
// Where it is: narration_voices.cpp (voices.txt, lexicon.txt, respelling), narration.cpp (the
// synthesis and its steps), narration_encoding.cpp (fitting, levelling, encoding, measuring
// back), narration_files.cpp (the cache's names and the helpers they all share).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio.h"
#include "sources.h"

namespace coursec {

struct Voice {
    std::string engine = "festival"; // "festival", "flite" or "espeak"
    std::string voice = "slt_hts";   // festival: slt_hts, kal or ked; flite: rms, slt, awb, kal or kal16;
                                     // espeak: an espeak-ng voice
    double speed = 0;                // festival: speed factor (below 1 is slower); espeak: words a minute
    int pitch = 50;                  // espeak-ng pitch 0..99
    int f0 = 0;                      // target median pitch in Hz (0: the voice's own)
    double formant = 1.0;            // formant ratio (above 1 reads as a smaller person)
    double stretch = 1.0;            // flite: duration stretch (> 1 is slower)
    double pace = 1.0;               // sox tempo after synthesis
    std::string describe() const;
    // Whether the synthesiser itself speaks at `f0` (flite's voices but rms); other voices reach
    // it by a pitch change that keeps the formants where they are.
    bool ownF0() const;
    // Whether the synthesis goes through the formant-keeping pitch and formant change.
    bool changesVoice() const { return (f0 > 0 && !ownF0()) || formant != 1.0; }
    // The engine's voice as it comes, at its own pitch, formants and speed: what this voice's
    // intelligibility is measured against.
    Voice raw() const;
};

// The range of formant ratios in which a voice stays as intelligible as it came.
inline constexpr double kMinFormantRatio = 0.92;
inline constexpr double kMaxFormantRatio = 1.08;

// voices.txt: "KEY: engine key=value ..." with KEY a portrait label ("l1tom"), "narrator" or
// "grammar".
std::map<std::string, Voice> readVoices(const std::string& file, Problems& problems);

// lexicon.txt: "written = spoken" a line, where other words are said ("Dr. = Doctor"), or
// "written ~ sounded", where the same words are spelled so the voices pronounce them right
// ("Excuse me ~ Excuze me", the verb). Every voice speaks the respelled text; a listener (the
// recogniser too) is to hear the words as said, so `withSoundSpellings` false leaves out the
// second kind.
using Lexicon = std::vector<std::pair<std::string, std::string>>;
Lexicon readLexicon(const std::string& file, Problems& problems, bool withSoundSpellings = true);
// Replaces each written form where it stands as a whole word (no letter or digit touching
// either end), ignoring case; longer entries first.
std::string respell(const std::string& text, const Lexicon& lexicon);

// Room left after a listen-and-repeat sentence: as long as the sentence, plus this.
inline constexpr double kRepeatExtraSeconds = 1.0;
// Silence between two pieces of narration that are not repeats.
inline constexpr double kPieceGapSeconds = 0.6;

struct SpeechJob {
    std::string id;                  // sound id in the bundle, [a-z0-9_]
    std::string text;                // the narration as written (for words a minute)
    std::vector<NarrationPiece> pieces;   // empty: `text` is one piece
    Voice voice;
    std::string recording;           // supplied recording, or empty
    // Filled by synthesise():
    std::string wav;                 // cached normalised WAV
    std::string hash;
    double seconds = 0;
    double gapSeconds = 0;           // of `seconds`, the room left to repeat and the pauses between pieces
    bool fromCache = false;
    std::optional<engine::Problem> problem;   // why there is no narration
};

struct EncodeJob {
    std::string wav, hash;
    double tempo = 1.0;
    std::string out;                 // destination .ogg in the bundle
    bool fromCache = false;
    std::optional<engine::Problem> problem;   // why there is no encoded clip
    // Filled by encode(): the encoded clip as measured back.
    double seconds = 0;
    AudioMeasures measured;
};

std::string hashText(const std::string& s);   // 16 hex digits
std::string fileHash(const std::string& path);   // hashText of the file's bytes
// A unique temporary name in `cacheDir`/tmp, so parallel jobs never share a file.
std::string tempName(const std::string& cacheDir, const std::string& stem, const std::string& ext);
bool validId(const std::string& id);          // [a-z0-9_]+

// Runs fn(i) for i in 0..n-1 on a pool of threads (one per core).
void parallelFor(size_t n, const std::function<void(size_t)>& fn);

// `progress`, if given, hears (texts synthesised or found in the cache, all texts) as the
// synthesis goes on, from any thread.
void synthesise(std::vector<SpeechJob>& jobs, const Lexicon& lexicon, const std::string& cacheDir,
                const std::function<void(size_t, size_t)>& progress = {});
// Encodes every job at its tempo, with the gain that brings it to `targetLufs`.
void encode(std::vector<EncodeJob>& jobs, double targetLufs, const std::string& cacheDir);

// Length of a PCM WAV file in seconds (0 when unreadable).
double wavSeconds(const std::string& file);

}  // namespace coursec
