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

#include "proc.h"
#include "sources.h"
#include "word_timings.h"

namespace fs = std::filesystem;

namespace coursec {

namespace {

// Festival's voices by the names the voices file gives them.
const std::map<std::string, std::string> kFestivalVoices = {
    {"slt_hts", "voice_cmu_us_slt_arctic_hts"}, {"kal", "voice_kal_diphone"}, {"ked", "voice_ked_diphone"}};

bool isFestivalHts(const Voice& v) { return v.engine == "festival" && v.voice == "slt_hts"; }

// Only plain voice names reach the synthesisers: letters, digits, '-', '+', '_'.
bool plainName(const std::string& name) {
    for (char c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '+' && c != '_') return false;
    return true;
}

// The engine's own voice when none is named.
void setEngine(Voice& v, const std::string& engine) {
    v.engine = engine;
    if (engine == "espeak") { v.voice = "en-us"; v.speed = 150; }
    if (engine == "flite") v.voice = "slt";
    if (engine == "festival") v.voice = "slt_hts";
}

// What is wrong with a voice's settings, or empty.
std::string settingsFault(const Voice& v) {
    if (!plainName(v.voice)) return "bad voice name";
    if (v.engine == "festival" && !kFestivalVoices.count(v.voice)) return "festival voice must be slt_hts, kal or ked";
    if (v.f0 != 0 && (v.f0 < 60 || v.f0 > 400)) return "f0 must lie between 60 and 400 Hz";
    if (v.formant < kMinFormantRatio - 1e-9 || v.formant > kMaxFormantRatio + 1e-9) {
        char b[160];
        std::snprintf(b, sizeof b, "formant %.3f lies outside %.2f to %.2f, where voices stop being understood", v.formant, kMinFormantRatio,
                      kMaxFormantRatio);
        return b;
    }
    if (v.stretch <= 0 || v.pace <= 0 || v.speed < 0) return "speeds must be above 0";
    return {};
}

}  // namespace

std::string Voice::describe() const {
    std::ostringstream o;
    o << engine << " voice=" << voice << " speed=" << speed << " pitch=" << pitch << " f0=" << f0 << " formant=" << formant
      << " stretch=" << stretch << " pace=" << pace;
    return o.str();
}

bool Voice::ownF0() const { return engine == "flite" && voice != "rms"; }

Voice Voice::raw() const {
    Voice r;
    setEngine(r, engine);
    r.voice = voice;
    return r;
}

std::map<std::string, Voice> readVoices(const std::string& file, Problems& problems) {
    std::map<std::string, Voice> out;
    std::ifstream in(file);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        auto problem = [&](std::string what) { problems.push_back({.file = file + ":" + std::to_string(n), .what = std::move(what)}); };
        size_t colon = line.find(':');
        if (colon == std::string::npos) { problem("no ':'"); continue; }
        std::string key = trim(line.substr(0, colon));
        std::istringstream words(line.substr(colon + 1));
        Voice v;
        std::string engine, w;
        words >> engine;
        if (engine != "espeak" && engine != "festival" && engine != "flite") {
            problem("engine must be festival, flite or espeak");
            continue;
        }
        setEngine(v, engine);
        while (words >> w) {
            size_t eq = w.find('=');
            if (eq == std::string::npos) { problem("setting without '=': " + w); continue; }
            std::string k = w.substr(0, eq), val = w.substr(eq + 1);
            try {
                if (k == "voice") v.voice = val;
                else if (k == "speed") v.speed = std::stod(val);
                else if (k == "pitch") v.pitch = std::stoi(val);
                else if (k == "f0") v.f0 = std::stoi(val);
                else if (k == "formant") v.formant = std::stod(val);
                else if (k == "stretch") v.stretch = std::stod(val);
                else if (k == "pace") v.pace = std::stod(val);
                else if (k == "shift") problem("shift moves the formants with the pitch, which no listener understands: set f0=HZ instead");
                else problem("unknown setting " + k);
            } catch (...) {
                problem("bad number in " + w);
            }
        }
        if (std::string fault = settingsFault(v); !fault.empty()) {
            problem(key + ": " + fault);
            continue;
        }
        out[key] = v;
    }
    return out;
}

Lexicon readLexicon(const std::string& file, Problems& problems, bool withSoundSpellings) {
    Lexicon out;
    std::ifstream in(file);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (trim(line).empty() || trim(line)[0] == '#') continue;
        const size_t said = line.find(" = "), sounded = line.find(" ~ ");
        const size_t eq = std::min(said, sounded);
        if (eq == std::string::npos || trim(line.substr(0, eq)).empty()) {
            problems.push_back({.file = file + ":" + std::to_string(n), .what = "expected 'written = spoken' or 'written ~ sounded'"});
            continue;
        }
        if (eq == sounded && !withSoundSpellings) continue;
        out.emplace_back(trim(line.substr(0, eq)), trim(line.substr(eq + 3)));
    }
    // Longer written forms first, so "Mrs Green" wins over "Mrs".
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return out;
}

std::string respell(const std::string& text, const Lexicon& lexicon) { return timings::respelled(text, lexicon).text; }

std::string hashText(const std::string& s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) { h ^= c; h *= 1099511628211ULL; }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

bool validId(const std::string& id) {
    if (id.empty()) return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

void parallelFor(size_t n, const std::function<void(size_t)>& fn) {
    unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers && w < n; ++w)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < n;) fn(i);
        });
    for (auto& t : pool) t.join();
}

double wavSeconds(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char hdr[12];
    if (!in.read(hdr, 12) || std::memcmp(hdr, "RIFF", 4) || std::memcmp(hdr + 8, "WAVE", 4)) return 0;
    uint32_t rate = 0, bytesPerFrame = 0;
    while (in) {
        char id[4];
        uint32_t size = 0;
        if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) break;
        if (!std::memcmp(id, "fmt ", 4)) {
            std::vector<char> fmt(size);
            in.read(fmt.data(), size);
            uint16_t channels, bits;
            std::memcpy(&channels, fmt.data() + 2, 2);
            std::memcpy(&rate, fmt.data() + 4, 4);
            std::memcpy(&bits, fmt.data() + 14, 2);
            bytesPerFrame = channels * (bits / 8);
        } else if (!std::memcmp(id, "data", 4)) {
            if (!rate || !bytesPerFrame) return 0;
            return double(size) / bytesPerFrame / rate;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return 0;
}

std::string fileHash(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return hashText(ss.str());
}

std::string tempName(const std::string& dir, const std::string& stem, const std::string& ext) {
    static std::atomic<unsigned> counter{0};
    return (fs::path(dir) / "tmp" / (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ext)).string();
}

namespace {


std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", v);
    return b;
}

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
constexpr const char* kMeasuresVersion = ".meas3";

// The measures of an encoded clip are kept beside it, so an unchanged clip is measured once.
bool readMeasures(const std::string& file, double& seconds, AudioMeasures& m) {
    std::ifstream in(file);
    size_t bands = 0;
    if (!(in >> seconds >> m.loudness >> m.truePeak >> m.medianF0 >> m.centroid >> m.voicedSeconds >> m.endLevel >> bands)) return false;
    m.spectrum.assign(bands, 0);
    for (double& d : m.spectrum) in >> d;
    return bool(in);
}

void writeMeasures(const std::string& file, double seconds, const AudioMeasures& m) {
    std::ofstream out(file);
    out << seconds << " " << m.loudness << " " << m.truePeak << " " << m.medianF0 << " " << m.centroid << " " << m.voicedSeconds << " "
        << m.endLevel << " " << m.spectrum.size();
    for (double d : m.spectrum) out << " " << d;
    out << "\n";
}

engine::Status measureFile(const std::string& file, Audio& a, AudioMeasures& m) {
    auto read = readWav(file);
    if (!read) return read.problem();
    a = std::move(read.value());
    m = measure(a);
    return engine::Done{};
}

// Holds sample peaks under `ceilingDb`: the gain needed at each loud sample is spread 5 ms
// either side (so the sound is turned down ahead of a peak, not clipped) and recovers over
// about 50 ms.
void limit(Audio& a, double ceilingDb) {
    const float ceiling = float(std::pow(10.0, ceilingDb / 20));
    const size_t n = a.samples.size(), reach = size_t(a.rate * 0.005);
    std::vector<float> gain(n, 1.f);
    for (size_t i = 0; i < n; ++i) {
        const float v = std::fabs(a.samples[i]);
        if (v <= ceiling) continue;
        const float g = ceiling / v;
        for (size_t k = i > reach ? i - reach : 0; k < std::min(n, i + reach + 1); ++k) gain[k] = std::min(gain[k], g);
    }
    const float release = float(1.0 / (a.rate * 0.05));
    for (size_t i = 1; i < n; ++i) gain[i] = std::min(gain[i], gain[i - 1] + release);
    for (size_t i = n - 1; i-- > 0;) gain[i] = std::min(gain[i], gain[i + 1] + release);
    for (size_t i = 0; i < n; ++i) a.samples[i] *= gain[i];
}

constexpr double kPeakAim = -2.0;     // aimed true peak before encoding, under the -1 dBTP ceiling
constexpr double kPeakCeiling = -1.2; // what the encoded clip must meet, else it is redone lower

// A tempo to six places: rounded to three, a five-minute narration fitted to its stretch would
// run a third of a second longer or shorter than the fit.
std::string tempoText(double tempo) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6f", tempo);
    return b;
}

// The tempo change can leave a last few samples above silence: the very end is faded again.
constexpr double kEndFadeSeconds = 0.01;

// Levels, tempo-fits (every time divided by the tempo) and encodes one clip into the cache (under `key`); `aim` is the highest
// sample peak the limiter lets the levelled audio reach.
// The limiter takes loudness from a peaky clip: what it took is given back and limited again,
// a few times, so the clip still reaches the course's loudness.
void limitAtLoudness(Audio& a, double aim, double targetLufs) {
    limit(a, aim);
    for (int pass = 0; pass < 3; ++pass) {
        const double missing = targetLufs - integratedLoudness(a);
        if (missing < 0.1) break;
        const float up = float(std::pow(10.0, missing / 20));
        for (float& s : a.samples) s *= up;
        limit(a, aim);
    }
}

engine::Status encodeClip(const EncodeJob& j, double gain, double aim, double targetLufs, const std::string& cached, const std::string& cacheDir) {
    std::string level = tempName(cacheDir, j.hash, ".level.wav");
    std::vector<std::string> argv = {"sox", j.wav, level};
    if (std::fabs(j.tempo - 1.0) > 0.0005) { argv.push_back("tempo"); argv.push_back("-s"); argv.push_back(tempoText(j.tempo)); }
    argv.push_back("gain"); argv.push_back(number(gain));
    argv.push_back("rate"); argv.push_back("44100");
    auto levelled = [&]() -> engine::Status {
        if (auto ran = run(argv); !ran) return ran;
        auto read = readWav(level);
        if (!read) return read.problem();
        limitAtLoudness(read.value(), aim, targetLufs);
        fadeOut(read.value(), kEndFadeSeconds);
        if (!writeWav(level, read.value())) return engine::Problem{.what = "cannot write " + level};
        return engine::Done{};
    }();
    if (!levelled) {
        fs::remove(level);
        return levelled;
    }
    std::string tmp = tempName(cacheDir, j.hash, ".ogg");
    engine::Status encoded = run({"oggenc", "-Q", "-q", "3", "-o", tmp, level});
    fs::remove(level);
    if (!encoded) return encoded;
    fs::rename(tmp, cached);
    return engine::Done{};
}

// Measures what the learner hears: the encoded clip, decoded again.
engine::Status measureEncoded(const std::string& ogg, double& seconds, AudioMeasures& m, const std::string& cacheDir, const std::string& stem) {
    std::string decoded = tempName(cacheDir, stem, ".decoded.wav");
    Audio a;
    engine::Status measured = run({"sox", ogg, "-b", "16", decoded});
    if (measured) measured = measureFile(decoded, a, m);
    fs::remove(decoded);
    seconds = a.seconds();
    return measured;
}

void encodeOne(EncodeJob& j, double targetLufs, const std::string& cacheDir) {
    // The gain follows the source's loudness, measured once per source file.
    AudioMeasures src;
    double srcSeconds = 0;
    // Named by the source's content too: a source rewritten under the same name (a cache shared
    // by builds whose pipelines differ) must not meet measures or clips made from the old one.
    const std::string source = j.hash + "-" + fileHash(j.wav);
    const std::string srcMeasures = (fs::path(cacheDir) / (source + kMeasuresVersion)).string();
    if (!readMeasures(srcMeasures, srcSeconds, src)) {
        // Only the level matters here; pitch and timbre are measured on the encoded clip.
        auto read = readWav(j.wav);
        if (!read) { j.problem = read.problem(); return; }
        const Audio& a = read.value();
        src.loudness = integratedLoudness(a);
        src.truePeak = truePeak(a);
        writeMeasures(srcMeasures, a.seconds(), src);
    }
    const double gain = std::round((targetLufs - src.loudness) * 10) / 10;
    const std::string key = source + "-t" + tempoText(j.tempo) + "-g" + number(gain) + "-ll";
    const std::string cached = (fs::path(cacheDir) / (key + ".ogg")).string();
    const std::string measures = cached + kMeasuresVersion;
    j.fromCache = fs::exists(cached) && readMeasures(measures, j.seconds, j.measured);
    // Encoding can raise peaks a little: a clip over the ceiling is redone with a lower aim.
    for (double aim = kPeakAim; !j.fromCache && aim > kPeakAim - 4; aim -= 1.0) {
        if (auto encoded = encodeClip(j, gain, aim, targetLufs, cached, cacheDir); !encoded) { j.problem = encoded.problem(); return; }
        if (auto measured = measureEncoded(cached, j.seconds, j.measured, cacheDir, j.hash); !measured) {
            j.problem = engine::Problem{.what = "measuring " + cached + ": " + measured.problem().message()};
            return;
        }
        if (j.measured.truePeak <= kPeakCeiling) break;
    }
    if (!j.fromCache) writeMeasures(measures, j.seconds, j.measured);
    std::error_code ec;
    fs::create_directories(fs::path(j.out).parent_path(), ec);
    fs::copy_file(cached, j.out, fs::copy_options::overwrite_existing, ec);
    if (ec) j.problem = engine::Problem{.what = "cannot copy " + cached + ": " + ec.message()};
}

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

void encode(std::vector<EncodeJob>& jobs, double targetLufs, const std::string& cacheDir) {
    fs::create_directories(fs::path(cacheDir) / "tmp");
    parallelFor(jobs.size(), [&](size_t i) { encodeOne(jobs[i], targetLufs, cacheDir); });
}

}  // namespace coursec
