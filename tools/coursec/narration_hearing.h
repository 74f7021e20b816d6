// Intelligibility as a listener would judge it: a speech recogniser (pocketsphinx with its US
// English model) hears every clip of the course, and a fixed set of sentences spoken both by
// each voice of the course and by that voice's engine as it comes. A voice is refused when it
// loses more than kMaxWordErrorLoss points of word error against its raw engine on the same
// sentences: what the settings (pitch, formants, speed) cost is measured, not guessed. What
// the recogniser heard is kept in the cache under the hash of the audio, so an unchanged clip
// is not heard again.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "narration.h"
#include "problems.h"

namespace coursec {

inline constexpr double kMaxWordErrorLoss = 8.0;   // percentage points
inline constexpr double kMaxCourseWordError = 12.0;   // percent, over every clip of the course

// The words of a text as the recogniser writes them: lower case, letters and apostrophes only,
// hyphens as spaces, numbers under a hundred and clock times ("9:30") in words.
std::vector<std::string> spokenWords(const std::string& text);

struct WordErrors {
    long errors = 0, words = 0;
    double percent() const { return words ? 100.0 * double(errors) / double(words) : 0; }
    WordErrors& operator+=(const WordErrors& o) {
        errors += o.errors;
        words += o.words;
        return *this;
    }
};
// Substitutions, insertions and deletions that turn the reference's words into those heard.
WordErrors wordErrors(const std::string& reference, const std::string& heard);

struct Heard {
    std::string words;
    bool fromCache = false;
    std::optional<engine::Problem> problem;
};
// What the recogniser hears in each file (any format sox reads), several recognisers at once.
std::vector<Heard> recognise(const std::vector<std::string>& files, const std::string& cacheDir);

// sentences.txt: one sentence a line, '#' comments.
std::vector<std::string> readSentences(const std::string& file, Problems& problems);

// The fixed sentences in each voice of the course and in each of their raw engines, as speech
// jobs to synthesise with the rest.
struct SentenceJobs {
    std::vector<SpeechJob> jobs;
    struct Spoken { std::string voiceKey; bool raw = false; size_t sentence = 0; };
    std::vector<Spoken> spoken;      // per job
};
SentenceJobs sentenceJobs(const std::map<std::string, Voice>& voices, const std::vector<std::string>& sentences);

// One voice of the course: word error on its own clips, and on the fixed sentences as shipped
// and as its raw engine speaks them.
struct VoiceHearing {
    std::string voice;               // voices-file key
    std::string engine;              // the raw engine ("flite rms")
    WordErrors clips, sentences, raw;
};
// A clip of the course to hear: its sound id, whose voice, the text as spoken, the encoded file.
struct HeardClip { std::string id, voiceKey, spoken, file; };
struct Hearing {
    std::vector<VoiceHearing> voices;
    WordErrors course;               // every clip of the course
    std::map<std::string, WordErrors> byClip;   // by sound id
    std::map<std::string, std::string> heardWords;   // by sound id: what the recogniser wrote
    size_t heard = 0, fromCache = 0;
    Problems problems;
};
Hearing hearNarration(const std::vector<HeardClip>& clips, const SentenceJobs& sentences, const std::vector<std::string>& sentenceTexts,
                      const std::map<std::string, Voice>& voices, const std::string& cacheDir);

// Voices that lose more than kMaxWordErrorLoss points against their raw engine.
Problems checkIntelligibility(const std::vector<VoiceHearing>& voices);
// The whole course heard with more than kMaxCourseWordError percent of its words wrong.
Problems checkCourseIntelligibility(const WordErrors& course);

}  // namespace coursec
