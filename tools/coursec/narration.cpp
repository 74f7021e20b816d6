#include "narration.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "proc.h"
#include "sources.h"

namespace fs = std::filesystem;

namespace coursec {

std::string Voice::describe() const {
    std::ostringstream o;
    o << engine << " voice=" << voice << " pitch=" << pitch << " speed=" << speed << " shift=" << shift << " pace=" << pace;
    return o.str();
}

std::map<std::string, Voice> readVoices(const std::string& file, std::vector<std::string>& problems) {
    std::map<std::string, Voice> out;
    std::ifstream in(file);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos) { problems.push_back(file + ":" + std::to_string(n) + ": no ':'"); continue; }
        std::string key = trim(line.substr(0, colon));
        std::istringstream words(line.substr(colon + 1));
        Voice v;
        std::string w;
        words >> v.engine;
        if (v.engine != "espeak" && v.engine != "festival") {
            problems.push_back(file + ":" + std::to_string(n) + ": engine must be espeak or festival");
            continue;
        }
        while (words >> w) {
            size_t eq = w.find('=');
            if (eq == std::string::npos) continue;
            std::string k = w.substr(0, eq), val = w.substr(eq + 1);
            try {
                if (k == "voice") v.voice = val;
                else if (k == "pitch") v.pitch = std::stoi(val);
                else if (k == "speed") v.speed = std::stoi(val);
                else if (k == "shift") v.shift = std::stoi(val);
                else if (k == "pace") v.pace = std::stod(val);
                else problems.push_back(file + ":" + std::to_string(n) + ": unknown setting " + k);
            } catch (...) {
                problems.push_back(file + ":" + std::to_string(n) + ": bad number in " + w);
            }
        }
        // Only plain voice names reach espeak-ng: letters, digits, '-', '+'.
        for (char c : v.voice)
            if (!isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '+' && c != '_') {
                problems.push_back(file + ":" + std::to_string(n) + ": bad voice name");
                v.voice = "en-us";
                break;
            }
        out[key] = v;
    }
    return out;
}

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

namespace {

std::string fileHash(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return hashText(ss.str());
}

// A unique temporary name inside the cache, so parallel jobs never share a file.
std::string tempName(const std::string& dir, const std::string& stem, const std::string& ext) {
    static std::atomic<unsigned> counter{0};
    return (fs::path(dir) / "tmp" / (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ext)).string();
}

void synthOne(SpeechJob& j, const std::string& cacheDir) {
    if (!j.recording.empty()) j.hash = "rec" + fileHash(j.recording);
    else j.hash = hashText(j.voice.describe() + "\n" + j.text);
    j.wav = (fs::path(cacheDir) / (j.hash + ".wav")).string();
    if (fs::exists(j.wav) && (j.seconds = wavSeconds(j.wav)) > 0) { j.fromCache = true; return; }

    std::string raw = tempName(cacheDir, j.hash, ".raw.wav");
    std::string norm = tempName(cacheDir, j.hash, ".wav");
    if (j.recording.empty()) {
        std::string txt = tempName(cacheDir, j.hash, ".txt");
        { std::ofstream(txt) << j.text << "\n"; }
        RunResult r = j.voice.engine == "festival"
            ? run({"text2wave", "-eval", "(voice_cmu_us_slt_arctic_hts)", "-o", raw, txt})
            : run({"espeak-ng", "-v", j.voice.voice, "-p", std::to_string(j.voice.pitch), "-s", std::to_string(j.voice.speed), "-w", raw, "-f", txt});
        fs::remove(txt);
        if (!r.ok) { j.error = r.error; return; }
    } else {
        raw = j.recording;
    }
    // Normalise: 44.1 kHz mono 16-bit, the voice's pitch shift and pace, leading and trailing
    // silence trimmed, a few milliseconds of lead-in so the first sound is never clipped.
    std::vector<std::string> argv = {"sox", raw, "-r", "44100", "-c", "1", "-b", "16", norm};
    if (j.voice.shift != 0 && j.recording.empty()) { argv.push_back("pitch"); argv.push_back(std::to_string(j.voice.shift)); }
    if (j.voice.pace != 1.0 && j.recording.empty()) { argv.push_back("tempo"); argv.push_back("-s"); argv.push_back(std::to_string(j.voice.pace)); }
    for (const char* a : {"silence", "1", "0.02", "0.3%", "reverse", "silence", "1", "0.02", "0.3%", "reverse", "pad", "0.04", "0"})
        argv.push_back(a);
    argv.push_back("rate"); argv.push_back("44100");
    RunResult r = run(argv);
    if (j.recording.empty()) fs::remove(raw);
    if (!r.ok) { j.error = r.error; fs::remove(norm); return; }
    fs::rename(norm, j.wav);
    j.seconds = wavSeconds(j.wav);
    if (j.seconds <= 0) j.error = "synthesis gave no audio";
}

void encodeOne(EncodeJob& j, const std::string& cacheDir) {
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", j.tempo);
    std::string cached = (fs::path(cacheDir) / (j.hash + "-t" + t + ".ogg")).string();
    if (!fs::exists(cached)) {
        std::string src = j.wav;
        std::string fast;
        if (j.tempo > 1.0005) {
            fast = tempName(cacheDir, j.hash, ".fast.wav");
            RunResult r = run({"sox", j.wav, fast, "tempo", "-s", t, "rate", "44100"});
            if (!r.ok) { j.error = r.error; return; }
            src = fast;
        }
        std::string tmp = tempName(cacheDir, j.hash, ".ogg");
        RunResult r = run({"oggenc", "-Q", "-q", "3", "-o", tmp, src});
        if (!fast.empty()) fs::remove(fast);
        if (!r.ok) { j.error = r.error; return; }
        fs::rename(tmp, cached);
    } else {
        j.fromCache = true;
    }
    std::error_code ec;
    fs::create_directories(fs::path(j.out).parent_path(), ec);
    fs::copy_file(cached, j.out, fs::copy_options::overwrite_existing, ec);
    if (ec) j.error = "cannot copy " + cached + ": " + ec.message();
}

}  // namespace

void synthesise(std::vector<SpeechJob>& jobs, const std::string& cacheDir) {
    fs::create_directories(fs::path(cacheDir) / "tmp");
    parallelFor(jobs.size(), [&](size_t i) { synthOne(jobs[i], cacheDir); });
}

void encode(std::vector<EncodeJob>& jobs, const std::string& cacheDir) {
    fs::create_directories(fs::path(cacheDir) / "tmp");
    parallelFor(jobs.size(), [&](size_t i) { encodeOne(jobs[i], cacheDir); });
}

}  // namespace coursec
