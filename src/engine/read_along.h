// Read along: when each word of a narration sounds, and which word a text shows lit.
//
// A sound may carry word timings: its sentences, each with the words' byte spans in the
// sentence's text and the milliseconds at which they begin and end in the sound, and for a
// sentence the learner is to say after the voice, the end of the learner's turn. A text
// drawing may follow sounds: in Words mode its own text is the one sentence of its sound and
// the word sounding is lit; in Caption mode it shows the sentence sounding (of whichever of
// its sounds sounds) with its word lit, and during a turn the sentence after the turn prompt,
// the prompt lit. What sounds is what the mixer plays in the tick whose frame is drawn, so the
// lit word follows what is heard, stops with a paused track and goes with a go-to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry.h"

namespace engine {

struct SoundAsset;

struct TimedWord {
    uint32_t from = 0, to = 0;       // bytes of the sentence's text
    int32_t start = 0, end = 0;      // milliseconds in the sound
    bool operator==(const TimedWord&) const = default;
};

struct TimedSentence {
    std::string text;
    int32_t start = 0, end = 0;      // its first word's start, its last word's end
    int32_t turnEnd = 0;             // a sentence to repeat: the end of the learner's turn; else 0
    std::vector<TimedWord> words;
};

struct WordTimings {
    std::vector<TimedSentence> sentences;
};

// What sounds in the frame heard from `ms` into a sound for `frameMs`: the sentence shown from
// its start until the next one starts (or, after the last, until its turn or its end), the
// word of which the frame holds the largest share (so that a word shorter than a frame is
// lit too), and whether the learner's turn is on.
struct ReadPoint {
    int sentence = -1, word = -1;
    bool turn = false;
    bool operator==(const ReadPoint&) const = default;
};
ReadPoint readPoint(const WordTimings& timings, int32_t ms, int32_t frameMs);

struct ReadAlong {
    enum class Mode { None, Words, Caption };
    Mode mode = Mode::None;
    std::vector<std::string> sounds;             // sound ids it follows
    std::vector<const SoundAsset*> soundRefs;    // resolved by Library::link()
    std::string turn;                            // Caption: the prompt shown before a sentence to repeat
    Color ink{0, 0, 0, 255};                     // the lit word's glyphs and underline
    Color box{255, 224, 102, 255};               // drawn behind the lit word
};

}  // namespace engine
