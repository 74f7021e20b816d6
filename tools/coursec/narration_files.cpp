// The narration cache's names (hashes of texts and files, temporary names) and the helpers every
// narration step shares.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "narration.h"
#include "narration_parts.h"

namespace fs = std::filesystem;

namespace coursec {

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

std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", v);
    return b;
}

}  // namespace coursec
