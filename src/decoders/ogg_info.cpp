#include "ogg_info.h"

#include <cstring>

namespace bundle {

namespace {

// An Ogg page header: "OggS", version 0, flags, granule position (64-bit little endian),
// serial number, sequence number, checksum, segment count, then the segment table.
constexpr size_t kHeader = 27;

uint64_t le64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

uint32_t le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The size of the whole page at `at` (header, segment table and body), or 0 when no complete
// page starts there.
size_t pageSize(const unsigned char* data, size_t size, size_t at) {
    if (size - at < kHeader || std::memcmp(data + at, "OggS", 4) != 0 || data[at + 4] != 0) return 0;
    const size_t segments = data[at + 26];
    if (size - at < kHeader + segments) return 0;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += data[at + kHeader + i];
    const size_t total = kHeader + segments + body;
    return size - at < total ? 0 : total;
}

// The channels and rate from the identification header on the first page, and the stream's
// serial number.
engine::Result<OggInfo> readFirstPage(ByteSpan head, uint32_t& serial) {
    const unsigned char* data = head.data();
    const size_t first = pageSize(data, head.size(), 0);
    if (!first) return engine::Problem{.what = "is not an Ogg file (no complete page at its start)"};
    // The identification header fills the first page: packet type 1, "vorbis", version 0,
    // channels, sample rate.
    const size_t body = kHeader + data[26];
    if (first - body < 16 || data[body] != 1 || std::memcmp(data + body + 1, "vorbis", 6) != 0 ||
        le32(data + body + 7) != 0)
        return engine::Problem{.what = "is not an Ogg Vorbis file (no Vorbis identification header)"};
    serial = le32(data + 14);
    OggInfo info;
    info.channels = data[body + 11];
    info.sampleRate = le32(data + body + 12);
    return info;
}

// The length from the last page with a granule position, found from the end: the page that
// ends the file, or the one just before it when no packet ends on that page.
engine::Result<int64_t> readLastPages(ByteSpan tail, uint32_t serial) {
    const unsigned char* data = tail.data();
    const size_t size = tail.size();
    size_t end = size;
    for (size_t at = size >= kHeader ? size - kHeader + 1 : 0; at-- > 0;) {
        if (data[at] != 'O' || at + pageSize(data, size, at) != end || at == end) continue;
        if (le32(data + at + 14) != serial) return engine::Problem{.what = "holds more than one logical stream"};
        const uint64_t granule = le64(data + at + 6);
        if (granule == ~uint64_t(0)) {  // no packet ends on this page
            end = at;
            continue;
        }
        if (granule > uint64_t(INT64_MAX)) break;
        return int64_t(granule);
    }
    return engine::Problem{.what = "has no page that states its length"};
}

}  // namespace

engine::Result<OggInfo> readOggInfo(const unsigned char* data, size_t size) {
    return readOggInfo(ByteSpan(data, size), ByteSpan(data, size));
}

engine::Result<OggInfo> readOggInfo(ByteSpan head, ByteSpan tail) {
    uint32_t serial = 0;
    auto info = readFirstPage(head, serial);
    if (!info) return info;
    auto frames = readLastPages(tail, serial);
    if (!frames) return frames.problem();
    info.value().frames = frames.value();
    return info;
}

}  // namespace bundle
