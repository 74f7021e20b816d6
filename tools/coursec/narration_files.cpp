// The narration cache's names (hashes of texts and files, temporary names) and the helpers every
// narration step shares.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "narration.h"
#include "narration_parts.h"

namespace fs = std::filesystem;

namespace coursec {

// Cache names rest on this result, so a change to the constants or the order of the two steps
// orphans what is already kept. Reading bytes as unsigned char stops those above 0x7F from being
// sign-extended before the XOR.
std::string hashText(const std::string& s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) { h ^= c; h *= 1099511628211ULL; }
    char buf[17];
    // Sixteen zero-padded hex digits and the terminator exactly fill buf.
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
    // The workers draw indices from one counter, so each index runs once but in no fixed order. fn
    // must therefore bear concurrent calls and must not throw, as an exception leaving a thread
    // ends the program.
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
    auto header = readWavHeader(in, file);
    if (!header) return 0;
    const WavHeader& h = header.value();
    const uint32_t bytesPerFrame = h.channels * (h.bits / 8u);
    // Guards the divisions below; 0 also stands for an unreadable header.
    if (!h.rate || !bytesPerFrame) return 0;
    return double(h.dataBytes) / bytesPerFrame / h.rate;
}

std::string fileHash(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return hashText(ss.str());
}

// The process id separates concurrent runs, the counter threads of one run. The tmp directory must
// already exist.
std::string tempName(const std::string& dir, const std::string& stem, const std::string& ext) {
    static std::atomic<unsigned> counter{0};
    return (fs::path(dir) / "tmp" / (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ext)).string();
}

std::string withDecimals(double v, int places) {
    char b[48];
    std::snprintf(b, sizeof b, "%.*f", places, v);
    return b;
}

std::string number(double v) { return withDecimals(v, 3); }

}  // namespace coursec
