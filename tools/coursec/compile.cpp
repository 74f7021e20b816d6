#include "compile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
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

Compiled compileCourse(const CompileOptions& o) {
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    auto say = [&](const std::string& s) { if (o.say) o.say(s); };
    Problems problems;

    // The bundle is written beside --out first; a folder that cannot be made stops at once.
    const fs::path tmpOut = fs::path(o.out).string() + ".tmp";
    std::error_code made;
    fs::remove_all(tmpOut, made);
    fs::create_directories(tmpOut / "voice", made);
    if (made)
        return {{{.what = "--out " + o.out + ": the folder " + tmpOut.string() + " cannot be made: " + made.message()}}, ""};

    Course course = readCourse(o.sources);
    for (auto& p : course.problems) problems.push_back(p);
    for (auto& p : checkSpelling(o.sources, o.dictionary)) problems.push_back(p);
    for (auto& p : grammarTrackProblems(course)) problems.push_back(p);
    auto voices = readVoices((fs::path(o.sources) / "voices" / "voices.txt").string(), problems);
    const Voice narrator = voices.count("narrator") ? voices["narrator"] : defaultVoice(nullptr);
    const Lexicon lexicon = readLexicon((fs::path(o.sources) / "voices" / "lexicon.txt").string(), problems);

    // ---- narration jobs: every conversation line, every grammar segment ----
    std::vector<SpeechJob> jobs;
    std::vector<std::pair<int, std::string>> speakerOf;   // per line job: lesson, voice key
    auto lines = course.allLines();
    if (int(lines.size()) != contract::kLines)
        problems.push_back({.what = "the lessons hold " + std::to_string(lines.size()) + " lines; the course needs " + std::to_string(contract::kLines)});
    for (const Line* l : lines) {
        if (l->number > contract::kLines) break;
        SpeechJob j;
        j.id = lineSoundId(l->number);
        j.text = l->text;
        speakerOf.push_back({l->lesson, l->role == "nophoto" ? "narrator" : l->portrait});
        if (l->role == "nophoto") j.voice = narrator;
        else if (voices.count(l->portrait)) j.voice = voices[l->portrait];
        else j.voice = defaultVoice(course.speaker(l->lesson, l->role));
        j.recording = recordingFor(o.sources, j.id);
        jobs.push_back(j);
    }
    const size_t lineJobs = jobs.size();
    std::map<std::string, std::vector<size_t>> grammarJobs;  // track -> job index per segment
    for (const auto& gt : contract::grammarTracks()) {
        auto it = course.grammar.find(gt.instance);
        if (it == course.grammar.end()) continue;
        const size_t segments = gt.cues.size() + 1;
        for (size_t k = 0; k < it->second.slides.size() && k < segments; ++k) {
            if (it->second.slides[k].say.empty()) { grammarJobs[gt.instance].push_back(SIZE_MAX); continue; }
            SpeechJob j;
            j.id = grammarSoundId(gt.instance, k + 1);
            j.text = it->second.slides[k].say;
            j.pieces = it->second.slides[k].pieces;
            j.voice = voices.count("grammar") ? voices["grammar"] : narrator;
            j.recording = recordingFor(o.sources, j.id);
            grammarJobs[gt.instance].push_back(jobs.size());
            jobs.push_back(j);
        }
    }
    // The voice each key stands for as the jobs use it, and the fixed sentences each is heard on.
    std::map<std::string, Voice> voicesInUse;
    for (size_t i = 0; i < jobs.size(); ++i) voicesInUse[i < lineJobs ? speakerOf[i].second : "grammar"] = jobs[i].voice;
    const std::vector<std::string> sentences = readSentences((fs::path(o.sources) / "voices" / "sentences.txt").string(), problems);
    SentenceJobs heardSentences = sentenceJobs(voicesInUse, sentences);
    const size_t courseJobs = jobs.size();
    jobs.insert(jobs.end(), heardSentences.jobs.begin(), heardSentences.jobs.end());
    const auto t1 = clock::now();
    {
        std::unique_ptr<Progress> shown;
        std::mutex starting;
        synthesise(jobs, lexicon, o.cache, [&](size_t done, size_t total) {
            std::lock_guard<std::mutex> lock(starting);
            if (!shown) shown = std::make_unique<Progress>("narration: texts synthesised", total, o.quiet);
            shown->reach(done);
        });
    }
    std::copy(jobs.begin() + long(courseJobs), jobs.end(), heardSentences.jobs.begin());
    size_t cached = 0;
    for (const auto& j : jobs) {
        if (j.problem) problems.push_back({.what = "narration " + j.id + ": " + j.problem->message()});
        cached += j.fromCache;
    }
    const auto t2 = clock::now();
    say("narration: " + std::to_string(jobs.size()) + " texts, " + std::to_string(cached) + " from the cache, " +
        std::to_string(std::chrono::duration<double>(t2 - t1).count()) + " s");

    // ---- cue layout of the three conversation tracks ----
    LayoutInputs li;
    li.course = &course;
    std::vector<EncodeJob> enc;
    std::vector<std::pair<std::string, std::string>> soundFiles;  // id, file
    double spoken = 0, trackSeconds = 0;
    int spedUp = 0;
    std::string spedUpList;
    // `what` names the narration in a problem: "line 2" or "segment 6 of grammar track l4p2".
    // The narration is played slower or faster, within bounds, to end `wantTail` frames before
    // its cue frame; one that would need more than the speed-up limit fails the compile.
    std::vector<Placement> placements;
    std::vector<size_t> encodedJob;   // job index of each encoding
    auto addEncode = [&](size_t ji, int start, int cue, int wantTail, double endLimit, const std::string& what) {
        const SpeechJob& j = jobs[ji];
        const int room = cue - start;
        double audio = j.seconds * kFrameRate;
        double tempo = fillTempo(audio, room, kMinTail, wantTail);
        if (auto fits = tempoFits(what + " (" + j.id + ")", audio, room, kMinTail, kFrameRate); !fits) problems.push_back(fits.problem());
        if (tempo > 1.0005) {
            ++spedUp;
            char t[64];
            std::snprintf(t, sizeof t, " %s x%.2f", j.id.c_str(), tempo);
            spedUpList += t;
        }
        enc.push_back({j.wav, j.hash, tempo, (tmpOut / "voice" / (j.id + ".ogg")).string()});
        encodedJob.push_back(ji);
        placements.push_back({j.id, what, start, cue, 0, endLimit});
        soundFiles.push_back({j.id, "voice/" + j.id + ".ogg"});
    };
    for (const auto& tr : contract::tracks()) {
        TrackPlan plan;
        const int cueCount = tr.cueCount(), firstLine = tr.firstLine(), lastLine = tr.lastLine();
        plan.stretches = cueCount;
        plan.minSpacing = tr.minSpacing;
        plan.maxSpacing = tr.maxSpacing;
        for (size_t i = 0; i < tr.firstCues.size(); ++i) plan.fixed[int(i) + 1] = tr.firstCues[i];
        for (size_t i = 0; i < tr.lastCues.size(); ++i) plan.fixed[cueCount - int(tr.lastCues.size()) + 1 + int(i)] = tr.lastCues[i];
        std::vector<int> need(cueCount, 0);
        for (int line = firstLine; line <= lastLine; ++line) {
            size_t ji = size_t(line - 1);
            if (ji < lineJobs && !jobs[ji].problem) need[line - firstLine] = framesOf(jobs[ji].seconds) + kTail;
        }
        auto laid = layoutTrack(plan, need);
        if (!laid) { problems.push_back({.what = tr.instance() + ": " + laid.problem().message()}); continue; }
        const TrackLayout& lay = laid.value();
        TrackSymbol ts;
        ts.symbol = tr.symbol;
        ts.frames = lay.cues.back();
        ts.frameSets["cue"] = lay.cues;
        trackSeconds += double(ts.frames) / kFrameRate;
        for (int line = firstLine; line <= lastLine; ++line) {
            const int k = line - firstLine;
            ts.labels[contract::cueLabel(line)] = lay.starts[k];
            size_t ji = size_t(line - 1);
            if (ji >= lineJobs || jobs[ji].problem) continue;
            addEncode(ji, lay.starts[k], lay.cues[k], kTail, lineEndLimit(double(lay.cues[k] - lay.starts[k]) / kFrameRate), "line " + std::to_string(line));
            ts.sounds.push_back({jobs[ji].id, lay.starts[k]});
        }
        li.tracks.push_back(ts);
    }

    // ---- the grammar tracks: every cue frame fixed, segments after the previous cue ----
    for (const auto& gt : contract::grammarTracks()) {
        TrackSymbol ts;
        ts.symbol = gt.symbol;
        ts.frames = gt.end;
        ts.frameSets["cue"] = gt.cues;
        ts.frameSets["end"] = {gt.end};
        trackSeconds += double(gt.end) / kFrameRate;
        for (size_t k = 0; k < gt.labels.size() && k < gt.cues.size(); ++k) ts.labels[gt.labels[k]] = gt.cues[k] + 1;
        auto it = grammarJobs.find(gt.instance);
        if (it != grammarJobs.end()) {
            for (size_t k = 0; k < it->second.size(); ++k) {
                if (it->second[k] == SIZE_MAX) continue;
                const SpeechJob& j = jobs[it->second[k]];
                if (j.problem) continue;
                int start = k == 0 ? 2 : gt.cues[k - 1] + 1;
                int end = k < gt.cues.size() ? gt.cues[k] : gt.end;
                addEncode(it->second[k], start, end, kSegmentTail, kSegmentEndSeconds,
                          "segment " + std::to_string(k + 1) + " of grammar track " + gt.instance);
                ts.sounds.push_back({j.id, start});
            }
        }
        li.tracks.push_back(ts);
    }
    const auto t3 = clock::now();
    encode(enc, kTargetLufs, o.cache);
    for (const auto& e : enc)
        if (e.problem) problems.push_back({.what = "encoding " + e.out + ": " + e.problem->message()});
    for (size_t i = 0; i < enc.size(); ++i) {
        placements[i].seconds = enc[i].seconds;
        spoken += enc[i].seconds;
    }
    // ---- when each word sounds in its clip, as encoded ----
    std::map<std::string, timings::ClipWords> clipWords;
    for (size_t i = 0; i < enc.size(); ++i) {
        if (enc[i].problem) continue;
        const SpeechJob& j = jobs[encodedJob[i]];
        const auto pieces = j.pieces.empty() ? std::vector<NarrationPiece>{{j.text, false}} : j.pieces;
        auto words = timings::bundleWords(j.wav, pieces, encodedJob[i] >= lineJobs, enc[i].tempo, enc[i].seconds, lexicon);
        if (!words.empty()) clipWords[j.id] = std::move(words);
    }
    { std::ofstream(tmpOut / "voice" / "words.json") << timings::bundleJson(clipWords); }

    // ---- what the learner hears: timing, voices apart, loudness ----
    std::vector<SpeakerVoice> lessonVoices;
    std::vector<ClipLevel> levels;
    std::map<std::pair<int, std::string>, size_t> voiceIndex;
    for (size_t i = 0; i < enc.size(); ++i) {
        if (enc[i].problem) continue;
        levels.push_back({placements[i].id, enc[i].measured.loudness, enc[i].measured.truePeak});
        if (encodedJob[i] >= speakerOf.size()) continue;
        auto key = speakerOf[encodedJob[i]];
        auto [at, fresh] = voiceIndex.emplace(key, lessonVoices.size());
        if (fresh) lessonVoices.push_back({key.first, key.second, {}});
        lessonVoices[at->second].clips.push_back(enc[i].measured);
    }
    // ---- what a listener understands: every clip heard by the recogniser ----
    std::vector<HeardClip> heardClips;
    std::vector<ClipEnd> ends;
    for (size_t i = 0; i < enc.size(); ++i) {
        if (enc[i].problem) continue;
        const std::string key = encodedJob[i] < speakerOf.size() ? speakerOf[encodedJob[i]].second : "grammar";
        heardClips.push_back({placements[i].id, key, respell(jobs[encodedJob[i]].text, lexicon), enc[i].out});
        ends.push_back({placements[i].id, enc[i].measured.endLevel});
    }
    const auto tHear = clock::now();
    Hearing hearing = hearNarration(heardClips, heardSentences, sentences, voicesInUse, o.cache);
    say("hearing: " + std::to_string(hearing.heard) + " clips, " + std::to_string(hearing.fromCache) + " from the cache, " +
        std::to_string(std::chrono::duration<double>(clock::now() - tHear).count()) + " s");
    problems.insert(problems.end(), hearing.problems.begin(), hearing.problems.end());
    for (const auto& list : {checkTiming(placements, kFrameRate), checkVoicesApart(lessonVoices), checkLoudness(levels), checkEnds(ends),
                             checkIntelligibility(hearing.voices)})
        problems.insert(problems.end(), list.begin(), list.end());
    std::vector<ReportClip> reportClips;
    for (size_t i = 0; i < enc.size(); ++i) {
        const SpeechJob& j = jobs[encodedJob[i]];
        const bool isLine = encodedJob[i] < speakerOf.size();
        reportClips.push_back({placements[i], isLine ? speakerOf[encodedJob[i]].first : 0,
                               isLine ? speakerOf[encodedJob[i]].second : std::string("grammar"), j.text,
                               j.seconds > 0 ? 1 - j.gapSeconds / j.seconds : 1, enc[i].tempo, enc[i].measured});
    }
    writeNarrationReport(o.out + ".narration.txt", {reportClips, voicesInUse, lessonVoices, hearing}, kFrameRate);
    const auto t4 = clock::now();
    say("encoding: " + std::to_string(enc.size()) + " sounds (" + std::to_string(spedUp) + " sped up to fit:" + spedUpList + "), " +
        std::to_string(std::chrono::duration<double>(t4 - t3).count()) + " s");

    // ---- art ----
    std::vector<Picture> pictures = readArt((fs::path(o.sources) / "art").string(), problems);
    for (auto& p : generatedArt(course)) pictures.push_back(std::move(p));
    ArtResult art;
    {
        std::unique_ptr<Progress> shown;
        art = buildAtlases(pictures, tmpOut.string(), 2048, [&](const char* what, size_t done, size_t total) {
            if (done == 1) shown = std::make_unique<Progress>(std::string("art: ") + what, total, o.quiet);
            shown->step();
        });
    }
    for (auto& p : art.problems) problems.push_back(p);
    const auto t5 = clock::now();
    say("art: " + std::to_string(art.bitmaps.size()) + " pictures in " + std::to_string(art.atlases.size()) + " atlases, " +
        std::to_string(std::chrono::duration<double>(t5 - t4).count()) + " s");

    // ---- fonts ----
    fs::create_directories(tmpOut / "fonts");
    std::error_code ec;
    for (auto [id, file] : kTypefaces) {
        fs::copy_file(fs::path(o.fontDir) / file, tmpOut / "fonts" / (std::string(id) + ".ttf"), fs::copy_options::overwrite_existing, ec);
        if (ec) problems.push_back({.what = "font " + std::string(file) + ": " + ec.message()});
    }

    // ---- layout and manifest ----
    std::ifstream styleIn(fs::path(o.sources) / "layout" / "style.json");
    if (styleIn) {
        try { li.style = ojson::parse(styleIn, nullptr, true, true); }
        catch (const std::exception& e) { problems.push_back({.file = "layout/style.json", .what = e.what()}); }
    }
    ojson symbols = ojson::object();
    li.fontDir = o.fontDir;
    buildLayout((fs::path(o.sources) / "layout").string(), li, symbols, problems);

    ojson m;
    m["format"] = 1;
    m["frameRate"] = kFrameRate;
    m["width"] = 1280;
    m["height"] = 720;
    m["root"] = contract::kRoot;
    if (course.title.empty()) problems.push_back({.file = "app/name.txt", .what = "the course needs a name"});
    if (!fs::exists(fs::path(o.sources) / "scenes.txt"))
        problems.push_back({.file = "scenes.txt", .what = "the table of scene pictures is missing"});
    m["title"] = course.title;
    if (writeIcons((fs::path(o.sources) / "app" / "icon.svg").string(), (tmpOut / "icons").string(), problems))
        m["icon"] = "icons/" + std::to_string(std::end(kIconSizes)[-1]) + ".png";
    m["atlases"] = ojson::array();
    for (const auto& a : art.atlases) m["atlases"].push_back({{"file", a.file}, {"width", a.width}, {"height", a.height}, {"levels", a.levels}});
    m["bitmaps"] = ojson::object();
    for (const auto& [id, b] : art.bitmaps) m["bitmaps"][id] = {{"atlas", b.atlas}, {"x", b.x}, {"y", b.y}, {"w", b.w}, {"h", b.h}};
    m["fonts"] = {{"body", {{"file", "fonts/body.ttf"}}}, {"bold", {{"file", "fonts/bold.ttf"}}}};
    m["sounds"] = ojson::object();
    // Each sound's length and channels beside its file: a browser fetching the narration as the
    // course runs places a sound by them before its bytes come.
    const auto written = std::make_shared<bundle::FolderReader>(tmpOut.string());
    for (const auto& [id, f] : soundFiles) {
        m["sounds"][id] = {{"file", f}};
        auto sound = bundle::openSound(written, f);
        if (!sound) {
            problems.push_back({.file = f, .what = sound.problem().what});
            continue;
        }
        m["sounds"][id]["frames"] = sound.value()->frames();
        m["sounds"][id]["channels"] = sound.value()->channels();
    }
    m["words"] = "voice/words.json";
    m["shortcuts"] = shortcutRows((fs::path(o.sources) / "shortcuts.txt"), problems);
    m["symbols"] = symbols;
    // Without indentation: half the bytes, which the program reads and parses in half the time
    // as it starts.
    { std::ofstream(tmpOut / "manifest.json") << m.dump() << "\n"; }
    // The layouts for other screens (a phone's), beside it and sharing its files.
    writeLayoutVariants((fs::path(o.sources) / "layout").string(), li, m, tmpOut, problems);

    if (!problems.empty()) return {std::move(problems), tmpOut.string()};
    fs::remove_all(o.out);
    fs::rename(tmpOut, o.out);
    const auto t6 = clock::now();
    char buf[200];
    std::snprintf(buf, sizeof buf, "narration %.1f s spoken over %.1f s of tracks; %zu symbols; %.1f s in all",
                  spoken, trackSeconds, symbols.size(), std::chrono::duration<double>(t6 - t0).count());
    say(buf);
    return {};
}

}  // namespace coursec
