// Word timings: when each word of a narration sounds in its clip.
//
// The synthesiser says when each token of the text it read begins and ends (festival through a
// few lines of Scheme run after each utterance, flite through the segment times it prints,
// matched to the phones of each token). Every later step of the narration pipeline moves
// sound in time, and the timings follow it through the same steps: a tempo change scales
// time, trimming leading silence and adding a lead-in shift it, joining pieces puts each
// piece at its offset, and the cue layout's tempo fit scales it again. A pitch change that
// keeps the formants keeps time as it is.
//
// The cache keeps one small text file beside each normalised WAV (NAME.words3): "PIECE TOKEN START END" a
// line (seconds in that WAV), where TOKEN counts the whitespace-separated tokens of the text
// the voice read, as respelled. The bundle holds the shown text's words instead: the
// respelling is undone by following each spoken token back to the shown word it came from.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/read_along.h"
#include "engine/result.h"
#include "sources.h"

namespace coursec {

struct Audio;

namespace timings {

struct TokenTime {
    int piece = 0;                   // which piece of a joined narration
    int token = 0;                   // whitespace-separated token of the spoken text
    double start = 0, end = 0;       // seconds
    bool operator==(const TokenTime&) const = default;
};
using TokenTimes = std::vector<TokenTime>;

// t -> t * scale + shift.
struct TimeStep {
    double scale = 1, shift = 0;
};
TimeStep tempo(double factor);       // played `factor` times as fast
TimeStep offset(double seconds);     // moved later by `seconds` (earlier when negative)
double through(const std::vector<TimeStep>& steps, double t);
TokenTimes carry(TokenTimes times, const std::vector<TimeStep>& steps);

// ---- what the synthesisers tell ----

// Scheme that festival loads once per batch: (readalong.save UTT FILE) writes one line per
// token that has sound, "TOKEN START END NAME".
const char* festivalScheme();
std::string festivalSave(const std::string& uttExpr, const std::string& fileLiteral);
TokenTimes readFestivalTokens(const std::string& file);

// flite prints its segments with end times when given this option.
inline constexpr const char* kFliteSegmentsOption = "-psdur";
// Token times from flite's segment print-out ("pau:0.119 hh:0.212 ..."): each token's phones
// come from one more flite run over the tokens set apart as sentences, and are matched to the
// segments in order (a small edit-distance alignment, since a phone may differ in context).
// `audioSeconds`, the length of the audio flite wrote (0: unknown), places each utterance of
// a diphone voice where its audio begins.
engine::Result<TokenTimes> fliteTokens(const std::string& segmentsFile, const std::string& spokenText,
                                       const std::string& voice, const std::string& cacheDir, double audioSeconds = 0);
// Matches phones to segments: `segments` the utterance's (phone, end time) with pauses left
// out, `tokenPhones` each token's phones. Exposed for tests.
TokenTimes alignPhones(const std::vector<std::pair<std::string, double>>& segments,
                       const std::vector<std::vector<std::string>>& tokenPhones, const std::vector<int>& tokenIds,
                       const std::vector<double>& segmentStarts);

// A recording has no synthesiser to ask: its words are found by forced alignment, the
// recogniser held to a grammar of exactly the text's words in order. `pieces` are the texts
// as spoken (respelled), one after the other in `wav`; the times are seconds in `wav`.
engine::Result<TokenTimes> alignRecording(const std::string& wav, const std::vector<std::string>& pieces, const std::string& cacheDir);
// The same for a normalised recording of `pieces` (as written), its times written beside it.
engine::Status alignRecordingBeside(const std::string& wav, const std::vector<NarrationPiece>& pieces,
                                    const std::vector<std::pair<std::string, std::string>>& lexicon, const std::string& cacheDir);

// The recogniser lets a word take in the silence before it (a pause at a comma): each span is
// narrowed to where its sound is, 10 ms at a time, the ends moved in past windows quieter than
// a fiftieth of the clip's RMS.
void tightenToSound(TokenTimes& times, const Audio& a);

// ---- the cache's files ----
std::string fileFor(const std::string& wav);   // NAME.wav -> NAME.words3
bool write(const std::string& file, const TokenTimes& times);
engine::Result<TokenTimes> read(const std::string& file);

// After normalising: the synthesiser's times through the tempo `pace` and the trim, which
// moved every moment by `trimShift` (its leading cut and lead-in together), written beside
// the normalised WAV.
engine::Status afterNormalise(const TokenTimes& raw, double pace, double trimShift, const std::string& normalisedWav);
// A joined narration: the pieces' files, each moved to where its piece starts.
engine::Status join(const std::vector<std::string>& pieceWavs, const std::vector<double>& offsets,
                    const std::string& joinedWav);

// ---- what the bundle holds ----

// The engine's own: a sentence as shown, its words' bytes and milliseconds in the clip.
using Word = engine::TimedWord;
using Sentence = engine::TimedSentence;
using ClipWords = std::vector<Sentence>;

// The words of a shown text: runs of non-space characters holding a letter or digit, without
// the punctuation at either end.
std::vector<std::pair<size_t, size_t>> shownWords(const std::string& text);
// The text as the voices say it (lexicon.txt's "written = spoken" applied to whole words,
// ignoring case, longer entries first), and for each of its bytes the byte of `text` it
// stands for: a replacement spreads its bytes evenly over the written form it replaces.
struct Respelled {
    std::string text;
    std::vector<size_t> origin;
};
Respelled respelled(const std::string& text, const std::vector<std::pair<std::string, std::string>>& lexicon);
// For each whitespace-separated token of the respelled text, the byte of `text` it came from.
std::vector<size_t> spokenOrigins(const std::string& text, const std::vector<std::pair<std::string, std::string>>& lexicon);

// The bundle's words of one clip. A conversation line is one sentence, its whole shown text;
// grammar narration is cut into its sentences, and a repeat piece's last sentence holds the
// learner's turn (up to `turnEnds[piece]` seconds). `times` are seconds in the clip.
ClipWords clipWords(const std::vector<NarrationPiece>& pieces, bool splitSentences, const TokenTimes& times,
                    const std::vector<std::pair<std::string, std::string>>& lexicon, const std::vector<double>& turnEnds);

// A narration's words as the bundle holds them: the synthesis's token times through the cue
// layout's tempo fit, kept inside the clip, each repeat piece's turn lasting until the next
// piece begins (or the clip ends). Empty for a narration without timings.
ClipWords bundleWords(const std::string& wav, const std::vector<NarrationPiece>& pieces, bool grammar, double encodeTempo,
                      double clipSeconds, const std::vector<std::pair<std::string, std::string>>& lexicon);
// voice/words.json: {"format": 1, "clips": {ID: [{"text", "start", "end", "turnEnd"?, "words":
// [[FROM, TO, START, END], ...]}, ...]}}.
std::string bundleJson(const std::map<std::string, ClipWords>& clips);

// The rules every clip's words keep: every word of the shown text has one span, spans in order
// and inside the clip. Empty when they hold, else what breaks, naming the word.
std::string broken(const ClipWords& words, const std::vector<std::string>& shownTexts, int clipMs);

}  // namespace timings
}  // namespace coursec
