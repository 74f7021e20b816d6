#include "fonts.h"

#include <cstdint>
#include <map>
#include <vector>

#include <stb_truetype.h>

namespace bundle {

namespace {

uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t be16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }

// The tables text drawing reads, with the least length each must have.
const std::map<std::string, uint32_t> kNeededTables = {
    {"cmap", 4}, {"head", 54}, {"hhea", 36}, {"hmtx", 4}, {"maxp", 6}};

}  // namespace

std::string fontProblem(std::span<const unsigned char> b) {
    if (b.size() < 12) return "is too short to be a font";
    const uint32_t version = be32(b.data());
    if (version != 0x00010000 && version != 0x74727565 /* true */) return "is not a TrueType font";
    const size_t tables = be16(&b[4]);
    if (12 + tables * 16 > b.size()) return "is damaged: its table directory runs past the end of the file";
    std::map<std::string, uint32_t> found;
    for (size_t i = 0; i < tables; ++i) {
        const unsigned char* r = &b[12 + i * 16];
        uint64_t offset = be32(r + 8), length = be32(r + 12);
        std::string tag(reinterpret_cast<const char*>(r), 4);
        if (offset + length > b.size()) return "is damaged: its table '" + tag + "' lies outside the file";
        found[tag] = uint32_t(length);
    }
    for (const auto& [tag, least] : kNeededTables)
        if (!found.count(tag) || found[tag] < least) return "is damaged or incomplete: table '" + tag + "' is missing or too short";
    if (!found.count("glyf") || !found.count("loca")) return "has no glyph outlines (tables 'glyf' and 'loca')";
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, b.data(), 0)) return "cannot be read as a font";
    return "";
}

}  // namespace bundle
