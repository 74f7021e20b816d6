/*
 * Finds when each word of a narration is spoken and carries those times through to the JSON the
 * bundle holds. Times begin as one span per whitespace-separated token of the spoken text, taken
 * from festival's own output, from flite's phones matched to each token's phones, or from a forced
 * alignment of a recording. They are kept in a file beside the wav, and tempo changes, trims and
 * joins rewrite them as scale and shift steps. At the end the spoken tokens are mapped back to the
 * words of the shown text through the lexicon's respellings, grouped into sentences and checked by
 * broken(). Token numbers therefore count every token, even one of bare punctuation, and the same
 * lexicon must serve at both ends.
 */
#include "word_timings.h"

#include "recogniser_model.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "audio.h"
#include "proc.h"

namespace fs = std::filesystem;

namespace coursec::timings {

namespace {

// Any byte of 0x80 or more counts as part of a word, which keeps accented letters in UTF-8 whole;
// ASCII punctuation does not count.
bool isWordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || (static_cast<unsigned char>(c) & 0x80); }
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Whitespace-separated tokens: (first byte, end byte).
std::vector<std::pair<size_t, size_t>> tokens(const std::string& s) {
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t i = 0; i < s.size();) {
        while (i < s.size() && isSpace(s[i])) ++i;
        const size_t from = i;
        while (i < s.size() && !isSpace(s[i])) ++i;
        // Trailing whitespace leaves `i` at the end with nothing read, and that makes no token.
        if (i > from) out.push_back({from, i});
    }
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Rounds to the nearest millisecond, so 1.2346 s gives 1235; bundleWords floors its upper bound to
// allow for this.
int ms(double seconds) { return int(std::lround(seconds * 1000)); }

}  // namespace

// Playing faster shortens times: a factor of 1.25 scales by 0.8, so 10 s becomes 8 s. A factor of
// zero or less leaves times as they are.
TimeStep tempo(double factor) { return {factor > 0 ? 1 / factor : 1, 0}; }
TimeStep offset(double seconds) { return {1, seconds}; }

// Steps apply in list order, and within a step the scale comes before the shift.
double through(const std::vector<TimeStep>& steps, double t) {
    for (const TimeStep& s : steps) t = t * s.scale + s.shift;
    return t;
}

TokenTimes carry(TokenTimes times, const std::vector<TimeStep>& steps) {
    for (TokenTime& t : times) {
        t.start = std::max(0.0, through(steps, t.start));
        t.end = std::max(t.start, through(steps, t.end));
    }
    return times;
}

// ---- festival ----

const char* festivalScheme() {
    // A token's words are its daughters in the Token relation; punctuation hangs there too but
    // has no syllables. A token's span runs from its first word's first segment's start to its
    // last word's last segment's end.
    return R"((define (readalong.seg w first)
  (let ((syl (item.relation w 'SylStructure)))
    (if syl (let ((y (if first (item.daughter1 syl) (item.daughtern syl))))
              (if y (if first (item.daughter1 y) (item.daughtern y)))))))
(define (readalong.spoken ws)
  (if ws (if (and (item.relation (car ws) 'Word) (item.daughter1 (item.relation (car ws) 'SylStructure)))
             (cons (car ws) (readalong.spoken (cdr ws)))
             (readalong.spoken (cdr ws)))))
(define (readalong.save utt file)
  (let ((fd (fopen file "w")) (tok (utt.relation.first utt 'Token)) (n 0))
    (while tok
      (let ((ws (readalong.spoken (item.daughters tok))))
        (if ws
            (let ((a (readalong.seg (car ws) t)) (b (readalong.seg (car (last ws)) nil)))
              (if (and a b)
                  (format fd "%d %s %s\n" n (item.feat a "segment_start") (item.feat b "end"))))))
      (set! n (+ n 1))
      (set! tok (item.next tok)))
    (fclose fd)
    utt))
)";
}

// Both arguments go into the expression as they are, so the file name must already be a quoted
// Scheme string.
std::string festivalSave(const std::string& uttExpr, const std::string& fileLiteral) {
    return "(readalong.save " + uttExpr + " " + fileLiteral + ")";
}

// Reads the "token start end" rows that readalong.save prints. The rows name no piece, so `piece`
// keeps its default, and a file that cannot be opened gives an empty list.
TokenTimes readFestivalTokens(const std::string& file) {
    TokenTimes out;
    std::ifstream in(file);
    TokenTime t;
    while (in >> t.token >> t.start >> t.end) out.push_back(t);
    return out;
}

// ---- flite ----

namespace {

// "pau:0.119 hh:0.212 ..." -> (phone, end). flite reads a file as a row of utterances, one a
// line, each timed from 0 and its audio following the one before: times that go back start
// the next utterance. A diphone voice's audio stops part-way into an utterance's closing pause
// (its last unit ends in the pause's middle), so when the utterances' times add up to more
// than `audioSeconds` the difference is taken from their closing pauses, in proportion to
// their lengths, before the next utterance is placed after it.
std::vector<std::pair<std::string, double>> readSegments(const std::string& file, double audioSeconds) {
    // Example: ends 0.2 0.5 0.9 and then 0.2 0.6 0.8, each row closed by a pause, add up to 1.7 s.
    // With 1.4 s of audio the excess is 0.3, shared over closing pauses of 0.4 and 0.2 as 0.2 and
    // 0.1. Both utterances become 0.7 long, and the second one's 0.6 lands at 1.3.
    std::vector<std::vector<std::pair<std::string, double>>> utterances;
    std::ifstream in(file);
    std::string item;
    while (in >> item) {
        const size_t colon = item.rfind(':');
        if (colon == std::string::npos) continue;
        double end = 0;
        try { end = std::stod(item.substr(colon + 1)); } catch (...) { continue; }
        // A new utterance gets its first segment on the next line, so none is ever empty and
        // back().back() is valid here and below.
        if (utterances.empty() || end < utterances.back().back().second) utterances.emplace_back();
        utterances.back().push_back({item.substr(0, colon), end});
    }
    std::vector<double> lengths, closing;
    for (const auto& u : utterances) {
        lengths.push_back(u.back().second);
        const double before = u.size() > 1 ? u[u.size() - 2].second : 0;
        // An utterance that does not end in a pause has nothing to give up and keeps its full
        // length.
        closing.push_back(u.back().first == "pau" ? u.back().second - before : 0);
    }
    double total = 0, pauses = 0;
    for (size_t k = 0; k < lengths.size(); ++k) total += lengths[k], pauses += closing[k];
    // An audioSeconds of zero or less turns the correction off, and an excess of up to 5 ms is let
    // be. No closing pause loses more than its own length, so the phones before it keep their
    // times.
    const double excess = audioSeconds > 0 ? total - audioSeconds : 0;
    if (excess > 0.005 && pauses > 0)
        for (size_t k = 0; k < lengths.size(); ++k) lengths[k] -= std::min(closing[k], excess * closing[k] / pauses);
    std::vector<std::pair<std::string, double>> out;
    double base = 0;
    for (size_t k = 0; k < utterances.size(); ++k) {
        // The min only reaches the closing pause, the one segment that can end after the shortened
        // length.
        for (const auto& [phone, end] : utterances[k]) out.push_back({phone, base + std::min(end, lengths[k])});
        base += lengths[k];
    }
    return out;
}

// Phones between pauses, one group per stretch of speech.
std::vector<std::vector<std::string>> phoneGroups(const std::string& file) {
    // Starts with one open group, and a pause opens another only when the last holds phones.
    // Leading and doubled pauses thus add nothing: "pau hh ah pau pau b pau" gives {hh ah} and
    // {b}.
    std::vector<std::vector<std::string>> groups(1);
    std::ifstream in(file);
    std::string p;
    while (in >> p) {
        if (p == "pau") {
            if (!groups.back().empty()) groups.emplace_back();
        } else {
            groups.back().push_back(p);
        }
    }
    if (groups.back().empty()) groups.pop_back();
    return groups;
}

// A token as flite would read it alone: the punctuation at its ends left off.
std::string bareToken(const std::string& t) {
    // A token with no word byte, such as a lone dash, comes back empty, and callers skip it on
    // that sign.
    size_t a = 0, b = t.size();
    while (a < b && !isWordByte(t[a])) ++a;
    while (b > a && !isWordByte(t[b - 1])) --b;
    return t.substr(a, b - a);
}

engine::Result<std::vector<std::vector<std::string>>> flitePhones(const std::string& text, const std::string& voice,
                                                                   const std::string& cacheDir, const std::string& stem) {
    // The process id and the counter together keep the file names of parallel runs and threads
    // apart.
    static std::atomic<int> counter{0};
    const std::string out = (fs::path(cacheDir) / "tmp" / (stem + "-" + std::to_string(getpid()) + "-ph" + std::to_string(counter++) + ".txt")).string();
    auto ran = run({"flite", "-voice", voice, "-ps", "-t", text, "-o", "none"}, {}, out);
    if (!ran) return ran.problem();
    auto groups = phoneGroups(out);
    fs::remove(out);
    return groups;
}

}  // namespace

TokenTimes alignPhones(const std::vector<std::pair<std::string, double>>& segments,
                       const std::vector<std::vector<std::string>>& tokenPhones, const std::vector<int>& tokenIds,
                       const std::vector<double>& segmentStarts) {
    // Flattens the tokens' phones into one row `b`, with `owner` naming the token each came from.
    // For segments dh ah k ae t against {dh iy} {k ae t}, "ah" meets "iy" at a cost of 1 and still
    // goes to the first token, whose span then ends where "ah" ends.
    std::vector<std::string> b;
    std::vector<int> owner;
    for (size_t t = 0; t < tokenPhones.size(); ++t)
        for (const auto& p : tokenPhones[t]) {
            b.push_back(p);
            owner.push_back(int(t));
        }
    const size_t n = segments.size(), m = b.size();
    // Edit distance, then the path back: each segment takes the token of the phone it meets.
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    // The borders are the cost of matching against nothing: one for each segment or phone left
    // over.
    for (size_t i = 0; i <= n; ++i) d[i][0] = int(i);
    for (size_t j = 0; j <= m; ++j) d[0][j] = int(j);
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j)
            d[i][j] = std::min({d[i - 1][j - 1] + (segments[i - 1].first == b[j - 1] ? 0 : 1), d[i - 1][j] + 1, d[i][j - 1] + 1});
    // -1 survives only when no token has any phones; such segments are left out of the result.
    std::vector<int> tokenOf(n, -1);
    for (size_t i = n, j = m; i > 0;) {
        // On equal cost a pairing is preferred to a gap, so a phone said differently in context
        // still finds its token.
        if (j > 0 && d[i][j] == d[i - 1][j - 1] + (segments[i - 1].first == b[j - 1] ? 0 : 1)) {
            tokenOf[--i] = owner[--j];
        } else if (j > 0 && d[i][j] == d[i][j - 1] + 1) {
            // A phone of the token that was not spoken in the sentence is passed over and gives no
            // time.
            --j;
        } else {
            --i;
            // A segment with no counterpart goes to the token of the phone before it, or to the
            // first token when it comes before them all. Owners so never run backwards, which the
            // merging below relies on.
            tokenOf[i] = j > 0 ? owner[j - 1] : (m ? owner[0] : -1);
        }
    }
    TokenTimes out;
    // Neighbouring segments of one token merge into one span, from the first one's start to the
    // last one's end. A token that received no segment gets no entry.
    for (size_t i = 0; i < n; ++i) {
        if (tokenOf[i] < 0) continue;
        const int id = tokenIds[size_t(tokenOf[i])];
        if (!out.empty() && out.back().token == id) {
            out.back().end = segments[i].second;
        } else {
            out.push_back({0, id, segmentStarts[i], segments[i].second});
        }
    }
    return out;
}

// Times the tokens by comparing two readings: the phones of the narration as spoken, which carry
// times, and the phones of each token read alone, which carry the token they belong to.
// alignPhones brings the two together.
engine::Result<TokenTimes> fliteTokens(const std::string& segmentsFile, const std::string& spokenText,
                                       const std::string& voice, const std::string& cacheDir, double audioSeconds) {
    const auto all = readSegments(segmentsFile, audioSeconds);
    if (all.empty()) return engine::Problem{.file = segmentsFile, .what = "flite printed no segments"};
    std::vector<std::pair<std::string, double>> segments;
    std::vector<double> starts;
    // `before` moves on over pauses too, so a phone after a pause starts where the pause ends:
    // with pau ending at 0.12 and hh at 0.21, hh runs from 0.12 to 0.21.
    double before = 0;
    for (const auto& s : all) {
        if (s.first != "pau") {
            segments.push_back(s);
            starts.push_back(before);
        }
        before = s.second;
    }
    // The tokens that can sound, each read alone as a sentence of its own: one flite run for
    // all of them, and one a token only when a token's phones cannot be told apart.
    std::vector<int> ids;
    std::vector<std::string> bare;
    const auto toks = tokens(spokenText);
    for (size_t t = 0; t < toks.size(); ++t) {
        std::string b = bareToken(spokenText.substr(toks[t].first, toks[t].second - toks[t].first));
        if (b.empty()) continue;
        // The index counts silent tokens as well: "yes - no" gives ids 0 and 2, as spokenOrigins
        // numbers them.
        ids.push_back(int(t));
        bare.push_back(b);
    }
    std::string apart;
    // The full stop after each token is there to make flite pause, and phoneGroups splits at the
    // pauses.
    for (const auto& b : bare) apart += b + ". ";
    const std::string stem = fs::path(segmentsFile).stem().string();
    auto groups = flitePhones(apart, voice, cacheDir, stem);
    if (!groups) return groups.problem();
    std::vector<std::vector<std::string>> phones = std::move(groups.value());
    // A token read with a pause inside it, or two read without one between them, throws the count
    // off. Groups then cannot be assigned by position, so each token is read in a run of its own
    // and its groups are joined.
    if (phones.size() != bare.size()) {
        phones.clear();
        for (const auto& b : bare) {
            auto one = flitePhones(b, voice, cacheDir, stem);
            if (!one) return one.problem();
            std::vector<std::string> joined;
            for (const auto& g : one.value()) joined.insert(joined.end(), g.begin(), g.end());
            phones.push_back(std::move(joined));
        }
    }
    return alignPhones(segments, phones, ids, starts);
}

namespace {

std::string tempFile(const std::string& cacheDir, const std::string& stem, const std::string& ext) {
    static std::atomic<int> counter{0};
    return (fs::path(cacheDir) / "tmp" / (stem + "-" + std::to_string(getpid()) + "-al" + std::to_string(counter++) + ext)).string();
}

// A token as the recogniser's dictionary spells it: lower case, its end punctuation left off.
std::string dictionaryWord(const std::string& token) {
    // Empty means the token cannot be looked up: a digit, an inner hyphen or an accented letter,
    // as in "3rd" or "well-known", is refused.
    std::string w = lower(bareToken(token));
    for (char c : w)
        if (!((c >= 'a' && c <= 'z') || c == '\'')) return {};
    return w;
}

}  // namespace

// Forced alignment: the grammar allows one sentence only, the text itself, so the recogniser has
// just the times to find. The result has one entry for each token that can sound, in spoken order,
// or a problem if any of them went without a time.
engine::Result<TokenTimes> alignRecording(const std::string& wav, const std::vector<std::string>& pieces, const std::string& cacheDir) {
    // The grammar: every word of every piece, in order; each remembers its piece and token.
    std::vector<TokenTime> order;
    std::string words;
    for (size_t p = 0; p < pieces.size(); ++p) {
        const auto toks = tokens(pieces[p]);
        for (size_t t = 0; t < toks.size(); ++t) {
            const std::string token = pieces[p].substr(toks[t].first, toks[t].second - toks[t].first);
            // Bare punctuation is skipped here but still counted in `t`; a token that has letters
            // or digits yet no dictionary form is an error below.
            if (bareToken(token).empty()) continue;
            const std::string w = dictionaryWord(token);
            if (w.empty()) return engine::Problem{.file = wav, .what = "'" + token + "' cannot be aligned: write it in letters (or respell it in lexicon.txt)"};
            order.push_back({int(p), int(t), 0, 0});
            words += (words.empty() ? "" : " ") + w;
        }
    }
    if (order.empty()) return TokenTimes{};
    const std::string stem = fs::path(wav).stem().string();
    const std::string grammar = tempFile(cacheDir, stem, ".jsgf"), audio = tempFile(cacheDir, stem, ".16k.wav"), out = tempFile(cacheDir, stem, ".align");
    { std::ofstream(grammar) << "#JSGF V1.0;\ngrammar line;\npublic <line> = " << words << ";\n"; }
    // Run on failure as well as success; removing a file that was never made is no error.
    auto cleanUp = [&] { for (const auto& f : {grammar, audio, out}) fs::remove(f); };
    // The recogniser gets a 16 kHz, 16-bit mono copy, and the wav itself is left alone. The times
    // come out in seconds, so they hold for the original too.
    engine::Status ran = run({"sox", wav, "-r", "16000", "-c", "1", "-b", "16", audio});
    if (ran) ran = run({"pocketsphinx_continuous", "-infile", audio, "-jsgf", grammar, "-time", "yes", "-hmm", kRecogniserAcoustic, "-dict", kRecogniserDictionary,
                        "-logfn", "/dev/null"}, {}, out);
    if (!ran) { cleanUp(); return engine::Problem{.file = wav, .what = "forced alignment: " + ran.problem().message()}; }
    // "WORD START END CONFIDENCE" a line; silence and noise are bracketed ("<sil>", "[NOISE]").
    std::ifstream in(out);
    std::string line;
    size_t next = 0;
    // Rows are paired with words by position; the printed word serves only to tell silence and
    // noise from speech.
    while (std::getline(in, line) && next < order.size()) {
        std::istringstream row(line);
        std::string w;
        double start = 0, end = 0, confidence = 0;
        if (!(row >> w >> start >> end >> confidence) || w.empty() || w[0] == '<' || w[0] == '[') continue;
        order[next].start = start;
        order[next].end = end;
        ++next;
    }
    cleanUp();
    // Uses the original recording, not the 16 kHz copy. If it cannot be read, the recogniser's
    // times stand untightened.
    if (auto read = readWav(wav)) tightenToSound(order, read.value());
    if (next < order.size())
        return engine::Problem{.file = wav, .what = "forced alignment found " + std::to_string(next) + " of its " + std::to_string(order.size()) +
                                                    " words: does the recording say its text?"};
    return order;
}

// The pieces are respelled first, so the stored token numbers refer to the spoken text. clipWords
// must be given the same lexicon to trace them back to the shown words.
engine::Status alignRecordingBeside(const std::string& wav, const std::vector<NarrationPiece>& pieces,
                                    const std::vector<std::pair<std::string, std::string>>& lexicon, const std::string& cacheDir) {
    std::vector<std::string> spoken;
    for (const auto& p : pieces) spoken.push_back(respelled(p.text, lexicon).text);
    auto aligned = alignRecording(wav, spoken, cacheDir);
    if (!aligned) return aligned.problem();
    if (!write(fileFor(wav), aligned.value())) return engine::Problem{.file = fileFor(wav), .what = "cannot be written"};
    return engine::Done{};
}

// Pulls each span's ends in over near silence, in steps of 10 ms. A span of 20 ms or less is left
// alone, and no span is drawn in to less than one step.
void tightenToSound(TokenTimes& times, const Audio& a) {
    if (a.samples.empty() || a.rate <= 0) return;
    double sum = 0;
    for (float v : a.samples) sum += double(v) * v;
    // Quiet is judged against the recording itself: a fiftieth of its overall RMS level, about 34
    // dB below it. In a recording of pure silence the limit is 0, every window within it counts as
    // loud, and nothing moves.
    const double quiet = std::sqrt(sum / double(a.samples.size())) / 50;
    const double step = 0.01;
    auto loud = [&](double t) {
        const size_t from = size_t(std::max(0.0, t) * a.rate), n = size_t(step * a.rate);
        // A time past the last sample counts as quiet, so a span reaching beyond the audio is
        // drawn back to it.
        if (from >= a.samples.size()) return false;
        double e = 0;
        const size_t to = std::min(a.samples.size(), from + n);
        for (size_t i = from; i < to; ++i) e += double(a.samples[i]) * a.samples[i];
        return std::sqrt(e / double(std::max<size_t>(1, to - from))) >= quiet;
    };
    for (TokenTime& t : times) {
        while (t.start + 2 * step < t.end && !loud(t.start)) t.start += step;
        while (t.end - 2 * step > t.start && !loud(t.end - step)) t.end -= step;
    }
}

// ---- the cache's files ----

// Named by version: a change in how the times are found makes every narration timed anew.
std::string fileFor(const std::string& wav) { return fs::path(wav).replace_extension(".words3").string(); }

bool write(const std::string& file, const TokenTimes& times) {
    // Written under another name and renamed when complete, so a reader never finds a half-written
    // file. The inner block closes the stream before the rename.
    const std::string tmp = file + ".part";
    {
        std::ofstream out(tmp);
        // Four decimals keep a tenth of a millisecond, finer than the whole milliseconds of the
        // bundle.
        out.precision(4);
        out << std::fixed;
        for (const TokenTime& t : times) out << t.piece << " " << t.token << " " << t.start << " " << t.end << "\n";
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    return !ec;
}

// Reading stops at the first row that is not four numbers. An empty file gives an empty list,
// while a file that cannot be opened is a problem.
engine::Result<TokenTimes> read(const std::string& file) {
    std::ifstream in(file);
    if (!in) return engine::Problem{.file = file, .what = "no word timings"};
    TokenTimes out;
    TokenTime t;
    while (in >> t.piece >> t.token >> t.start >> t.end) out.push_back(t);
    return out;
}

engine::Status afterNormalise(const TokenTimes& raw, double pace, double trimShift, const std::string& normalisedWav) {
    const TokenTimes moved = carry(raw, {tempo(pace), offset(trimShift)});
    if (!write(fileFor(normalisedWav), moved)) return engine::Problem{.file = fileFor(normalisedWav), .what = "cannot be written"};
    return engine::Done{};
}

// `offsets` runs parallel to `pieceWavs` and says where each piece starts in the joined audio, in
// seconds. One piece without timings fails the whole join, and nothing is written.
engine::Status join(const std::vector<std::string>& pieceWavs, const std::vector<double>& offsets, const std::string& joinedWav) {
    TokenTimes all;
    for (size_t p = 0; p < pieceWavs.size(); ++p) {
        auto piece = read(fileFor(pieceWavs[p]));
        if (!piece) return piece.problem();
        for (TokenTime t : carry(piece.value(), {offset(offsets[p])})) {
            // Each piece was timed as a file of its own, so its number is set here from its place
            // in the join; clipWords picks times by it.
            t.piece = int(p);
            all.push_back(t);
        }
    }
    if (!write(fileFor(joinedWav), all)) return engine::Problem{.file = fileFor(joinedWav), .what = "cannot be written"};
    return engine::Done{};
}

// ---- the bundle's words ----

std::vector<std::pair<size_t, size_t>> shownWords(const std::string& text) {
    // Ranges are byte offsets into `text`, without the punctuation at a word's ends: "Hello, -
    // you" gives 0 to 5 and 9 to 12.
    std::vector<std::pair<size_t, size_t>> out;
    for (auto [from, to] : tokens(text)) {
        while (from < to && !isWordByte(text[from])) ++from;
        while (to > from && !isWordByte(text[to - 1])) --to;
        if (to > from) out.push_back({from, to});
    }
    return out;
}

Respelled respelled(const std::string& text, const std::vector<std::pair<std::string, std::string>>& lexicon) {
    // Spread evenly, "s or es" -> "S or E S" still gives each shown word its own spoken tokens.
    std::string out = text;
    // Holds, for each byte of `out`, the byte of `text` it came from, so it must change length
    // along with `out` at every replacement.
    std::vector<size_t> origin(text.size());
    for (size_t i = 0; i < origin.size(); ++i) origin[i] = i;
    for (const auto& [written, spoken] : lexicon) {
        const std::string key = lower(written);
        std::string low = lower(out);
        // Entries apply in lexicon order, each to the result of those before it. Matching ignores
        // case and takes whole words only, so an entry for "es" leaves "yes" alone.
        for (size_t at = low.find(key); at != std::string::npos; at = low.find(key, at)) {
            const size_t end = at + key.size();
            const bool startsWord = at == 0 || !std::isalnum(static_cast<unsigned char>(low[at - 1]));
            const bool endsWord = end == low.size() || !std::isalnum(static_cast<unsigned char>(low[end]));
            if (!startsWord || !endsWord) { at += 1; continue; }
            std::vector<size_t> spread(spoken.size());
            // For "Mr." said as "Mister" the six new bytes come from bytes 0 0 1 1 2 2 of the old
            // three. The lookup goes through `origin`, so a second respelling still leads back to
            // the shown text.
            for (size_t k = 0; k < spoken.size(); ++k) spread[k] = origin[at + std::min(key.size() - 1, k * key.size() / std::max<size_t>(1, spoken.size()))];
            out.replace(at, key.size(), spoken);
            // Lowering works byte by byte and keeps lengths, so a position found in `low` is the
            // same position in `out`.
            low.replace(at, key.size(), lower(spoken));
            origin.erase(origin.begin() + long(at), origin.begin() + long(end));
            origin.insert(origin.begin() + long(at), spread.begin(), spread.end());
            // Steps over the replacement, so an entry whose spoken form contains its written form
            // is not applied to itself again.
            at += spoken.size();
        }
    }
    return {out, origin};
}

// Gives one entry for each token of the respelled text, in the numbering TokenTime.token uses. A
// token without a word byte still gets one, from its first byte, to keep the numbers in step.
std::vector<size_t> spokenOrigins(const std::string& text, const std::vector<std::pair<std::string, std::string>>& lexicon) {
    const auto [out, origin] = respelled(text, lexicon);
    std::vector<size_t> result;
    for (auto [from, to] : tokens(out)) {
        size_t first = from;
        while (first < to && !isWordByte(out[first])) ++first;
        result.push_back(origin[first < to ? first : from]);
    }
    return result;
}

namespace {

// The sentences of a text: (from, to), split after . ! or ? followed by a space, except after
// a title the lexicon spells out ("Mr.").
std::vector<std::pair<size_t, size_t>> sentences(const std::string& text, const std::vector<std::pair<std::string, std::string>>& lexicon) {
    std::vector<std::pair<size_t, size_t>> out;
    size_t from = 0;
    auto afterTitle = [&](size_t dot) {
        for (const auto& [written, spoken] : lexicon) {
            // Only entries ending in a full stop can be titles, and one longer than the text up to
            // this stop cannot match. The space check keeps the end of a longer word from passing
            // as a title.
            if (written.size() < 2 || written.back() != '.' || dot + 1 < written.size()) continue;
            const size_t at = dot + 1 - written.size();
            if (lower(text.substr(at, written.size())) == lower(written) && (at == 0 || isSpace(text[at - 1]))) return true;
        }
        return false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == '.' || c == '!' || c == '?') && (i + 1 == text.size() || isSpace(text[i + 1])) && !(c == '.' && afterTitle(i))) {
            out.push_back({from, i + 1});
            from = i + 1;
        }
    }
    // Text after the last full stop is a sentence too, even without an end mark.
    if (from < text.size()) out.push_back({from, text.size()});
    // Trim each of its spaces; drop those without a word.
    std::vector<std::pair<size_t, size_t>> kept;
    for (auto [a, b] : out) {
        while (a < b && isSpace(text[a])) ++a;
        while (b > a && isSpace(text[b - 1])) --b;
        if (!shownWords(text.substr(a, b - a)).empty()) kept.push_back({a, b});
    }
    return kept;
}

}  // namespace

// Turns token times into sentences of shown words. `turnEnds` has one time in seconds for each
// piece and is used for "repeat:" pieces alone.
ClipWords clipWords(const std::vector<NarrationPiece>& pieces, bool splitSentences, const TokenTimes& times,
                    const std::vector<std::pair<std::string, std::string>>& lexicon, const std::vector<double>& turnEnds) {
    ClipWords out;
    for (size_t p = 0; p < pieces.size(); ++p) {
        const std::string& text = pieces[p].text;
        const auto words = shownWords(text);
        const auto origins = spokenOrigins(text, lexicon);
        // Each shown word's span: the union of the spoken tokens that came from it.
        std::vector<double> start(words.size(), -1), end(words.size(), -1);
        for (const TokenTime& t : times) {
            if (t.piece != int(p) || t.token < 0 || size_t(t.token) >= origins.size()) continue;
            const size_t byte = origins[size_t(t.token)];
            // The first word that ends after the byte is the one holding it, or the next one if
            // the byte is punctuation ahead of a word. With "es" said as "E S", both tokens lead
            // into "es", and its span covers the two.
            auto w = std::find_if(words.begin(), words.end(), [&](const auto& r) { return r.second > byte; });
            if (w == words.end()) continue;
            const size_t k = size_t(w - words.begin());
            start[k] = start[k] < 0 ? t.start : std::min(start[k], t.start);
            end[k] = std::max(end[k], t.end);
        }
        auto parts = splitSentences ? sentences(text, lexicon) : std::vector<std::pair<size_t, size_t>>{{0, text.size()}};
        for (size_t s = 0; s < parts.size(); ++s) {
            Sentence sentence;
            sentence.text = text.substr(parts[s].first, parts[s].second - parts[s].first);
            for (size_t k = 0; k < words.size(); ++k) {
                // An untimed word (start still -1) is left out here, and broken() then reports it
                // as having no span.
                if (words[k].first < parts[s].first || words[k].second > parts[s].second || start[k] < 0) continue;
                // Offsets are counted from the sentence's first byte, since the sentence is shown
                // as a text of its own.
                sentence.words.push_back({uint32_t(words[k].first - parts[s].first), uint32_t(words[k].second - parts[s].first), ms(start[k]), ms(end[k])});
            }
            if (!sentence.words.empty()) {
                sentence.start = sentence.words.front().start;
                sentence.end = sentence.words.back().end;
            }
            // The learner's turn follows the whole model, so only the last sentence of a "repeat:"
            // piece carries its end.
            if (pieces[p].repeat && s + 1 == parts.size() && p < turnEnds.size()) sentence.turnEnd = ms(turnEnds[p]);
            // Added even when no word was timed, so the count of sentences still matches what is
            // shown.
            out.push_back(std::move(sentence));
        }
    }
    return out;
}

// The last stage for one clip: stored times are scaled for the encoder's tempo, held within the
// clip and grouped. Without stored timings the result is empty.
ClipWords bundleWords(const std::string& wav, const std::vector<NarrationPiece>& pieces, bool grammar, double encodeTempo,
                      double clipSeconds, const std::vector<std::pair<std::string, std::string>>& lexicon) {
    auto raw = read(fileFor(wav));
    if (!raw) return {};
    TokenTimes times = carry(raw.value(), {tempo(encodeTempo)});
    // The trim of trailing silence may take the last word's quiet end; the clip's whole
    // milliseconds bound every span.
    const double last = std::floor(clipSeconds * 1000) / 1000;
    for (TokenTime& t : times) {
        t.end = std::min(t.end, last);
        t.start = std::min(t.start, t.end);
    }
    // A turn lasts until the next piece's first timed word, or to the clip's end when no time is
    // found for the next piece. If piece 1 starts speaking at 4.2 s, piece 0's turn ends at 4.2.
    std::vector<double> turnEnds(pieces.size(), clipSeconds);
    for (const TokenTime& t : times)
        if (t.piece > 0 && size_t(t.piece) <= pieces.size()) turnEnds[size_t(t.piece - 1)] = std::min(turnEnds[size_t(t.piece - 1)], t.start);
    return clipWords(pieces, grammar, times, lexicon, turnEnds);
}

std::string bundleJson(const std::map<std::string, ClipWords>& clips) {
    nlohmann::ordered_json j;
    j["format"] = 1;
    j["clips"] = nlohmann::ordered_json::object();
    for (const auto& [id, sentences] : clips) {
        auto& list = j["clips"][id] = nlohmann::ordered_json::array();
        for (const Sentence& s : sentences) {
            nlohmann::ordered_json o = {{"text", s.text}, {"start", s.start}, {"end", s.end}};
            // Left out when 0, so a reader must take a missing turnEnd as no turn for the learner.
            if (s.turnEnd) o["turnEnd"] = s.turnEnd;
            o["words"] = nlohmann::ordered_json::array();
            // Each word is a bare row of four numbers: first byte, end byte, start and end in
            // milliseconds.
            for (const Word& w : s.words) o["words"].push_back({w.from, w.to, w.start, w.end});
            list.push_back(o);
        }
    }
    return j.dump() + "\n";
}

// Returns the first fault found, or an empty string when the timings match the shown texts: every
// shown word has exactly one span, not empty, in order and within the clip.
std::string broken(const ClipWords& words, const std::vector<std::string>& shownTexts, int clipMs) {
    if (words.size() != shownTexts.size())
        return std::to_string(words.size()) + " sentences timed for " + std::to_string(shownTexts.size()) + " shown";
    // Kept across sentences, so the order holds over the whole clip. A word may start at the very
    // millisecond the one before it ends.
    int last = 0;
    for (size_t s = 0; s < words.size(); ++s) {
        const auto shown = shownWords(shownTexts[s]);
        const Sentence& sentence = words[s];
        if (sentence.text != shownTexts[s]) return "sentence " + std::to_string(s + 1) + " is timed for other text than is shown";
        for (size_t k = 0; k < shown.size(); ++k) {
            const std::string name = "word " + std::to_string(k + 1) + " ('" + shownTexts[s].substr(shown[k].first, shown[k].second - shown[k].first) + "')";
            auto it = std::find_if(sentence.words.begin(), sentence.words.end(), [&](const Word& w) { return w.from == shown[k].first && w.to == shown[k].second; });
            if (it == sentence.words.end()) return name + " has no span";
            if (std::count_if(sentence.words.begin(), sentence.words.end(), [&](const Word& w) { return w.from == shown[k].first; }) > 1)
                return name + " has more than one span";
            if (it->end <= it->start) return name + " has an empty span";
            if (it->start < last) return name + " starts before the word before it ends";
            if (it->end > clipMs) return name + " ends at " + std::to_string(it->end) + " ms, after the clip's " + std::to_string(clipMs) + " ms";
            last = it->end;
        }
        // By now each shown word has its one span, so a differing count means spans that belong to
        // none of them.
        if (sentence.words.size() != shown.size()) return "sentence " + std::to_string(s + 1) + " has spans that match no shown word";
    }
    return {};
}

}  // namespace coursec::timings
