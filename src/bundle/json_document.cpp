/*
 * Reads JSON text in one pass into a flat array of values, each followed by the values inside it,
 * and looks members up by name. The parser recurses from value to value, sharing one cursor and
 * the growing array; a value's span_ counts its whole subtree, which lets the parser step from one
 * member to the next. Strings are views of the caller's text, or of blocks the document owns when
 * they held escapes, so the text must outlive the document. The first fault is thrown as a
 * JsonFault, and no document is returned then.
 */
#include "json_document.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>

namespace bundle {

namespace {

// Every power of ten a double holds exactly: a decimal of at most 2^53 in its digits scaled by
// one of them is rounded once, exactly as a full conversion would round it.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kExactMantissa = uint64_t(1) << 53;

// An object with more members than this finds a key given twice by a hash of its keys rather
// than by looking through them.
constexpr uint32_t kMembersLookedThrough = 24;

// Decoded strings are kept in blocks of this size (or of one string, when it is larger).
constexpr size_t kDecodedBlock = 16 * 1024;

// What a document holds room for at first: about one value for every eight bytes of a compact
// manifest, but not more than this, so a huge text of nothing much takes no memory for it.
constexpr size_t kValuesReserved = size_t(1) << 20;

// Unlike std::isdigit, this depends on no locale and may be given a negative char.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A byte of the text as a message names it.
std::string shown(char c) {
    static const char kHex[] = "0123456789abcdef";
    const auto b = static_cast<unsigned char>(c);
    // Only printable ASCII is quoted as it is; a tab, for one, is named as "the byte 0x09", so a
    // message never carries raw control bytes or half a UTF-8 sequence.
    if (b >= 0x20 && b < 0x7F) return std::string("'") + c + "'";
    return std::string("the byte 0x") + kHex[b >> 4] + kHex[b & 15];
}

// The length of the UTF-8 sequence starting at `p` (its first byte 0x80 or above), or 0 when
// it is ill-formed (overlong, a surrogate, beyond U+10FFFF or cut short).
size_t utf8Length(const unsigned char* p, const unsigned char* end) {
    // Whether byte `i` lies before the end and within the range given. The calls are chained with
    // &&, so a sequence cut short stops at its first absent byte.
    auto follows = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return p + i < end && p[i] >= lo && p[i] <= hi;
    };
    const unsigned char c = p[0];
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms; they reach the
    // final return 0, as do stray continuation bytes and 0xF5 and above.
    if (c >= 0xC2 && c <= 0xDF) return follows(1) ? 2 : 0;
    if (c == 0xE0) return follows(1, 0xA0) && follows(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return follows(1) && follows(2) ? 3 : 0;
    // After 0xED a second byte above 0x9F would encode a surrogate, hence the narrower range.
    if (c == 0xED) return follows(1, 0x80, 0x9F) && follows(2) ? 3 : 0;
    if (c == 0xF0) return follows(1, 0x90) && follows(2) && follows(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return follows(1) && follows(2) && follows(3) ? 4 : 0;
    if (c == 0xF4) return follows(1, 0x80, 0x8F) && follows(2) && follows(3) ? 4 : 0;
    return 0;
}

// Expects a code point of at most 0x10FFFF that is no surrogate; escape() has joined or refused
// those before it calls. For example 0xE9 takes the second branch and becomes the bytes 0xC3 0xA9.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

}  // namespace

const JsonValue& JsonValue::operator[](size_t i) const {
    // Walks from the first child, so the cost grows with `i`; a loop over all the children is
    // better written with the iterator. `i` must be less than size().
    auto it = begin();
    while (i--) ++it;
    return *it;
}

// Keys are short and mostly differ in length or first byte: those are compared before the rest.
const JsonValue* JsonValue::find(std::string_view name) const {
    // A value that is no object gives the same null as a name that is absent. At most one member
    // can match, since the parser refuses a key given twice.
    if (!isObject()) return nullptr;
    for (const JsonValue& member : *this)
        if (member.keyLength_ == name.size() && (name.empty() || member.key_[0] == name[0]) && member.key() == name)
            return &member;
    return nullptr;
}

std::vector<const JsonValue*> JsonValue::membersByName() const {
    std::vector<const JsonValue*> members;
    members.reserve(size());
    for (const JsonValue& member : *this) members.push_back(&member);
    // string_view compares chars as unsigned bytes, so the order is that of the UTF-8 bytes and
    // does not depend on a locale. The pointers lead to the document's own values, not to copies.
    std::sort(members.begin(), members.end(), [](const JsonValue* a, const JsonValue* b) { return a->key() < b->key(); });
    return members;
}

// One pass over the text, recursing into lists and objects, appending each value as it starts.
// Values are named by their index while the array grows.
class JsonParser {
public:
    JsonParser(std::string_view text, int maxDepth, JsonDocument& doc)
        : begin_(text.data()), at_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth), doc_(doc) {}

    void parse() {
        // A value's size and a string's length are counted in 32 bits.
        if (size_t(end_ - begin_) >= std::numeric_limits<uint32_t>::max()) fail("the text is 4 GB or larger");
        doc_.values_.reserve(std::min(size_t(end_ - begin_) / 8 + 1, kValuesReserved));
        // A UTF-8 byte order mark is stepped over, but begin_ stays before it, so reported offsets
        // count its three bytes.
        if (end_ - at_ >= 3 && std::memcmp(at_, "\xEF\xBB\xBF", 3) == 0) at_ += 3;
        skipSpace();
        value(0, {});
        skipSpace();
        // value() stops right after the first whole value, so anything but space left here, such
        // as the second list in "[] []", is refused.
        if (at_ != end_) fail("there is more after the value");
    }

private:
    // Never returns, which is why functions such as string() may end in a call to it without a
    // return value. The fault is placed at the cursor unless `at` names an earlier spot.
    [[noreturn]] void fail(std::string what, const char* at = nullptr,
                           JsonFault::Kind kind = JsonFault::Kind::NotJson) const {
        JsonFault fault;
        fault.kind = kind;
        fault.at = size_t((at ? at : at_) - begin_);
        fault.where = place(at ? at : at_);
        fault.what = std::move(what);
        throw fault;
    }

    // Line and column (both from 1, the column in bytes) of a place in the text.
    std::string place(const char* at) const {
        // Lines are counted from the start of the text only once a fault is known, so the parsing
        // itself need not keep track of them.
        size_t line = 1;
        const char* lineStart = begin_;
        for (const char* p = begin_; p < at; ++p)
            if (*p == '\n') ++line, lineStart = p + 1;
        return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1);
    }

    void skipSpace() {
        while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    // The reference holds only until the next value is appended, which may move the array. Across
    // a call to value(), keep the index and ask again.
    JsonValue& node(uint32_t index) { return doc_.values_[index]; }

    // The value at `at_`, by the name `name` in its object.
    void value(int depth, std::string_view name) {
        if (at_ == end_) fail("the text ends where a value should be");
        // The value's place is taken before its content is read, so a container always comes
        // before its children and its index stays the same while they are added.
        const auto index = uint32_t(doc_.values_.size());
        doc_.values_.emplace_back();
        node(index).key_ = name.data();
        node(index).keyLength_ = uint32_t(name.size());
        switch (*at_) {
            case '{': container(index, depth, JsonValue::Kind::Object); break;
            case '[': container(index, depth, JsonValue::Kind::List); break;
            case '"': {
                const std::string_view s = string();
                node(index).kind_ = JsonValue::Kind::String;
                node(index).chars_ = s.data();
                node(index).count_ = uint32_t(s.size());
                break;
            }
            case 't': literal("true", index, JsonValue::Kind::Boolean, true); break;
            case 'f': literal("false", index, JsonValue::Kind::Boolean, false); break;
            case 'n': literal("null", index, JsonValue::Kind::Null, false); break;
            default:
                // Passing the reference on is possible because number() appends no value.
                if (*at_ == '-' || isDigit(*at_)) number(node(index));
                else fail(shown(*at_) + " begins no value");
        }
        // Everything appended since `index` belongs to this value: 1 for a scalar, 4 for [1,[2]],
        // which is two lists and two numbers. Adding it to the index gives the next sibling's
        // index.
        node(index).span_ = uint32_t(doc_.values_.size()) - index;
    }

    void literal(std::string_view word, uint32_t index, JsonValue::Kind kind, bool truth) {
        // The length is compared first, so that the view made of the text never reaches past its
        // end. Letters following the word are left for the caller to refuse.
        if (size_t(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
            fail("expected " + std::string(word));
        at_ += word.size();
        node(index).kind_ = kind;
        node(index).boolean_ = truth;
    }

    void container(uint32_t index, int depth, JsonValue::Kind kind) {
        // Only lists and objects count towards the limit: with a limit of 2, [[1]] is read and
        // [[[1]]] is refused at its third bracket. This bounds the recursion, and so the stack a
        // hostile or damaged text can use.
        if (depth >= maxDepth_)
            fail("values nest more than " + std::to_string(maxDepth_) + " deep", at_, JsonFault::Kind::TooDeep);
        node(index).kind_ = kind;
        const bool object = kind == JsonValue::Kind::Object;
        const char close = object ? '}' : ']';
        // Lets keyTwice() name the way down to a fault. Both successful exits take it off again;
        // after a throw the parser is not used any more.
        open_.push_back(index);
        std::optional<std::unordered_set<std::string_view>> keys;  // only for a large object
        ++at_;
        skipSpace();
        // An empty container is recognized only here, before the loop. After a comma the loop
        // demands another name or value, so a trailing comma as in [1,] is refused.
        if (at_ < end_ && *at_ == close) {
            ++at_;
            open_.pop_back();
            return;
        }
        for (;;) {
            std::string_view name;
            if (object) {
                if (at_ == end_ || *at_ != '"') fail("expected a name in double quotes");
                name = string();
                // Must come before the count goes up and the member is appended: it walks the
                // count_ members already complete and would otherwise step onto one that does not
                // exist yet.
                refuseTwice(index, name, keys);
                skipSpace();
                if (at_ == end_ || *at_ != ':') fail("expected ':' after the name");
                ++at_;
                skipSpace();
            }
            // Counted before the value is read, so that while a list's element is being parsed its
            // index is count_ - 1, as keyTwice() relies on.
            ++node(index).count_;
            value(depth + 1, name);
            skipSpace();
            if (at_ < end_ && *at_ == ',') {
                ++at_;
                skipSpace();
                continue;
            }
            if (at_ < end_ && *at_ == close) break;
            fail(object ? "expected ',' or '}'" : "expected ',' or ']'");
        }
        ++at_;
        open_.pop_back();
    }

    // The members read so far are the object's values after it, a subtree apart.
    void refuseTwice(uint32_t object, std::string_view name, std::optional<std::unordered_set<std::string_view>>& keys) {
        const uint32_t members = node(object).count_;
        // With up to 24 earlier members each is compared in turn, which needs no memory. The total
        // work stays small because the limit is fixed.
        if (members <= kMembersLookedThrough) {
            uint32_t at = object + 1;
            for (uint32_t i = 0; i < members; at += node(at).span_, ++i)
                if (node(at).key() == name) keyTwice(name);
            return;
        }
        // Built once, when the 26th member's name arrives with 25 already read; from then on each
        // new name is only inserted. The set holds views, which stay valid because keys lie in the
        // text or in blocks that never move.
        if (!keys) {
            keys.emplace();
            uint32_t at = object + 1;
            for (uint32_t i = 0; i < members; at += node(at).span_, ++i) keys->insert(node(at).key());
        }
        if (!keys->insert(name).second) keyTwice(name);
    }

    [[noreturn]] void keyTwice(std::string_view name) const {
        JsonFault fault;
        fault.kind = JsonFault::Kind::KeyTwice;
        // The name has been read by now, so the place given is just after its closing quote.
        fault.at = size_t(at_ - begin_);
        fault.where = place(at_);
        fault.what = "'" + std::string(name) + "' is given twice";
        // Each open container but the outermost is named by its key or its index within its
        // parent, and the repeated name comes last. In {"a":[5,{"b":1,"b":2}]} the path is a, [1],
        // b.
        for (size_t level = 1; level < open_.size(); ++level) {
            const JsonValue& parent = doc_.values_[open_[level - 1]];
            const JsonValue& child = doc_.values_[open_[level]];
            fault.path.push_back(parent.isObject() ? std::string(child.key())
                                                   : "[" + std::to_string(parent.count_ - 1) + "]");
        }
        fault.path.emplace_back(name);
        throw fault;
    }

    // A string at `at_` (its opening quote), as a view of the text or, with escapes, of the
    // document's decoded strings.
    std::string_view string() {
        const char* start = ++at_;
        while (at_ < end_) {
            const auto c = static_cast<unsigned char>(*at_);
            // The length is taken before the cursor steps past the closing quote, so the quote is
            // not part of the view.
            if (c == '"') return {start, size_t(at_++ - start)};
            // The common string without escapes costs no copy; the first backslash hands the rest
            // over, with the cursor still on it.
            if (c == '\\') return escapedString(start);
            if (c < 0x20) fail("a control character in a string must be written as an escape");
            at_ += c < 0x80 ? 1 : checkedUtf8();
        }
        fail("the text ends inside a string");
    }

    size_t checkedUtf8() {
        // Bounded by the end of the text, not of the string: a closing quote is no continuation
        // byte, so a sequence it cuts short is refused as well.
        const size_t n = utf8Length(reinterpret_cast<const unsigned char*>(at_), reinterpret_cast<const unsigned char*>(end_));
        if (!n) fail("a string holds bytes that are not UTF-8");
        return n;
    }

    std::string_view escapedString(const char* start) {
        std::string& out = scratch_;
        // Takes over what string() has already checked, from after the opening quote up to the
        // first backslash.
        out.assign(start, at_);
        while (at_ < end_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                ++at_;
                // A copy is returned because scratch_ is overwritten by the next string with an
                // escape, while names and values must last as long as the document.
                return keep(out);
            }
            if (c < 0x20) fail("a control character in a string must be written as an escape");
            if (c == '\\') {
                escape(out);
                continue;
            }
            const size_t n = c < 0x80 ? 1 : checkedUtf8();
            out.append(at_, n);
            at_ += n;
        }
        fail("the text ends inside a string");
    }

    // A decoded string, copied where the document keeps such strings: blocks that never move.
    std::string_view keep(const std::string& decoded) {
        // Room left in the previous block is given up when the string does not fit. Growing the
        // list of blocks moves only the pointers to them, so views handed out earlier stay valid.
        if (blockLeft_ < decoded.size()) {
            blockLeft_ = std::max(decoded.size(), kDecodedBlock);
            doc_.decoded_.push_back(std::make_unique<char[]>(blockLeft_));
            blockAt_ = doc_.decoded_.back().get();
        }
        std::copy(decoded.begin(), decoded.end(), blockAt_);
        const std::string_view kept(blockAt_, decoded.size());
        blockAt_ += decoded.size();
        blockLeft_ -= decoded.size();
        return kept;
    }

    void escape(std::string& out) {
        ++at_;
        if (at_ == end_) fail("the text ends inside a string");
        const char c = *at_++;
        switch (c) {
            case '"': case '\\': case '/': out.push_back(c); return;
            case 'b': out.push_back('\b'); return;
            case 'f': out.push_back('\f'); return;
            case 'n': out.push_back('\n'); return;
            case 'r': out.push_back('\r'); return;
            case 't': out.push_back('\t'); return;
            case 'u': break;
            // Steps back so that the fault is placed at the character after the backslash, not
            // behind it.
            default: --at_, fail(shown(c) + " after a backslash is no escape");
        }
        uint32_t code = hex4();
        // A low half is valid only directly after a high one, and that case consumes both below,
        // so one met here stands alone.
        if (code >= 0xDC00 && code <= 0xDFFF) fail("\\u escape of a low surrogate without a high one before it");
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') fail("\\u escape of a high surrogate without a low one after it");
            at_ += 2;
            const uint32_t low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("\\u escape of a high surrogate without a low one after it");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, code);
    }

    uint32_t hex4() {
        uint32_t code = 0;
        for (int i = 0; i < 4; ++i, ++at_) {
            // Past the end a zero char stands in, which is no hexadecimal digit, so a text cut
            // short fails with the same message and nothing beyond it is read.
            const char c = at_ < end_ ? *at_ : '\0';
            const int digit = isDigit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) fail("\\u must be followed by four hexadecimal digits");
            code = code * 16 + uint32_t(digit);
        }
        return code;
    }

    // Demands at least one digit, which refuses "-", "1." and "1e".
    void digits() {
        if (at_ == end_ || !isDigit(*at_)) fail("expected a digit");
        while (at_ < end_ && isDigit(*at_)) ++at_;
    }

    // A number as JSON writes it: a whole one that fits 64 bits is an integer, any other a fraction.
    void number(JsonValue& out) {
        const char* start = at_;
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        // A leading zero stands alone: in "01" the number ends after the 0, and the caller then
        // refuses the 1 as something unexpected.
        if (at_ < end_ && *at_ == '0') ++at_;
        else digits();
        const char* intEnd = at_;
        const char* fracStart = nullptr;
        const char* fracEnd = nullptr;
        if (at_ < end_ && *at_ == '.') {
            fracStart = ++at_;
            digits();
            fracEnd = at_;
        }
        const char* expStart = nullptr;
        if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ < end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            expStart = at_;
            digits();
        }
        const char* digitsStart = start + (negative ? 1 : 0);
        // A dot or an exponent makes a fraction even of a whole value, so 1.0 and 1e2 are not
        // integers. Nor is a number that wholeNumber() declines.
        if (!fracStart && !expStart && wholeNumber(out, digitsStart, intEnd, negative)) return;
        out.kind_ = JsonValue::Kind::Fraction;
        out.fraction_ = fraction(start, digitsStart, intEnd, fracStart, fracEnd, expStart, negative);
    }

    static bool wholeNumber(JsonValue& out, const char* from, const char* to, bool negative) {
        uint64_t v = 0;
        for (const char* p = from; p < to; ++p) {
            const auto d = uint64_t(*p - '0');
            // Tested before multiplying, since an unsigned overflow would wrap round unnoticed.
            if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) return false;
            v = v * 10 + d;
        }
        constexpr auto kMax = uint64_t(std::numeric_limits<long long>::max());
        // The negative range reaches one further than the positive: -9223372036854775808 is still
        // an integer, the next one down becomes a fraction.
        if (negative && v > kMax + 1) return false;
        out.kind_ = JsonValue::Kind::Integer;
        // The lowest value is named outright, because its magnitude does not fit a long long and
        // so cannot be negated into it.
        out.integer_ = negative ? (v == kMax + 1 ? std::numeric_limits<long long>::min() : -(long long)v)
                                : (long long)std::min(v, kMax);
        return true;
    }

    double fraction(const char* start, const char* intStart, const char* intEnd, const char* fracStart,
                    const char* fracEnd, const char* expStart, bool negative) const {
        uint64_t mantissa = 0;
        bool exact = true;
        // Gathers integer and fractional digits into one whole number, stopping as soon as it
        // exceeds 2^53. Up to that point multiplying by ten cannot overflow 64 bits.
        auto take = [&](const char* from, const char* to) {
            for (const char* p = from; p < to && exact; ++p) {
                mantissa = mantissa * 10 + uint64_t(*p - '0');
                exact = mantissa <= kExactMantissa;
            }
        };
        take(intStart, intEnd);
        if (fracStart) take(fracStart, fracEnd);
        int scale = fracStart ? -int(fracEnd - fracStart) : 0;
        if (expStart && exact) {
            // expStart lies after an optional sign, so the char before it is '-', '+' or the 'e'
            // itself.
            const bool down = expStart[-1] == '-';
            int e = 0;
            for (const char* p = expStart; p < at_ && exact; ++p) {
                e = e * 10 + (*p - '0');
                // The cap keeps `e` from overflowing on a long exponent; anything above it is left
                // to strtod.
                exact = e <= 1000;
            }
            scale += down ? -e : e;
        }
        if (exact && scale >= -22 && scale <= 22) {
            double v = double(mantissa);
            // "12.5e3" has mantissa 125 and scale -1 + 3 = 2, giving 125 * 100 = 12500. A negative
            // scale divides, because 0.1 and its like are not exact in a double and multiplying by
            // them would round twice.
            v = scale < 0 ? v / kExactPowersOfTen[-scale] : v * kExactPowersOfTen[scale];
            return negative ? -v : v;
        }
        // strtod needs a terminating zero, which a view of the text need not have, hence the copy.
        const std::string text(start, at_);
        const double v = std::strtod(text.c_str(), nullptr);
        // Overflow, as in 1e400, comes back infinite and is refused at the number's first char; a
        // number too small for a double is accepted as strtod rounds it.
        if (!std::isfinite(v)) fail("the number " + text + " is too large", start);
        return v;
    }

    const char* begin_;
    const char* at_;
    const char* end_;
    int maxDepth_;
    JsonDocument& doc_;
    std::vector<uint32_t> open_;  // the lists and objects being read, outermost first
    std::string scratch_;         // the string being decoded
    char* blockAt_ = nullptr;     // room left for decoded strings
    size_t blockLeft_ = 0;
};

JsonDocument JsonDocument::parse(std::string_view text, int maxDepth) {
    // The parser fills this document through a reference. If it throws, the half-filled document
    // is destroyed on the way out and the caller sees only the JsonFault.
    JsonDocument doc;
    JsonParser(text, maxDepth, doc).parse();
    return doc;
}

}  // namespace bundle
