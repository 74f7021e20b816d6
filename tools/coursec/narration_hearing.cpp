/*
 * Turns audio into the words a recogniser hears and counts how far they stray from the text that
 * was spoken. sentenceJobs first lists the test sentences for synthesis; once their audio exists,
 * hearNarration sends clips and sentences together through recognise and adds the errors up by
 * clip, by voice and by raw engine. The two check functions then compare those totals with the
 * limits. recognise answers from the cache where it can and runs the rest in parallel, and its
 * results keep the order of the files, which hearNarration relies on to match words to texts.
 */
#include "narration_hearing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "proc.h"
#include "recogniser_model.h"
#include "sources.h"

namespace fs = std::filesystem;

namespace coursec {

namespace {

// Names what the cache keeps; changes whenever the recogniser or its settings do.
constexpr const char* kHearingVersion = "pocketsphinx-en-us-1";

// Holds for 0 to 99, the range the two tables cover. 42 takes tens[4] and ones[2] and gives "forty
// two"; 40 gives "forty" with no trailing word.
std::string numberWords(int n) {
    static const char* ones[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                                 "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    if (n < 20) return ones[n];
    return std::string(tens[n / 10]) + (n % 10 ? std::string(" ") + ones[n % 10] : "");
}

// "9:30" says "nine thirty", "9:05" "nine oh five", "9:00" "nine".
std::string clockWords(int hours, int minutes) {
    if (minutes == 0) return numberWords(hours);
    return numberWords(hours) + (minutes < 10 ? " oh " : " ") + numberWords(minutes);
}

// Splits a result line such as "good morning (c3 -1520)" into the returned words and the id "c3".
// The last parenthesis is the one sought, since the id and score close the line. A line without
// one returns no words and leaves id untouched.
std::string hyp(const std::string& line, std::string& id) {
    const size_t open = line.rfind('(');
    if (open == std::string::npos) return {};
    std::istringstream tail(line.substr(open + 1));
    tail >> id;
    return trim(line.substr(0, open));
}

// The audio the recogniser reads: raw 16 kHz mono, every pause (the room left to repeat in a
// grammar narration) shortened to half a second so the recogniser's time goes to the speech,
// and half a second of silence either side, which it needs to find where the speech begins.
engine::Status toRecogniserAudio(const std::string& file, const std::string& raw) {
    // Raw output has no header, so the rate, channels and sample format given here must match what
    // the recogniser expects. They also fix 32000 bytes to a second, which lets shareOut take size
    // for length. The pad step adds 0.3 seconds at each end.
    return run({"sox", file, "-t", "raw", "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer", raw, "silence", "-l", "1", "0.02", "0.1%",
                "-1", "0.5", "0.1%", "pad", "0.3", "0.3"});
}

// Hears the raw files `chunk` names (dir/cN.raw) in one recogniser process: loading the model
// costs more than a sentence.
void hearChunk(const fs::path& dir, size_t c, const std::vector<size_t>& chunk, std::vector<Heard>& out) {
    // Recognisers run side by side in one directory, so the chunk number keeps their control and
    // result files apart.
    const std::string stem = "chunk" + std::to_string(c);
    {
        // The inner block closes the control file, and so flushes it, before the recogniser starts
        // reading.
        std::ofstream ctl(dir / (stem + ".ctl"));
        // Ids are written without an extension, because -cepext adds ".raw" to them. The same ids
        // come back in the result lines.
        for (size_t i : chunk) ctl << "c" << i << "\n";
    }
    const auto ran = run({"pocketsphinx_batch", "-adcin", "yes", "-cepdir", dir.string(), "-cepext", ".raw", "-ctl", (dir / (stem + ".ctl")).string(),
                          "-hmm", kRecogniserAcoustic, "-lm", kRecogniserLanguage, "-dict", kRecogniserDictionary, "-hyp",
                          (dir / (stem + ".hyp")).string(), "-logfn", "/dev/null"});
    std::map<std::string, std::string> heard;
    std::ifstream in(dir / (stem + ".hyp"));
    for (std::string line, id; std::getline(in, line);) {
        std::string words = hyp(line, id);
        if (!id.empty()) heard[id] = words;
    }
    // Each file is judged by whether its id came back, not by how the process ended: lines written
    // before a failed run still count. An id that returned with no words is a valid, empty
    // hearing, while a missing id becomes a problem.
    for (size_t i : chunk) {
        auto it = heard.find("c" + std::to_string(i));
        if (it != heard.end()) out[i].words = it->second;
        else out[i].problem = !ran ? ran.problem() : engine::Problem{.what = "the recogniser heard nothing"};
    }
}

// Shares the files `ready` names out among `workers` recognisers (each with at least a few, as
// loading the model costs a second), the longest first to whichever has the least audio so far,
// so none runs on alone with the long grammar narrations.
std::vector<std::vector<size_t>> shareOut(const std::vector<std::string>& files, const std::vector<size_t>& ready, size_t workers) {
    constexpr size_t kLeastPerRecogniser = 8;
    // Rounds up, so 20 ready files want (20 + 7) / 8 = 3 recognisers, even if more cores are free.
    // The outer max keeps at least one chunk, which is empty when nothing is ready, so min_element
    // below has a load to point at.
    workers = std::max<size_t>(1, std::min(workers, (ready.size() + kLeastPerRecogniser - 1) / kLeastPerRecogniser));
    std::vector<std::pair<uintmax_t, size_t>> bySize;
    for (size_t i : ready) {
        std::error_code ec;
        const uintmax_t bytes = fs::file_size(files[i], ec);
        // On failure file_size returns the largest possible value, which would sort the file first
        // and swamp one recogniser's load; 0 is used instead.
        bySize.push_back({ec ? 0 : bytes, i});
    }
    // Sorting through reverse iterators puts the largest first.
    std::sort(bySize.rbegin(), bySize.rend());
    std::vector<std::vector<size_t>> chunks(workers);
    std::vector<uintmax_t> load(workers, 0);
    for (const auto& [bytes, i] : bySize) {
        const size_t least = size_t(std::min_element(load.begin(), load.end()) - load.begin());
        chunks[least].push_back(i);
        // The extra 1 makes files of size 0 count too, so they spread out instead of all landing
        // on one recogniser. With two recognisers, sizes 90, 50, 40 and 30 go to the first,
        // second, second and first.
        load[least] += bytes + 1;
    }
    return chunks;
}

}  // namespace

// wordErrors passes both the reference and the heard text through here, so spelling differences
// that cannot be heard do not count as errors. A change here shifts every word error, though the
// cache keeps the recogniser's own words and stays valid.
std::vector<std::string> spokenWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // Ends the current word. Apostrophes at its edges are closing quotation marks rather than part
    // of the word, and a word left empty by this is dropped.
    auto flush = [&] {
        while (!word.empty() && word.back() == '\'') word.pop_back();
        while (!word.empty() && word.front() == '\'') word.erase(0, 1);
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            // A digit ends the word before it, so "b2" becomes "b" and "two".
            flush();
            size_t end = i;
            // The limit in the loop below stops n from overflowing: digits are taken until n
            // reaches 100000, and the rest is read as a new number. "1234567" gives "123456" and
            // then "seven".
            int n = 0;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && n < 100000) n = n * 10 + (text[end++] - '0');
            std::string said = n < 100 ? numberWords(n) : std::to_string(n);
            // A clock time needs a colon and two digits after the number. In "9:05" end stands on
            // the colon, the minutes come to 0 * 10 + 5, and end moves on past them. "9:5" fails
            // the test and is read as two numbers.
            if (end + 2 < text.size() && text[end] == ':' && std::isdigit(static_cast<unsigned char>(text[end + 1])) &&
                std::isdigit(static_cast<unsigned char>(text[end + 2]))) {
                said = clockWords(n, (text[end + 1] - '0') * 10 + (text[end + 2] - '0'));
                end += 3;
            }
            // One number can be several words, as "forty two" is, and each must stand alone to be
            // compared.
            std::istringstream parts(said);
            for (std::string p; parts >> p;) words.push_back(p);
            // The loop's own increment then lands on the first character not yet read.
            i = end - 1;
        } else if (std::isalpha(c) || (c == '\'' && !word.empty())) {
            word += char(std::tolower(c));
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   static_cast<unsigned char>(text[i + 2]) == 0x99 && !word.empty()) {
            word += '\'';                // a typographic apostrophe inside a word
            i += 2;
        } else {
            // Spaces, hyphens and other punctuation all end the word.
            flush();
        }
    }
    flush();
    return words;
}

// Edit distance over words, kept in a single row: after round i, d[j] is the fewest changes that
// turn the first i reference words into the first j heard ones. "the cat sat" heard as "the cat
// sat down" gives 1 error in 3 words. Insertions count as well, so errors can exceed words and the
// percentage can pass 100.
WordErrors wordErrors(const std::string& reference, const std::string& heard) {
    const auto ref = spokenWords(reference), got = spokenWords(heard);
    std::vector<long> d(got.size() + 1);
    for (size_t j = 0; j <= got.size(); ++j) d[j] = long(j);
    for (size_t i = 1; i <= ref.size(); ++i) {
        // Holds the previous round's d[j - 1], which the inner loop has already overwritten by the
        // time it is needed for a match or substitution.
        long diagonal = d[0];
        d[0] = long(i);
        for (size_t j = 1; j <= got.size(); ++j) {
            const long up = d[j];
            d[j] = std::min({d[j] + 1, d[j - 1] + 1, diagonal + (ref[i - 1] == got[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return {d[got.size()], long(ref.size())};
}

// The result has one entry per file, at the same index. A failure is set in that entry's problem,
// so one bad file does not stop the others.
std::vector<Heard> recognise(const std::vector<std::string>& files, const std::string& cacheDir) {
    std::vector<Heard> out(files.size());
    const fs::path kept = fs::path(cacheDir) / "heard";
    fs::create_directories(kept);
    fs::create_directories(fs::path(cacheDir) / "tmp");
    std::vector<std::string> keys(files.size());
    std::vector<size_t> unheard;
    for (size_t i = 0; i < files.size(); ++i) {
        // The key comes from the audio's content and the recogniser version, not the file's name,
        // so a renamed file is still found and a new version hears everything again.
        keys[i] = (kept / (hashText(fileHash(files[i]) + kHearingVersion) + ".txt")).string();
        std::ifstream in(keys[i]);
        // A kept file holding just a line break reads as a valid hearing of no words; a file with
        // no line at all is heard again.
        if (in && std::getline(in, out[i].words)) out[i].fromCache = true;
        else unheard.push_back(i);
    }
    // Checked after the cache lookup, so files already heard keep their words even where the
    // recogniser is not installed.
    if (!programExists("pocketsphinx_batch")) {
        for (size_t i : unheard) out[i].problem = engine::Problem{.what = "pocketsphinx_batch is missing: install pocketsphinx and pocketsphinx-en-us"};
        return out;
    }
    // The files not yet heard, made raw audio first (its size is its length), then shared out
    // among one recogniser per core.
    const fs::path dir = tempName(cacheDir, "heard", "");
    fs::create_directories(dir);
    // From here k counts positions in unheard, not in files. The raw file names, ready, the chunks
    // and fresh all use k; unheard[k] leads back to the file.
    std::vector<Heard> fresh(unheard.size());
    std::vector<std::string> raws(unheard.size());
    parallelFor(unheard.size(), [&](size_t k) {
        raws[k] = (dir / ("c" + std::to_string(k) + ".raw")).string();
        if (auto made = toRecogniserAudio(files[unheard[k]], raws[k]); !made) fresh[k].problem = made.problem();
    });
    std::vector<size_t> ready;
    for (size_t k = 0; k < unheard.size(); ++k)
        if (!fresh[k].problem) ready.push_back(k);
    const auto chunks = shareOut(raws, ready, std::max(1u, std::thread::hardware_concurrency()));
    // No lock is needed on fresh, since every k sits in one chunk only.
    parallelFor(chunks.size(), [&](size_t c) { hearChunk(dir, c, chunks[c], fresh); });
    std::error_code ec;
    fs::remove_all(dir, ec);
    for (size_t k = 0; k < unheard.size(); ++k) {
        Heard& h = out[unheard[k]];
        h = fresh[k];
        // Failures are not kept, so the next run tries these files again.
        if (h.problem) continue;
        const std::string tmp = tempName(cacheDir, "heard", ".txt");
        // The unnamed stream closes at the end of this statement, so the text is complete before
        // the rename puts it under its final name. Another run sharing the cache never reads half
        // an entry.
        std::ofstream(tmp) << h.words << "\n";
        fs::rename(tmp, keys[unheard[k]]);
    }
    return out;
}

std::vector<std::string> readSentences(const std::string& file, Problems& problems) {
    std::vector<std::string> out;
    std::ifstream in(file);
    if (!in) {
        problems.push_back({.file = file, .what = "cannot read the sentences the voices are heard on"});
        return out;
    }
    for (std::string line; std::getline(in, line);) {
        line = trim(line);
        if (!line.empty() && line[0] != '#') out.push_back(line);
    }
    // An empty list is reported because the voices would otherwise go through without being
    // measured.
    if (out.empty()) problems.push_back({.file = file, .what = "no sentences to hear the voices on"});
    return out;
}

// jobs and spoken grow together, so the same index in both describes one job. Callers must keep
// that order.
SentenceJobs sentenceJobs(const std::map<std::string, Voice>& voices, const std::vector<std::string>& sentences) {
    SentenceJobs out;
    auto add = [&](const std::string& key, const Voice& v, bool raw) {
        for (size_t s = 0; s < sentences.size(); ++s) {
            SpeechJob j;
            // Hashing the key limits the id to lower case letters, digits and underscores, the set
            // validId accepts, whatever the key holds.
            j.id = "heard_" + hashText(key) + "_" + std::to_string(s + 1);
            j.text = sentences[s];
            j.voice = v;
            out.jobs.push_back(j);
            out.spoken.push_back({key, raw, s});
        }
    };
    std::set<std::string> raws;
    for (const auto& [key, v] : voices) {
        add(key, v, false);
        const Voice r = v.raw();
        // Voices whose raw forms have the same description share one set of raw sentences. Three
        // such voices and 10 sentences make 30 + 10 = 40 jobs, not 60.
        if (raws.insert(r.describe()).second) add(r.describe(), r, true);
    }
    return out;
}

// The jobs must already carry their audio files, and sentenceTexts must be the list sentenceJobs
// was given, as it is indexed by the sentence numbers stored there.
Hearing hearNarration(const std::vector<HeardClip>& clips, const SentenceJobs& sentences, const std::vector<std::string>& sentenceTexts,
                      const std::map<std::string, Voice>& voices, const std::string& cacheDir) {
    Hearing out;
    std::vector<std::string> files;
    for (const auto& c : clips) files.push_back(c.file);
    // Sentences follow the clips, so job k is found at heard[clips.size() + k] below.
    for (const auto& j : sentences.jobs) files.push_back(j.wav);
    const std::vector<Heard> heard = recognise(files, cacheDir);
    for (const auto& h : heard) {
        ++out.heard;
        out.fromCache += h.fromCache;
        if (h.problem) out.problems.push_back({.what = "hearing narration: " + h.problem->message()});
    }
    std::map<std::string, VoiceHearing> byVoice;
    std::map<std::string, WordErrors> byRaw;
    // Every voice gets a row up front, even one with no clips.
    for (const auto& [key, v] : voices) byVoice[key] = {key, v.engine + " " + v.voice, {}, {}, {}};
    for (size_t i = 0; i < clips.size(); ++i) {
        // A clip the recogniser failed on has no words, so all its reference words count as
        // errors, besides the problem recorded above.
        const WordErrors e = wordErrors(clips[i].spoken, heard[i].words);
        out.course += e;
        out.byClip[clips[i].id] = e;
        out.heardWords[clips[i].id] = heard[i].words;
        byVoice[clips[i].voiceKey].voice = clips[i].voiceKey;
        byVoice[clips[i].voiceKey].clips += e;
    }
    for (size_t k = 0; k < sentences.jobs.size(); ++k) {
        const auto& s = sentences.spoken[k];
        if (sentences.jobs[k].problem) continue;
        const WordErrors e = wordErrors(sentenceTexts[s.sentence], heard[clips.size() + k].words);
        if (s.raw) byRaw[s.voiceKey] += e;
        else byVoice[s.voiceKey].sentences += e;
    }
    for (auto& [key, row] : byVoice) {
        auto v = voices.find(key);
        // Raw results are stored by description, so voices sharing an engine all receive the same
        // figures.
        if (v != voices.end()) row.raw = byRaw[v->second.raw().describe()];
        out.voices.push_back(row);
    }
    return out;
}

Problems checkIntelligibility(const std::vector<VoiceHearing>& voices) {
    Problems problems;
    for (const auto& v : voices) {
        // Without words on both sides there is nothing to compare, and percent() would give a
        // misleading 0.
        if (!v.sentences.words || !v.raw.words) continue;
        // A difference in points, not a ratio: 14 % against a raw 5 % loses 9 points and is
        // refused, while 13 % loses exactly 8 and passes.
        const double loss = v.sentences.percent() - v.raw.percent();
        if (loss > kMaxWordErrorLoss) {
            char b[300];
            std::snprintf(b, sizeof b, "voice %s: %.1f %% word error on the test sentences, %.1f points worse than its raw engine %s (%.1f %%); "
                          "at most %.0f points are allowed: bring its pitch, formants or speed closer to the engine's own",
                          v.voice.c_str(), v.sentences.percent(), loss, v.engine.c_str(), v.raw.percent(), kMaxWordErrorLoss);
            problems.push_back({.what = b});
        }
    }
    return problems;
}

Problems checkCourseIntelligibility(const WordErrors& course) {
    // The small allowance keeps rounding from refusing a course exactly at the limit, such as 3
    // errors in 25 words.
    if (!course.words || course.percent() <= kMaxCourseWordError + 1e-9) return {};
    char b[300];
    std::snprintf(b, sizeof b, "the course is heard with %.1f %% of its words wrong (%ld errors in %ld words), at most %.0f %% are allowed: "
                  "course.narration.txt gives each voice's word error and every misheard line with what was heard",
                  course.percent(), course.errors, course.words, kMaxCourseWordError);
    return {{.what = b}};
}

}  // namespace coursec
