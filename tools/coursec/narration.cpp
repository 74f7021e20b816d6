// Synthesis: every narration text spoken once per voice into the cache.
//
//   Utterance                          one text in one voice, the unit the cache keeps
//   ---- the narration steps ----
//   changeVoice, toCourseFormat, trimFile, normalise    pitch and formants, format and pace, trim
//   stepsVersion                       the steps named for the cache
//   ---- the synthesisers ----
//   synthesiseSingle, synthesiseOne    flite and espeak, one text a process
//   synthesiseFestivalBatch            festival, a batch of one voice's texts a process
//   gapAfter, joinPieces               a narration of several pieces joined
//   synthesise                         every job: from the cache, synthesised, a recording or joined
#include "narration.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "narration_parts.h"
#include "proc.h"
#include "sources.h"
#include "word_timings.h"

namespace fs = std::filesystem;

namespace coursec {

namespace {

// One text in one voice: the unit the cache keeps.
struct Utterance {
    std::string text;                // as spoken (respelled)
    Voice voice;
    std::string hash, wav;
    std::optional<engine::Problem> problem;
    bool fresh = false;              // synthesised in this run
};

// Names the steps below in the cache; changes whenever one of them does, so no clip made by an
// older step is reused.
constexpr const char* kStepsVersion = "steps3 ";

// ---- The narration steps, in order. Each says how it moves time, so a moment in the
// synthesised speech can be followed into the clip the learner hears. ----

// Pitch and formants set apart by pitch-synchronous resynthesis: the pitch is brought to the
// voice's median `f0` (where the synthesiser cannot speak at it itself) and the formants scaled
// by `formant`. Every duration is kept.
constexpr const char* kChangeVoiceScript = R"(form Change voice
  sentence in
  sentence out
  real f0 0
  real formant 1
endform
Read from file: in$
Change gender: 60, 500, formant, f0, 1, 1
Scale peak: 0.9
Save as WAV file: out$
)";

std::string changeVoiceScript(const std::string& cacheDir) {
    const std::string script = (fs::path(cacheDir) / "tmp" / ("change-voice-" + hashText(kChangeVoiceScript) + ".praat")).string();
    if (!fs::exists(script)) {
        const std::string tmp = tempName(cacheDir, "change-voice", ".praat");
        std::ofstream(tmp) << kChangeVoiceScript;
        fs::rename(tmp, script);
    }
    return script;
}

engine::Status changeVoice(const std::string& in, const Voice& v, const std::string& out, const std::string& cacheDir) {
    const int f0 = v.ownF0() ? 0 : v.f0;
    return run({"praat", "--run", changeVoiceScript(cacheDir), fs::absolute(in).string(), fs::absolute(out).string(), std::to_string(f0),
                number(v.formant)});
}

// 44.1 kHz mono 16-bit, at the voice's pace: every time divided by `pace`.
engine::Status toCourseFormat(const std::string& in, const Voice* voice, const std::string& out) {
    std::vector<std::string> argv = {"sox", in, "-r", "44100", "-c", "1", "-b", "16", out};
    if (voice && voice->pace != 1.0) { argv.push_back("tempo"); argv.push_back("-s"); argv.push_back(number(voice->pace)); }
    argv.push_back("rate");
    argv.push_back("44100");
    return run(argv);
}

// Leading silence cut to a short lead-in, the decay at the end kept and faded (trimEnds):
// the offset every moment moved by (later when positive). After a voice change the pauses are
// first made as silent as the synthesiser left them (gateBy `original`, in the course's format
// too), which keeps time.
engine::Result<double> trimFile(const std::string& file, const std::string& original) {
    auto read = readWav(file);
    if (!read) return read.problem();
    if (!original.empty()) {
        auto key = readWav(original);
        if (!key) return key.problem();
        gateBy(read.value(), key.value());
    }
    const double shift = trimEnds(read.value());
    if (!writeWav(file, read.value())) return engine::Problem{.what = "cannot write " + file};
    return shift;
}

// The steps above, named for the cache: a clip is named by its voice, its text and the steps
// that made it, so a cache shared with builds of other steps never hands their WAVs to these.
// kStepsVersion changes with the steps; the voice change's script and the trim's lengths count
// by themselves.
std::string stepsVersion() {
    return std::string(kStepsVersion) + hashText(kChangeVoiceScript) + " " + number(kLeadInSeconds) + " " + number(kFadeSeconds) + "\n";
}

// Brings a synthesised or supplied file through the steps above into the cache as `wav`.
// `tokens`, the synthesiser's word timings for `raw`, follow the same steps into WAV.words3:
// the voice change and the gate keep time, the pace scales it, the trim moves it by its offset.
engine::Status normalise(const std::string& raw, const Voice* voice, const std::string& wav, const std::string& cacheDir, const std::string& stem,
                         const engine::Result<timings::TokenTimes>* tokens = nullptr) {
    if (tokens && !*tokens) return tokens->problem();
    std::string source = raw, changed, original;
    const std::string norm = tempName(cacheDir, stem, ".wav");
    auto removeAll = [&] {
        for (const auto& f : {changed, original}) if (!f.empty()) fs::remove(f);
    };
    engine::Status made = engine::Done{};
    if (voice && voice->changesVoice()) {
        changed = tempName(cacheDir, stem, ".voice.wav");
        original = tempName(cacheDir, stem, ".original.wav");
        made = changeVoice(raw, *voice, changed, cacheDir);
        if (made) made = toCourseFormat(raw, voice, original);
        source = changed;
    }
    if (made) made = toCourseFormat(source, voice, norm);
    if (made) {
        const engine::Result<double> trimmed = trimFile(norm, original);
        if (!trimmed) made = trimmed.problem();
        else if (tokens) made = timings::afterNormalise(tokens->value(), voice ? voice->pace : 1.0, trimmed.value(), norm);
    }
    removeAll();
    if (!made) {
        fs::remove(norm);
        fs::remove(timings::fileFor(norm));
        return made;
    }
    // The timings first: a WAV in the cache always has its own beside it.
    if (tokens) fs::rename(timings::fileFor(norm), timings::fileFor(wav));
    fs::rename(norm, wav);
    if (wavSeconds(wav) <= 0) return engine::Problem{.what = "synthesis gave no audio"};
    return engine::Done{};
}

// ---- the synthesisers ----

engine::Status synthesiseSingle(const Utterance& u, const std::string& txt, const std::string& raw, const std::string& segments) {
    const Voice& v = u.voice;
    if (v.engine == "flite") {
        std::vector<std::string> argv = {"flite", "-voice", v.voice, "--setf", "duration_stretch=" + number(v.stretch)};
        if (v.f0 > 0 && v.ownF0()) { argv.push_back("--setf"); argv.push_back("int_f0_target_mean=" + std::to_string(v.f0)); }
        for (const std::string& a : {std::string(timings::kFliteSegmentsOption), std::string("-f"), txt, std::string("-o"), raw}) argv.push_back(a);
        return run(argv, {}, segments);
    }
    return run({"espeak-ng", "-v", v.voice, "-p", std::to_string(v.pitch), "-s", std::to_string(int(v.speed)), "-w", raw, "-f", txt});
}

std::string schemeString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c == '\n' ? ' ' : c;
    }
    return out + "\"";
}

// Synthesises a batch of festival utterances of one voice in one festival process.
void synthesiseFestivalBatch(std::vector<Utterance*>& batch, const std::string& cacheDir) {
    if (batch.empty()) return;
    const Voice& v = batch.front()->voice;
    std::string script = tempName(cacheDir, batch.front()->hash, ".scm");
    std::vector<std::string> raws;
    {
        std::ofstream s(script);
        s << "(" << kFestivalVoices.at(v.voice) << ")\n" << timings::festivalScheme();
        // The HTS voice takes its speed as an engine parameter, the diphone voices as a stretch.
        if (v.speed > 0 && isFestivalHts(v))
            s << "(set! hts_engine_params (append hts_engine_params (list (list \"-r\" " << number(v.speed) << "))))\n";
        else if (v.speed > 0)
            s << "(Parameter.set 'Duration_Stretch " << number(1 / v.speed) << ")\n";
        for (Utterance* u : batch) {
            raws.push_back(tempName(cacheDir, u->hash, ".raw.wav"));
            const std::string synth = "(utt.synth (Utterance Text " + schemeString(u->text) + "))";
            s << "(utt.save.wave " << timings::festivalSave(synth, schemeString(raws.back() + ".tok")) << " " << schemeString(raws.back()) << " 'riff)\n";
        }
    }
    const engine::Status ran = run({"festival", "-b", script});
    fs::remove(script);
    for (size_t i = 0; i < batch.size(); ++i) {
        engine::Status made = !ran ? ran
                              : !fs::exists(raws[i]) ? engine::Problem{.what = "festival wrote no audio"}
                                                     : [&] {
                                                           const engine::Result<timings::TokenTimes> tokens = timings::readFestivalTokens(raws[i] + ".tok");
                                                           return normalise(raws[i], &v, batch[i]->wav, cacheDir, batch[i]->hash, &tokens);
                                                       }();
        if (!made) batch[i]->problem = made.problem();
        fs::remove(raws[i]);
        fs::remove(raws[i] + ".tok");
    }
}

void synthesiseOne(Utterance& u, const std::string& cacheDir) {
    std::string txt = tempName(cacheDir, u.hash, ".txt"), raw = tempName(cacheDir, u.hash, ".raw.wav");
    { std::ofstream(txt) << u.text << "\n"; }
    const std::string segments = raw + ".seg";
    engine::Status made = synthesiseSingle(u, txt, raw, segments);
    fs::remove(txt);
    if (made) {
        const engine::Result<timings::TokenTimes> tokens = u.voice.engine == "flite"
            ? timings::fliteTokens(segments, u.text, u.voice.voice, cacheDir, wavSeconds(raw))
            : engine::Result<timings::TokenTimes>(timings::TokenTimes{});   // espeak tells none: the words check says so
        made = normalise(raw, &u.voice, u.wav, cacheDir, u.hash, &tokens);
    }
    if (!made) u.problem = made.problem();
    fs::remove(raw);
    fs::remove(segments);
}

// The silence after piece i of a narration: after a repeat sentence, room to say it again;
// between other pieces a short pause.
double gapAfter(const std::vector<NarrationPiece>& pieces, size_t i, double pieceSeconds) {
    if (pieces[i].repeat) return pieceSeconds + kRepeatExtraSeconds;
    return i + 1 < pieces.size() ? kPieceGapSeconds : 0;
}

// Joins the pieces of a narration with the silence after each.
engine::Status joinPieces(const std::vector<std::string>& wavs, const std::vector<NarrationPiece>& pieces, const std::string& out) {
    Audio joined;
    std::vector<double> offsets;
    for (size_t i = 0; i < wavs.size(); ++i) {
        auto read = readWav(wavs[i]);
        if (!read) return read.problem();
        const Audio& a = read.value();
        joined.rate = a.rate;
        offsets.push_back(joined.seconds());
        joined.samples.insert(joined.samples.end(), a.samples.begin(), a.samples.end());
        joined.samples.insert(joined.samples.end(), size_t(gapAfter(pieces, i, a.seconds()) * a.rate), 0.f);
    }
    std::string tmp = out + ".part";
    if (!writeWav(tmp, joined)) return engine::Problem{.what = "cannot write " + tmp};
    if (auto timed = timings::join(wavs, offsets, out); !timed) return timed;
    fs::rename(tmp, out);
    return engine::Done{};
}

// Names the kept measures; changes whenever the way of measuring does, so none is reused.
}  // namespace

void synthesise(std::vector<SpeechJob>& jobs, const Lexicon& lexicon, const std::string& cacheDir,
                const std::function<void(size_t, size_t)>& progress) {
    fs::create_directories(fs::path(cacheDir) / "tmp");
    // Every distinct (spoken text, voice) once.
    std::map<std::string, Utterance> utterances;
    std::vector<std::vector<std::string>> pieceHashes(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        SpeechJob& j = jobs[i];
        if (!j.recording.empty()) continue;
        if (j.pieces.empty()) j.pieces = {{j.text, false}};
        for (const auto& p : j.pieces) {
            Utterance u{respell(p.text, lexicon), j.voice, {}, {}, {}, false};
            u.hash = hashText(stepsVersion() + j.voice.describe() + "\n" + u.text);
            u.wav = (fs::path(cacheDir) / (u.hash + ".wav")).string();
            pieceHashes[i].push_back(u.hash);
            utterances.emplace(u.hash, u);
        }
    }
    // What the cache lacks: festival texts in batches per voice (a few per core), others alone.
    std::map<std::string, std::vector<Utterance*>> festival;
    std::vector<Utterance*> single;
    for (auto& [hash, u] : utterances) {
        if (fs::exists(u.wav) && wavSeconds(u.wav) > 0 && fs::exists(timings::fileFor(u.wav))) continue;
        u.fresh = true;
        if (u.voice.engine == "festival") festival[u.voice.describe()].push_back(&u);
        else single.push_back(&u);
    }
    const size_t workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::vector<Utterance*>> batches;
    for (auto& [voice, list] : festival) {
        const size_t size = std::max<size_t>(8, (list.size() + workers - 1) / workers);
        for (size_t k = 0; k < list.size(); k += size)
            batches.emplace_back(list.begin() + long(k), list.begin() + long(std::min(list.size(), k + size)));
    }
    // Progress counts the texts found in the cache at once, then each batch as it is done.
    std::atomic<size_t> ready{utterances.size() - single.size()};
    for (const auto& b : batches) ready -= b.size();
    auto report = [&](size_t more) {
        const size_t now = ready += more;
        if (progress) progress(now, utterances.size());
    };
    report(0);
    parallelFor(batches.size() + single.size(), [&](size_t k) {
        if (k < batches.size()) synthesiseFestivalBatch(batches[k], cacheDir);
        else synthesiseOne(*single[k - batches.size()], cacheDir);
        report(k < batches.size() ? batches[k].size() : 1);
    });
    // Each narration: its one piece, a recording, or its pieces joined.
    parallelFor(jobs.size(), [&](size_t i) {
        SpeechJob& j = jobs[i];
        if (!j.recording.empty()) {
            j.hash = "rec" + hashText(stepsVersion() + fileHash(j.recording));
            j.wav = (fs::path(cacheDir) / (j.hash + ".wav")).string();
            if (fs::exists(j.wav) && (j.seconds = wavSeconds(j.wav)) > 0 && fs::exists(timings::fileFor(j.wav))) { j.fromCache = true; return; }
            if (auto made = normalise(j.recording, nullptr, j.wav, cacheDir, j.hash); !made) j.problem = made.problem();
            else if (auto timed = timings::alignRecordingBeside(j.wav, j.pieces.empty() ? std::vector<NarrationPiece>{{j.text, false}} : j.pieces, lexicon, cacheDir); !timed)
                j.problem = timed.problem();
            j.seconds = wavSeconds(j.wav);
            return;
        }
        std::vector<std::string> wavs;
        std::string joinedKey;
        for (const auto& h : pieceHashes[i]) {
            const Utterance& u = utterances.at(h);
            if (u.problem) { j.problem = u.problem; return; }
            wavs.push_back(u.wav);
            joinedKey += h;
        }
        j.fromCache = true;
        for (const auto& h : pieceHashes[i]) j.fromCache = j.fromCache && utterances.at(h).fresh == false;
        if (wavs.size() == 1) {
            j.hash = pieceHashes[i].front();
            j.wav = wavs.front();
        } else {
            for (const auto& p : j.pieces) joinedKey += p.repeat ? "r" : "s";
            j.hash = hashText(joinedKey + number(kRepeatExtraSeconds) + number(kPieceGapSeconds));
            j.wav = (fs::path(cacheDir) / (j.hash + ".wav")).string();
            if (!fs::exists(j.wav) || !fs::exists(timings::fileFor(j.wav)))
                if (auto joined = joinPieces(wavs, j.pieces, j.wav); !joined) j.problem = joined.problem();
            for (size_t k = 0; k < wavs.size(); ++k) j.gapSeconds += gapAfter(j.pieces, k, wavSeconds(wavs[k]));
        }
        j.seconds = wavSeconds(j.wav);
        if (!j.problem && j.seconds <= 0) j.problem = engine::Problem{.what = "synthesis gave no audio"};
    });
}

}  // namespace coursec
