// The compiler's stages, in the order compileCourse runs them over one build state (Build):
//
//   prepareFolder            the bundle's folder beside --out
//   readSources              the course texts, spelling, grammar tracks, voices and lexicon
//   ---- narration jobs ----
//   planNarration            a speech job per line and grammar segment, the voices in use and the heard sentences
//   synthesiseNarration      every job synthesised or found in the cache
//   ---- cue layout ----
//   layConversationTracks    the cues of the three conversation tracks spaced to their lines (placeClip)
//   layGrammarTracks         the grammar tracks' fixed cues and their segments (placeClip)
//   ---- the placed narration encoded and checked ----
//   encodeNarration          every placed clip fitted to its room, levelled and encoded
//   writeWordTimings         voice/words.json: when each word sounds
//   checkNarration           timing, voices apart, loudness, ends, intelligibility; the narration report
//   ---- pictures, typefaces, layout and the manifest ----
//   drawArt                  every picture rasterised into atlases
//   buildSymbols             every clip's layout, generated and hand-made
//   writeManifest            manifest.json (soundRows: each sound's file, frames and channels)
//   writeTypefaces           the two typefaces, cut down to the characters the course can set
//   finish                   the bundle moved to --out when nothing was found wrong
#include "compile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include "art.h"
#include "bundle/audio.h"
#include "bundle/reader.h"
#include "contract.h"
#include "cuelayout.h"
#include "engine/shortcut.h"
#include "layout.h"
#include "layout_variants.h"
#include "narration.h"
#include "narration_check.h"
#include "narration_hearing.h"
#include "narration_report.h"
#include "progress.h"
#include "sources.h"
#include "spelling.h"
#include "typefaces.h"
#include "word_timings.h"

namespace fs = std::filesystem;

namespace coursec {

namespace {

constexpr int kFrameRate = 24;
constexpr int kTail = 8;       // frames of silence wanted after a line before its cue frame
constexpr int kMinTail = 2;    // the least silence kept when a line must be sped up
constexpr int kSegmentTail = 24;  // frames of silence wanted after a grammar segment

std::string recordingFor(const std::string& sources, const std::string& id) {
    for (const char* ext : {".wav", ".ogg"}) {
        fs::path p = fs::path(sources) / "voices" / "recordings" / (id + ext);
        if (fs::exists(p)) return p.string();
    }
    return {};
}

Voice defaultVoice(const Speaker* s) {
    Voice v;
    if (!s) return v;
    v.engine = "flite";
    v.voice = s->gender == "female" ? "slt" : "rms";
    v.f0 = s->gender == "female" ? (s->age == "child" ? 270 : 200) : (s->age == "child" ? 250 : s->age == "older" ? 95 : 115);
    return v;
}

int framesOf(double seconds) { return int(std::ceil(seconds * kFrameRate)); }

// The keyboard shortcut table, as the manifest holds it; a course without one has none.
ojson shortcutRows(const fs::path& file, Problems& problems) {
    ojson rows = ojson::array();
    if (!fs::exists(file)) return rows;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    auto table = engine::parseShortcuts(text.str());
    if (!table) {
        problems.push_back({.what = file.filename().string() + " " + table.problem().message()});
        return rows;
    }
    for (const auto& s : table.value()) {
        ojson row = {{"key", s.key}, {"control", s.control}};
        if (!s.whilePlaying.empty()) row["whilePlaying"] = s.whilePlaying;
        if (!s.inField.empty()) row["inField"] = s.inField;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

Problems grammarTrackProblems(const Course& course) {
    Problems out;
    const auto& topics = contract::topics();
    for (const auto& gt : contract::grammarTracks()) {
        const std::string track = gt.instance;
        auto it = course.grammar.find(track);
        if (it == course.grammar.end()) {
            out.push_back({.what = "grammar track " + track + " is given in no grammar file"});
            continue;
        }
        const bool drivesDeck = std::any_of(topics.begin(), topics.end(), [&](const contract::Topic& t) { return track == t.track; });
        const size_t slides = it->second.slides.size(), segments = gt.cues.size() + 1;
        if (slides != segments && (slides > 0 || drivesDeck))
            out.push_back({.what = "grammar track " + track + " has " + std::to_string(slides) + " slides; it needs " + std::to_string(segments) +
                                   (drivesDeck ? "" : ", or none to carry no narration")});
    }
    return out;
}

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A narration laid on a track, beside its encoding in Build::enc.
struct PlacedClip {
    size_t job = 0;          // of Build::jobs
    Placement placement;
};

// What the stages hand on to each other, filled stage by stage in the order compileCourse runs them.
struct Build {
    explicit Build(const CompileOptions& options) : o(options) {}
    const CompileOptions& o;
    const Clock::time_point started = Clock::now();
    fs::path tmpOut;       // the bundle as it is written, beside --out
    Problems problems;

    // readSources
    Course course;
    std::map<std::string, Voice> voices;
    Voice narrator;
    Lexicon lexicon;
    Lexicon wordsAsSaid;  // the lexicon without its sound spellings: the words a listener is to hear

    // planNarration: the lines' jobs first, in line order, then the grammar segments'; the fixed
    // sentences each voice is heard on follow them while they are synthesised.
    std::vector<SpeechJob> jobs;
    std::vector<std::pair<int, std::string>> speakerOf;      // per line job: lesson, voice key
    std::map<std::string, std::vector<size_t>> grammarJobs;  // track -> job per segment (SIZE_MAX: silent)
    std::map<std::string, Voice> voicesInUse;                // voice key -> the voice its jobs use
    std::vector<std::string> sentences;
    SentenceJobs heardSentences;

    // layConversationTracks, layGrammarTracks: the tracks, and each clip placed on them with
    // its encoding (the two vectors are filled together by placeClip)
    LayoutInputs layout;
    std::vector<EncodeJob> enc;
    std::vector<PlacedClip> clips;
    double trackSeconds = 0;
    int spedUp = 0;
    std::string spedUpList;

    // encodeNarration
    Clock::time_point encodingStarted;
    double spoken = 0;

    // drawArt, buildSymbols
    ArtResult art;
    ojson symbols = ojson::object();

    bool isLine(size_t job) const { return job < speakerOf.size(); }
    std::string voiceKey(size_t job) const { return isLine(job) ? speakerOf[job].second : "grammar"; }
    fs::path source(const std::string& relative) const { return fs::path(o.sources) / relative; }
    void say(const std::string& s) const { if (o.say) o.say(s); }
};

// The bundle is written beside --out first; a folder that cannot be made stops at once.
bool prepareFolder(Build& b) {
    b.tmpOut = fs::path(b.o.out).string() + ".tmp";
    std::error_code made;
    fs::remove_all(b.tmpOut, made);
    fs::create_directories(b.tmpOut / "voice", made);
    if (made) b.problems.push_back({.what = "--out " + b.o.out + ": the folder " + b.tmpOut.string() + " cannot be made: " + made.message()});
    return !made;
}

void readSources(Build& b) {
    b.course = readCourse(b.o.sources);
    for (auto& p : b.course.problems) b.problems.push_back(p);
    for (auto& p : checkSpelling(b.o.sources, b.o.dictionary)) b.problems.push_back(p);
    for (auto& p : grammarTrackProblems(b.course)) b.problems.push_back(p);
    b.voices = readVoices(b.source("voices/voices.txt").string(), b.problems);
    b.narrator = b.voices.count("narrator") ? b.voices["narrator"] : defaultVoice(nullptr);
    b.lexicon = readLexicon(b.source("voices/lexicon.txt").string(), b.problems);
    Problems reportedAbove;  // the same file, read once more
    b.wordsAsSaid = readLexicon(b.source("voices/lexicon.txt").string(), reportedAbove, false);
}

// ---- narration jobs: every conversation line, every grammar segment ----

void planLineJobs(Build& b) {
    auto lines = b.course.allLines();
    if (int(lines.size()) != contract::kLines)
        b.problems.push_back({.what = "the lessons hold " + std::to_string(lines.size()) + " lines; the course needs " + std::to_string(contract::kLines)});
    for (const Line* l : lines) {
        if (l->number > contract::kLines) break;
        SpeechJob j;
        j.id = lineSoundId(l->number);
        j.text = l->text;
        b.speakerOf.push_back({l->lesson, l->role == "nophoto" ? "narrator" : l->portrait});
        if (l->role == "nophoto") j.voice = b.narrator;
        else if (b.voices.count(l->portrait)) j.voice = b.voices[l->portrait];
        else j.voice = defaultVoice(b.course.speaker(l->lesson, l->role));
        j.recording = recordingFor(b.o.sources, j.id);
        b.jobs.push_back(j);
    }
}

void planGrammarJobs(Build& b) {
    for (const auto& gt : contract::grammarTracks()) {
        auto it = b.course.grammar.find(gt.instance);
        if (it == b.course.grammar.end()) continue;
        const size_t segments = gt.cues.size() + 1;
        for (size_t k = 0; k < it->second.slides.size() && k < segments; ++k) {
            if (it->second.slides[k].say.empty()) { b.grammarJobs[gt.instance].push_back(SIZE_MAX); continue; }
            SpeechJob j;
            j.id = grammarSoundId(gt.instance, k + 1);
            j.text = it->second.slides[k].say;
            j.pieces = it->second.slides[k].pieces;
            j.voice = b.voices.count("grammar") ? b.voices["grammar"] : b.narrator;
            j.recording = recordingFor(b.o.sources, j.id);
            b.grammarJobs[gt.instance].push_back(b.jobs.size());
            b.jobs.push_back(j);
        }
    }
}

void planNarration(Build& b) {
    planLineJobs(b);
    planGrammarJobs(b);
    // The voice each key stands for as the jobs use it, and the fixed sentences each is heard on.
    for (size_t i = 0; i < b.jobs.size(); ++i) b.voicesInUse[b.voiceKey(i)] = b.jobs[i].voice;
    b.sentences = readSentences(b.source("voices/sentences.txt").string(), b.problems);
    b.heardSentences = sentenceJobs(b.voicesInUse, b.sentences);
}

// The course's jobs and the heard sentences' in one synthesis, so that they share its threads.
void synthesiseNarration(Build& b) {
    const size_t courseJobs = b.jobs.size();
    b.jobs.insert(b.jobs.end(), b.heardSentences.jobs.begin(), b.heardSentences.jobs.end());
    const auto start = Clock::now();
    {
        std::unique_ptr<Progress> shown;
        std::mutex starting;
        synthesise(b.jobs, b.lexicon, b.o.cache, [&](size_t done, size_t total) {
            std::lock_guard<std::mutex> lock(starting);
            if (!shown) shown = std::make_unique<Progress>("narration: texts synthesised", total, b.o.quiet);
            shown->reach(done);
        });
    }
    std::copy(b.jobs.begin() + long(courseJobs), b.jobs.end(), b.heardSentences.jobs.begin());
    size_t cached = 0;
    for (const auto& j : b.jobs) {
        if (j.problem) b.problems.push_back({.what = "narration " + j.id + ": " + j.problem->message()});
        cached += j.fromCache;
    }
    b.say("narration: " + std::to_string(b.jobs.size()) + " texts, " + std::to_string(cached) + " from the cache, " +
          std::to_string(secondsSince(start)) + " s");
    b.jobs.erase(b.jobs.begin() + long(courseJobs), b.jobs.end());
}

// ---- cue layout: where each narration plays ----

// `what` names the narration in a problem: "line 2" or "segment 6 of grammar track l4p2".
// The narration is played slower or faster, within bounds, to end `wantTail` frames before
// its cue frame; one that would need more than the speed-up limit fails the compile.
void placeClip(Build& b, size_t ji, int start, int cue, int wantTail, double endLimit, const std::string& what) {
    const SpeechJob& j = b.jobs[ji];
    const int room = cue - start;
    double audio = j.seconds * kFrameRate;
    double tempo = fillTempo(audio, room, kMinTail, wantTail);
    if (auto fits = tempoFits(what + " (" + j.id + ")", audio, room, kMinTail, kFrameRate); !fits) b.problems.push_back(fits.problem());
    if (tempo > 1.0005) {
        ++b.spedUp;
        char t[64];
        std::snprintf(t, sizeof t, " %s x%.2f", j.id.c_str(), tempo);
        b.spedUpList += t;
    }
    b.enc.push_back({j.wav, j.hash, tempo, (b.tmpOut / "voice" / (j.id + ".ogg")).string()});
    b.clips.push_back({ji, {j.id, what, start, cue, 0, endLimit}});
}

// A conversation track's plan: its cue count and spacing, and the cue frames the logic fixes.
TrackPlan planOf(const contract::Track& tr) {
    TrackPlan plan;
    const int cueCount = tr.cueCount();
    plan.stretches = cueCount;
    plan.minSpacing = tr.minSpacing;
    plan.maxSpacing = tr.maxSpacing;
    for (size_t i = 0; i < tr.firstCues.size(); ++i) plan.fixed[int(i) + 1] = tr.firstCues[i];
    for (size_t i = 0; i < tr.lastCues.size(); ++i) plan.fixed[cueCount - int(tr.lastCues.size()) + 1 + int(i)] = tr.lastCues[i];
    return plan;
}

// The cues spaced to give every line its narration and a tail; job i is line i + 1.
void layConversationTracks(Build& b) {
    const size_t lineJobs = b.speakerOf.size();
    for (const auto& tr : contract::tracks()) {
        const int firstLine = tr.firstLine(), lastLine = tr.lastLine();
        std::vector<int> need(tr.cueCount(), 0);
        for (int line = firstLine; line <= lastLine; ++line) {
            size_t ji = size_t(line - 1);
            if (ji < lineJobs && !b.jobs[ji].problem) need[line - firstLine] = framesOf(b.jobs[ji].seconds) + kTail;
        }
        auto laid = layoutTrack(planOf(tr), need);
        if (!laid) { b.problems.push_back({.what = tr.instance() + ": " + laid.problem().message()}); continue; }
        const TrackLayout& lay = laid.value();
        TrackSymbol ts;
        ts.symbol = tr.symbol;
        ts.frames = lay.cues.back();
        ts.frameSets["cue"] = lay.cues;
        b.trackSeconds += double(ts.frames) / kFrameRate;
        for (int line = firstLine; line <= lastLine; ++line) {
            const int k = line - firstLine;
            ts.labels[contract::cueLabel(line)] = lay.starts[k];
            size_t ji = size_t(line - 1);
            if (ji >= lineJobs || b.jobs[ji].problem) continue;
            placeClip(b, ji, lay.starts[k], lay.cues[k], kTail, lineEndLimit(double(lay.cues[k] - lay.starts[k]) / kFrameRate), "line " + std::to_string(line));
            ts.sounds.push_back({b.jobs[ji].id, lay.starts[k]});
        }
        b.layout.tracks.push_back(ts);
    }
}

// The grammar tracks: every cue frame fixed, segments after the previous cue.
void layGrammarTracks(Build& b) {
    for (const auto& gt : contract::grammarTracks()) {
        TrackSymbol ts;
        ts.symbol = gt.symbol;
        ts.frames = gt.end;
        ts.frameSets["cue"] = gt.cues;
        ts.frameSets["end"] = {gt.end};
        b.trackSeconds += double(gt.end) / kFrameRate;
        for (size_t k = 0; k < gt.labels.size() && k < gt.cues.size(); ++k) ts.labels[gt.labels[k]] = gt.cues[k] + 1;
        auto it = b.grammarJobs.find(gt.instance);
        if (it != b.grammarJobs.end()) {
            for (size_t k = 0; k < it->second.size(); ++k) {
                if (it->second[k] == SIZE_MAX) continue;
                const SpeechJob& j = b.jobs[it->second[k]];
                if (j.problem) continue;
                int start = k == 0 ? 2 : gt.cues[k - 1] + 1;
                int end = k < gt.cues.size() ? gt.cues[k] : gt.end;
                placeClip(b, it->second[k], start, end, kSegmentTail, kSegmentEndSeconds,
                          "segment " + std::to_string(k + 1) + " of grammar track " + gt.instance);
                ts.sounds.push_back({j.id, start});
            }
        }
        b.layout.tracks.push_back(ts);
    }
}

// ---- the placed narration encoded, and what the learner hears of it checked ----

void encodeNarration(Build& b) {
    b.encodingStarted = Clock::now();
    encode(b.enc, kTargetLufs, b.o.cache);
    for (const auto& e : b.enc)
        if (e.problem) b.problems.push_back({.what = "encoding " + e.out + ": " + e.problem->message()});
    for (size_t i = 0; i < b.enc.size(); ++i) {
        b.clips[i].placement.seconds = b.enc[i].seconds;
        b.spoken += b.enc[i].seconds;
    }
}

// When each word sounds in its clip, as encoded.
void writeWordTimings(Build& b) {
    std::map<std::string, timings::ClipWords> clipWords;
    for (size_t i = 0; i < b.enc.size(); ++i) {
        if (b.enc[i].problem) continue;
        const SpeechJob& j = b.jobs[b.clips[i].job];
        const auto pieces = j.pieces.empty() ? std::vector<NarrationPiece>{{j.text, false}} : j.pieces;
        auto words = timings::bundleWords(j.wav, pieces, !b.isLine(b.clips[i].job), b.enc[i].tempo, b.enc[i].seconds, b.lexicon);
        if (!words.empty()) clipWords[j.id] = std::move(words);
    }
    { std::ofstream(b.tmpOut / "voice" / "words.json") << timings::bundleJson(clipWords); }
}

// What the learner hears: timing, voices apart, loudness, the ends of clips and what a
// listener understands (every clip heard by the recogniser); then the narration report.
void checkNarration(Build& b) {
    std::vector<SpeakerVoice> lessonVoices;
    std::vector<ClipLevel> levels;
    std::map<std::pair<int, std::string>, size_t> voiceIndex;
    for (size_t i = 0; i < b.enc.size(); ++i) {
        if (b.enc[i].problem) continue;
        levels.push_back({b.clips[i].placement.id, b.enc[i].measured.loudness, b.enc[i].measured.truePeak});
        if (!b.isLine(b.clips[i].job)) continue;
        auto key = b.speakerOf[b.clips[i].job];
        auto [at, fresh] = voiceIndex.emplace(key, lessonVoices.size());
        if (fresh) lessonVoices.push_back({key.first, key.second, {}});
        lessonVoices[at->second].clips.push_back(b.enc[i].measured);
    }
    std::vector<HeardClip> heardClips;
    std::vector<ClipEnd> ends;
    for (size_t i = 0; i < b.enc.size(); ++i) {
        if (b.enc[i].problem) continue;
        heardClips.push_back({b.clips[i].placement.id, b.voiceKey(b.clips[i].job), respell(b.jobs[b.clips[i].job].text, b.wordsAsSaid), b.enc[i].out});
        ends.push_back({b.clips[i].placement.id, b.enc[i].measured.endLevel});
    }
    const auto heardFrom = Clock::now();
    Hearing hearing = hearNarration(heardClips, b.heardSentences, b.sentences, b.voicesInUse, b.o.cache);
    b.say("hearing: " + std::to_string(hearing.heard) + " clips, " + std::to_string(hearing.fromCache) + " from the cache, " +
          std::to_string(secondsSince(heardFrom)) + " s");
    b.problems.insert(b.problems.end(), hearing.problems.begin(), hearing.problems.end());
    std::vector<Placement> placements;
    for (const auto& c : b.clips) placements.push_back(c.placement);
    for (const auto& list : {checkTiming(placements, kFrameRate), checkVoicesApart(lessonVoices), checkLoudness(levels), checkEnds(ends),
                             checkIntelligibility(hearing.voices), checkCourseIntelligibility(hearing.course)})
        b.problems.insert(b.problems.end(), list.begin(), list.end());
    std::vector<ReportClip> reportClips;
    for (size_t i = 0; i < b.enc.size(); ++i) {
        const size_t ji = b.clips[i].job;
        const SpeechJob& j = b.jobs[ji];
        reportClips.push_back({b.clips[i].placement, b.isLine(ji) ? b.speakerOf[ji].first : 0, b.voiceKey(ji), j.text,
                               j.seconds > 0 ? 1 - j.gapSeconds / j.seconds : 1, b.enc[i].tempo, b.enc[i].measured});
    }
    writeNarrationReport(b.o.out + ".narration.txt", {reportClips, b.voicesInUse, lessonVoices, hearing}, kFrameRate);
    // The encoding's time counts the checks of what it encoded.
    b.say("encoding: " + std::to_string(b.enc.size()) + " sounds (" + std::to_string(b.spedUp) + " sped up to fit:" + b.spedUpList + "), " +
          std::to_string(secondsSince(b.encodingStarted)) + " s");
}

// ---- pictures, typefaces, layout and the manifest ----

void drawArt(Build& b) {
    const auto start = Clock::now();
    std::vector<Picture> pictures = readArt(b.source("art").string(), b.problems);
    for (auto& p : generatedArt(b.course, b.problems)) pictures.push_back(std::move(p));
    {
        std::unique_ptr<Progress> shown;
        b.art = buildAtlases(pictures, b.tmpOut.string(), 2048, [&](const char* what, size_t done, size_t total) {
            if (done == 1) shown = std::make_unique<Progress>(std::string("art: ") + what, total, b.o.quiet);
            shown->step();
        });
    }
    for (auto& p : b.art.problems) b.problems.push_back(p);
    b.say("art: " + std::to_string(b.art.bitmaps.size()) + " pictures in " + std::to_string(b.art.atlases.size()) + " atlases, " +
          std::to_string(secondsSince(start)) + " s");
}

// The two typefaces, cut down to the characters of every text the bundle holds (each layout's
// manifest, the read-along's words) and those a learner may type (typefaces.h).
void writeTypefaces(Build& b) {
    std::set<char32_t> characters = typedCharacters();
    for (const auto& entry : fs::recursive_directory_iterator(b.tmpOut)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        addCharactersOf(ojson::parse(in, nullptr, false), characters);
    }
    fs::create_directories(b.tmpOut / "fonts");
    for (auto [id, file] : kTypefaces) {
        const fs::path from = fs::path(b.o.fontDir) / file;
        std::ifstream in(from, std::ios::binary);
        const std::vector<unsigned char> whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (whole.empty()) {
            b.problems.push_back({.file = from.string(), .what = "cannot be read"});
            continue;
        }
        auto cut = subsetTypeface(whole, characters);
        if (!cut) {
            b.problems.push_back({.file = from.string(), .what = cut.problem().what});
            continue;
        }
        std::ofstream out(b.tmpOut / "fonts" / (std::string(id) + ".ttf"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(cut.value().data()), std::streamsize(cut.value().size()));
    }
}

void buildSymbols(Build& b) {
    std::ifstream styleIn(b.source("layout/style.json"));
    if (styleIn) {
        try { b.layout.style = ojson::parse(styleIn, nullptr, true, true); }
        catch (const std::exception& e) { b.problems.push_back({.file = "layout/style.json", .what = e.what()}); }
    }
    b.layout.course = &b.course;
    b.layout.fontDir = b.o.fontDir;
    buildLayout(b.source("layout").string(), b.layout, b.symbols, b.problems);
}

// Each sound's length and channels beside its file: a browser fetching the narration as the
// course runs places a sound by them before its bytes come.
ojson soundRows(Build& b) {
    ojson rows = ojson::object();
    const auto written = std::make_shared<bundle::FolderReader>(b.tmpOut.string());
    for (const auto& c : b.clips) {
        const std::string& id = c.placement.id;
        const std::string f = "voice/" + id + ".ogg";
        rows[id] = {{"file", f}};
        auto sound = bundle::openSound(written, f);
        if (!sound) {
            b.problems.push_back({.file = f, .what = sound.problem().what});
            continue;
        }
        rows[id]["frames"] = sound.value()->frames();
        rows[id]["channels"] = sound.value()->channels();
    }
    return rows;
}

void writeManifest(Build& b) {
    ojson m;
    m["format"] = 1;
    m["frameRate"] = kFrameRate;
    m["width"] = 1280;
    m["height"] = 720;
    m["root"] = contract::kRoot;
    if (b.course.title.empty()) b.problems.push_back({.file = "app/name.txt", .what = "the course needs a name"});
    if (!fs::exists(b.source("scenes.txt")))
        b.problems.push_back({.file = "scenes.txt", .what = "the table of scene pictures is missing"});
    m["title"] = b.course.title;
    if (writeIcons(b.source("app/icon.svg").string(), (b.tmpOut / "icons").string(), b.problems))
        m["icon"] = "icons/" + std::to_string(std::end(kIconSizes)[-1]) + ".png";
    m["atlases"] = ojson::array();
    for (const auto& a : b.art.atlases) m["atlases"].push_back({{"file", a.file}, {"width", a.width}, {"height", a.height}, {"levels", a.levels}});
    m["bitmaps"] = ojson::object();
    for (const auto& [id, bm] : b.art.bitmaps) m["bitmaps"][id] = {{"atlas", bm.atlas}, {"x", bm.x}, {"y", bm.y}, {"w", bm.w}, {"h", bm.h}};
    m["fonts"] = {{"body", {{"file", "fonts/body.ttf"}}}, {"bold", {{"file", "fonts/bold.ttf"}}}};
    m["sounds"] = soundRows(b);
    m["words"] = "voice/words.json";
    m["shortcuts"] = shortcutRows(b.source("shortcuts.txt"), b.problems);
    m["symbols"] = b.symbols;
    // Without indentation: half the bytes, which the program reads and parses in half the time
    // as it starts.
    { std::ofstream(b.tmpOut / "manifest.json") << m.dump() << "\n"; }
    // The layouts for other screens (a phone's), beside it and sharing its files.
    writeLayoutVariants(b.source("layout").string(), b.layout, m, b.tmpOut, b.problems);
}

// A bundle without problems takes the place of --out; one with problems stays beside it.
Compiled finish(Build& b) {
    if (!b.problems.empty()) return {std::move(b.problems), b.tmpOut.string()};
    fs::remove_all(b.o.out);
    fs::rename(b.tmpOut, b.o.out);
    char buf[200];
    std::snprintf(buf, sizeof buf, "narration %.1f s spoken over %.1f s of tracks; %zu symbols; %.1f s in all",
                  b.spoken, b.trackSeconds, b.symbols.size(), secondsSince(b.started));
    b.say(buf);
    return {};
}

}  // namespace

Compiled compileCourse(const CompileOptions& o) {
    Build b(o);
    if (!prepareFolder(b)) return {std::move(b.problems), ""};
    readSources(b);
    planNarration(b);
    synthesiseNarration(b);
    layConversationTracks(b);
    layGrammarTracks(b);
    encodeNarration(b);
    writeWordTimings(b);
    checkNarration(b);
    drawArt(b);
    buildSymbols(b);
    writeManifest(b);
    writeTypefaces(b);
    return finish(b);
}

}  // namespace coursec
