// The narration's voices and pronunciation: voices.txt and lexicon.txt read and checked.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "narration.h"
#include "narration_parts.h"
#include "sources.h"
#include "word_timings.h"

namespace coursec {

// Festival's voices by the names the voices file gives them.
const std::map<std::string, std::string> kFestivalVoices = {
    {"slt_hts", "voice_cmu_us_slt_arctic_hts"}, {"kal", "voice_kal_diphone"}, {"ked", "voice_ked_diphone"}};

// Other Festival voices, such as kal and ked, give false here, as does a voice called slt_hts
// under a different engine.
bool isFestivalHts(const Voice& v) { return v.engine == "festival" && v.voice == "slt_hts"; }

namespace {

// Only plain voice names reach the synthesisers: letters, digits, '-', '+', '_'.
bool plainName(const std::string& name) {
    for (char c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '+' && c != '_') return false;
    return true;
}

// The engine's own voice when none is named.
void setEngine(Voice& v, const std::string& engine) {
    // Runs before a line's own settings are read, so they can override these defaults. Only espeak
    // gets a speed of its own; the other engines keep the one a fresh Voice starts with.
    v.engine = engine;
    if (engine == "espeak") { v.voice = "en-us"; v.speed = 150; }
    if (engine == "flite") v.voice = "slt";
    if (engine == "festival") v.voice = "slt_hts";
}

// What is wrong with a voice's settings, or empty.
std::string settingsFault(const Voice& v) {
    // The tests run in order and the first fault found is the one returned, so a voice with two
    // bad settings is reported for one of them at a time.
    if (!plainName(v.voice)) return "bad voice name";
    if (v.engine == "festival" && !kFestivalVoices.count(v.voice)) return "festival voice must be slt_hts, kal or ked";
    // An f0 of 0 means none was set, so it passes although it lies below 60.
    if (v.f0 != 0 && (v.f0 < 60 || v.f0 > 400)) return "f0 must lie between 60 and 400 Hz";
    // The margin of 1e-9 lets a ratio written exactly at a bound pass in spite of floating-point
    // rounding.
    if (v.formant < kMinFormantRatio - 1e-9 || v.formant > kMaxFormantRatio + 1e-9) {
        char b[160];
        // snprintf cuts the message to the buffer, so even an enormous ratio, which %.3f writes
        // out digit by digit, cannot run past its end.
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

// Keeps engine and voice name and puts everything else back to the engine's defaults: an espeak
// voice set to speed 120 comes back with speed 150.
Voice Voice::raw() const {
    Voice r;
    setEngine(r, engine);
    r.voice = voice;
    return r;
}

// Each usable line, "key: engine setting=value ...", becomes one entry. Faults go to `problems`
// with file and line number and reading goes on, so one run reports them all. A file that cannot
// be opened yields an empty map and no problem from here.
std::map<std::string, Voice> readVoices(const std::string& file, Problems& problems) {
    std::map<std::string, Voice> out;
    std::ifstream in(file);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines and notes are skipped, so that the number in a problem
        // matches the file.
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
            // A bad setting is reported and passed over; the rest of the line is still read and
            // the voice can still be stored.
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
                // std::stoi and std::stod throw when no number can be read or it is out of range;
                // the setting then keeps its earlier value.
                problem("bad number in " + w);
            }
        }
        // Checked only after the whole line is read, since whether a voice name is allowed depends
        // on the engine. A voice that fails is left out of the map.
        if (std::string fault = settingsFault(v); !fault.empty()) {
            problem(key + ": " + fault);
            continue;
        }
        // A later line with the same key replaces the earlier voice.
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
        // npos is the largest size_t, so the minimum is whichever separator comes first, or the
        // only one present. It is npos only when both are missing.
        const size_t eq = std::min(said, sounded);
        if (eq == std::string::npos || trim(line.substr(0, eq)).empty()) {
            problems.push_back({.file = file + ":" + std::to_string(n), .what = "expected 'written = spoken' or 'written ~ sounded'"});
            continue;
        }
        // With no " ~ " on the line `sounded` is npos and cannot equal `eq` here, so only sound
        // spellings are skipped.
        if (eq == sounded && !withSoundSpellings) continue;
        // Both separators are three characters long: in "Mrs = Missis" `eq` is 3 and the spoken
        // form starts at 6.
        out.emplace_back(trim(line.substr(0, eq)), trim(line.substr(eq + 3)));
    }
    // Longer written forms first, so "Mrs Green" wins over "Mrs".
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return out;
}

std::string respell(const std::string& text, const Lexicon& lexicon) { return timings::respelled(text, lexicon).text; }

}  // namespace coursec
