/*
 * Decodes, checks and repairs UTF-8, with charLength as the single judge of what is well formed.
 * The scanning functions advance by the length it returns, or by its `bad` count after a failure;
 * one of the two is at least 1, so their loops end on any input.
 */
#include "utf8.h"

namespace engine {

namespace {

// Checks the character at `i` (the ranges of the Unicode standard's table of well-formed byte
// sequences). Returns its length, or 0 with `bad` set to the length of the ill-formed part:
// the longest start of a well-formed sequence found there, at least one byte.
size_t charLength(std::string_view s, size_t i, size_t& bad) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    bad = 1;
    if (c < 0x80) return 1;
    // Bytes 80 to C1 and F5 to FF start no character: they are continuation bytes, overlong leads
    // or leads beyond U+10FFFF.
    const size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0) return 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
    if (c == 0xE0) lo = 0xA0;
    else if (c == 0xED) hi = 0x9F;
    else if (c == 0xF0) lo = 0x90;
    else if (c == 0xF4) hi = 0x8F;
    // `bad` keeps step with `k`, counting the bytes accepted so far: E2 82 41 fails at k = 2 with
    // bad = 2, so 41 is read afresh as a character.
    for (size_t k = 1; k < n; ++k, ++bad) {
        if (i + k >= s.size()) return 0;
        const unsigned char d = at(i + k);
        if (k == 1 ? (d < lo || d > hi) : (d & 0xC0) != 0x80) return 0;
    }
    return n;
}

}  // namespace

size_t firstInvalidUtf8(std::string_view text) {
    for (size_t i = 0, bad = 0; i < text.size();) {
        size_t n = charLength(text, i, bad);
        if (n == 0) return i;
        i += n;
    }
    return std::string_view::npos;
}

std::string validUtf8(std::string_view text) {
    if (firstInvalidUtf8(text) == std::string_view::npos) return std::string(text);
    std::string out;
    for (size_t i = 0, bad = 0; i < text.size();) {
        size_t n = charLength(text, i, bad);
        if (n == 0) {
            appendUtf8(out, 0xFFFD);
            i += bad;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

// `i` must be less than text.size(), as the first byte is read unchecked.
char32_t nextUtf8(std::string_view text, size_t& i) {
    size_t bad = 0;
    const size_t n = charLength(text, i, bad);
    if (n == 0) {
        i += bad;
        return 0xFFFD;
    }
    const auto byte = [&](size_t k) { return char32_t(static_cast<unsigned char>(text[i + k])); };
    // The mask keeps the lead byte's payload: E2 82 AC has n = 3 and mask 0F, giving 2, then 82,
    // then 20AC in hex. A single byte is taken whole, because 7F >> 1 would drop a bit.
    char32_t c = n == 1 ? byte(0) : byte(0) & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) c = c << 6 | (byte(k) & 0x3F);
    i += n;
    return c;
}

void appendUtf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace engine
