// The bundle's JSON reader: every value of a strict JSON text read as written, anything else
// refused with its line and column, and a key given twice refused with the path down to it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "bundle/json_document.h"

namespace {

using bundle::JsonDocument;
using bundle::JsonFault;
using bundle::JsonValue;

JsonDocument parse(std::string_view text, int maxDepth = 64) { return JsonDocument::parse(text, maxDepth); }

// The fault is returned by value, so a test can look at it after the catch block has ended. A text
// that parses is recorded through ADD_FAILURE, which unlike FAIL() may stand in a function
// returning a value; the default fault then lets the caller's table run on.
JsonFault faultOf(std::string_view text, int maxDepth = 64) {
    try {
        parse(text, maxDepth);
    } catch (const JsonFault& fault) {
        return fault;
    }
    ADD_FAILURE() << "read without a fault: " << text;
    return {};
}

TEST(JsonDocument, ReadsEveryKindOfValueInTheTextsOrder) {
    // The text opens with a UTF-8 byte order mark and has spaces, a CRLF and a tab between its
    // tokens; none of them may end up in a value.
    const JsonDocument doc = parse("\xEF\xBB\xBF { \"b\": [1, -2.5, true, false, null, \"x\\n\\u00e9\\ud83d\\ude00\\/\"],\r\n"
                                   "\t\"a\": {}, \"c\": [], \"d\": {\"e\": \"plain\"} } ");
    const JsonValue& root = doc.root();
    ASSERT_TRUE(root.isObject());
    ASSERT_EQ(root.size(), 4u);
    std::string keys;
    // Iteration keeps the order of the text, b a c d, while membersByName below yields the same
    // members sorted, as pointers.
    for (const JsonValue& member : root) keys += member.key();
    EXPECT_EQ(keys, "bacd");
    std::string sorted;
    for (const JsonValue* member : root.membersByName()) sorted += member->key();
    EXPECT_EQ(sorted, "abcd");

    const JsonValue& list = *root.find("b");
    ASSERT_EQ(list.size(), 6u);
    EXPECT_TRUE(list[0].isInteger());
    EXPECT_EQ(list[0].integer(), 1);
    EXPECT_EQ(list[1].kind(), JsonValue::Kind::Fraction);
    EXPECT_EQ(list[1].number(), -2.5);
    EXPECT_TRUE(list[2].boolean());
    EXPECT_TRUE(list[3].isBoolean());
    EXPECT_FALSE(list[3].boolean());
    EXPECT_TRUE(list[4].isNull());
    // Escapes arrive decoded to UTF-8: 00e9 becomes C3 A9, and the pair d83d de00 is joined to the
    // single code point 1F600, written F0 9F 98 80.
    EXPECT_EQ(list[5].string(), "x\n\xC3\xA9\xF0\x9F\x98\x80/");
    EXPECT_TRUE(root.find("a")->isObject());
    EXPECT_EQ(root.find("a")->size(), 0u);
    EXPECT_EQ(root.find("c")->begin(), root.find("c")->end());
    EXPECT_EQ(root.find("d")->find("e")->string(), "plain");
    EXPECT_EQ(root.find("e"), nullptr);  // only the object's own members
    // Asking a list for a key gives null, just as a missing key does.
    EXPECT_EQ(list.find("b"), nullptr);
}

// Integers are whole numbers without fraction or exponent that fit 64 bits; every other number
// is the double a full decimal conversion gives.
TEST(JsonDocument, ReadsNumbersExactly) {
    struct Whole {
        const char* text;
        long long value;
    };
    // Whole numbers up to the unsigned 64-bit maximum still count as integers, but integer() holds
    // at the largest signed value, so 18446744073709551615 reads as 9223372036854775807. The
    // smallest value is spelled as a subtraction because its digits alone do not fit a long long.
    for (const Whole& c : {Whole{"0", 0}, Whole{"-0", 0}, Whole{"9223372036854775807", 9223372036854775807LL},
                           Whole{"-9223372036854775808", -9223372036854775807LL - 1},
                           Whole{"18446744073709551615", 9223372036854775807LL}}) {
        const JsonDocument doc = parse(c.text);
        EXPECT_TRUE(doc.root().isInteger()) << c.text;
        EXPECT_EQ(doc.root().integer(), c.value) << c.text;
    }
    // A point or an exponent makes a fraction even of a whole value such as 1.0 or 1e2. So does
    // leaving the integer range by one: 18446744073709551616 at the top, -9223372036854775809 at
    // the bottom. 9007199254740993.0 lies exactly between two doubles and shows whether rounding
    // is right.
    for (const char* text : {"1.0", "1e2", "-0.0", "0.1", "1e22", "1e23", "123.456e-7", "2.2250738585072014e-308",
                             "4.9e-324", "1.7976931348623157e308", "9007199254740993.0", "0.30000000000000004",
                             "18446744073709551616", "-9223372036854775809", "1E+2", "12345678901234567890.5e-3"}) {
        const JsonDocument doc = parse(text);
        EXPECT_EQ(doc.root().kind(), JsonValue::Kind::Fraction) << text;
        const double expected = std::strtod(text, nullptr);
        EXPECT_EQ(doc.root().number(), expected) << text;
        // -0.0 and 0.0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(doc.root().number()), std::signbit(expected)) << text;
    }
}

TEST(JsonDocument, RefusesWhatIsNotStrictJsonNamingLineAndColumn) {
    struct Broken {
        const char* text;
        const char* where;
    };
    // Columns count from 1, and a text that ends too early is faulted one past its last character:
    // "{" gives column 2. A bad word, an overflowing number or a malformed UTF-8 sequence is
    // placed at its start, as 1e999 at column 1. A lone surrogate is placed just behind the escape
    // that proves it: the six characters of the escape d800 fill columns 2 to 7, so the fault is
    // at 8.
    const Broken cases[] = {
        {"", "line 1, column 1"},
        {"{", "line 1, column 2"},
        {"[1,]", "line 1, column 4"},
        {"{\"a\":1,}", "line 1, column 8"},
        {"[1 2]", "line 1, column 4"},
        {"{1:2}", "line 1, column 2"},
        {"{\"a\" 1}", "line 1, column 6"},
        {"{\"a\":1} x", "line 1, column 9"},
        {"// note\n{}", "line 1, column 1"},
        {"01", "line 1, column 2"},
        {"1.", "line 1, column 3"},
        {"-", "line 1, column 2"},
        {".5", "line 1, column 1"},
        {"1e", "line 1, column 3"},
        {"tru", "line 1, column 1"},
        {"nul", "line 1, column 1"},
        {"1e999", "line 1, column 1"},
        {"\"a", "line 1, column 3"},
        {"\"a\tb\"", "line 1, column 3"},
        {"\"\\x\"", "line 1, column 3"},
        {"\"\\u12g4\"", "line 1, column 6"},
        {"\"\\ud800\"", "line 1, column 8"},
        {"\"\\ud800\\u0041\"", "line 1, column 14"},
        {"\"\\udc00\"", "line 1, column 8"},
        {"\"\xFF\"", "line 1, column 2"},
        {"\"\xC0\xAF\"", "line 1, column 2"},          // an overlong '/'
        {"\"\xED\xA0\x80\"", "line 1, column 2"},      // a surrogate written as UTF-8
        {"\"\xF4\x90\x80\x80\"", "line 1, column 2"},  // beyond U+10FFFF
        {"\"\xE2\x82\"", "line 1, column 2"},          // cut short
        {"{\n  \"a\": [1,\n    ?]\n}", "line 3, column 5"},
    };
    for (const Broken& c : cases) {
        const JsonFault fault = faultOf(c.text);
        EXPECT_EQ(fault.kind, JsonFault::Kind::NotJson) << c.text;
        EXPECT_EQ(fault.where, c.where) << c.text << ": " << fault.what;
        EXPECT_FALSE(fault.what.empty()) << c.text;
    }
}

TEST(JsonDocument, RefusesAKeyGivenTwiceNamingThePathToIt) {
    struct Twice {
        std::string text;
        std::vector<std::string> path;
    };
    // An object of 100 members finds its keys by a hash rather than by looking through them.
    std::string many = "{";
    // The object stays open after a trailing comma, so each use must add a last member and the
    // closing brace.
    for (int i = 0; i < 100; ++i) many += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // A path holds keys as they are and list positions in brackets, counted from 0. In the second
    // case c stands in two different elements, which is no repetition; d stands twice in element
    // 1, hence a, b, [1], d.
    const Twice cases[] = {
        {R"({"a":1,"a":1})", {"a"}},
        {R"({"a":{"b":[{"c":1},{"d":{},"c":2,"d":3}]}})", {"a", "b", "[1]", "d"}},
        {R"([[], [{"x":[{"y":1,"y":2}]}]])", {"[1]", "[0]", "x", "[0]", "y"}},
        {many + "\"k57\":0}", {"k57"}},
        {many + "\"k100\":{\"k1\":1,\"k1\":2}}", {"k100", "k1"}},
    };
    for (const Twice& c : cases) {
        const JsonFault fault = faultOf(c.text);
        EXPECT_EQ(fault.kind, JsonFault::Kind::KeyTwice) << c.text << ": " << fault.what;
        EXPECT_EQ(fault.path, c.path) << c.text;
    }
    // The same key in different objects is fine; escaped and plain in one object, it is the same key.
    EXPECT_NO_THROW(parse(R"({"a":{"x":1},"b":{"x":1},"x":[{"x":1},{"x":2}]})"));
    // 0078 is the letter x, so keys have to be compared after their escapes are decoded.
    EXPECT_EQ(faultOf(R"({"x":1,"\u0078":2})").path, std::vector<std::string>{"x"});
    EXPECT_NO_THROW(parse(many + "\"k100\":0}"));
}

TEST(JsonDocument, RefusesValuesNestedDeeperThanItsLimit) {
    const auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    // The limit is inclusive: four open brackets pass at 4, and the fifth is the one refused.
    EXPECT_NO_THROW(parse(nested(4), 4));
    const JsonFault fault = faultOf(nested(5), 4);
    EXPECT_EQ(fault.kind, JsonFault::Kind::TooDeep);
    // The offset counts from 0 and the column from 1, so the fifth bracket is at 4 and in column
    // 5.
    EXPECT_EQ(fault.at, 4u);
    EXPECT_EQ(fault.where, "line 1, column 5");
    EXPECT_NE(fault.what.find("more than 4 deep"), std::string::npos) << fault.what;
    EXPECT_NO_THROW(parse("[\"" + std::string(1000, '[') + "\"]", 4));  // brackets in a string are text
}

}  // namespace
