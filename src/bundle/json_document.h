// A JSON text read into one flat array of values, for the manifest and the word timings.
//
// The values lie in document order, each followed by the values inside it, so a document is
// a few allocations however many values it holds, and a value's next sibling lies its subtree's
// size further on. Strings and keys are views of the text itself (the text must outlive the
// document); only those holding escapes are decoded, into blocks the document keeps.
//
// A key given twice in one object is refused as the text is read, as is anything that is not
// strict JSON (RFC 8259: no comments, no trailing commas, UTF-8 only); the fault names the
// line and column, and for a key given twice the path of names down to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bundle {

class JsonValue {
public:
    enum class Kind : uint8_t { Null, Boolean, Integer, Fraction, String, List, Object };

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBoolean() const { return kind_ == Kind::Boolean; }
    // A number written without fraction or exponent that fits 64 bits (a larger one is a fraction).
    bool isInteger() const { return kind_ == Kind::Integer; }
    bool isNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Fraction; }
    bool isString() const { return kind_ == Kind::String; }
    bool isList() const { return kind_ == Kind::List; }
    bool isObject() const { return kind_ == Kind::Object; }

    // The value as its kind; each is only asked of a value of that kind (false, 0 or "" otherwise).
    bool boolean() const { return kind_ == Kind::Boolean && boolean_; }
    // Integers above the largest int64 read as that largest.
    long long integer() const { return kind_ == Kind::Integer ? integer_ : 0; }
    double number() const { return kind_ == Kind::Integer ? double(integer_) : kind_ == Kind::Fraction ? fraction_ : 0; }
    std::string_view string() const { return kind_ == Kind::String ? std::string_view(chars_, count_) : std::string_view(); }

    // The items of a list or the members of an object, in the text's order.
    size_t size() const { return isList() || isObject() ? count_ : 0; }
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = JsonValue;
        using difference_type = std::ptrdiff_t;
        using pointer = const JsonValue*;
        using reference = const JsonValue&;

        Iterator() = default;
        explicit Iterator(const JsonValue* at) : at_(at) {}
        const JsonValue& operator*() const { return *at_; }
        const JsonValue* operator->() const { return at_; }
        Iterator& operator++() { return at_ += at_->span_, *this; }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        const JsonValue* at_ = nullptr;
    };
    Iterator begin() const { return Iterator(size() ? this + 1 : this + span_); }
    Iterator end() const { return Iterator(this + span_); }

    // Item `i` of a list (walks the items before it).
    const JsonValue& operator[](size_t i) const;
    // The member `name` of an object, or null.
    const JsonValue* find(std::string_view name) const;
    // The name of a member of an object.
    std::string_view key() const { return {key_, keyLength_}; }
    // An object's members ordered by name, bytewise.
    std::vector<const JsonValue*> membersByName() const;

private:
    friend class JsonParser;

    const char* key_ = nullptr;
    uint32_t keyLength_ = 0;
    uint32_t span_ = 1;   // this value and every value inside it
    uint32_t count_ = 0;  // items or members; a string's bytes
    Kind kind_ = Kind::Null;
    union {
        bool boolean_;
        long long integer_ = 0;
        double fraction_;
        const char* chars_;
    };
};

// Why a text is no document: `where` is "line L, column C" of the byte `at` (from 0) where
// reading stopped; for a key given twice, `path` holds the names from the top down to the key:
// keys, and list items as "[i]".
struct JsonFault {
    enum class Kind { NotJson, KeyTwice, TooDeep };
    Kind kind = Kind::NotJson;
    size_t at = 0;
    std::string where;
    std::string what;
    std::vector<std::string> path;
};

class JsonDocument {
public:
    // Throws JsonFault. Values nested deeper than `maxDepth` are refused, as soon as the
    // bracket that is one too deep is met.
    static JsonDocument parse(std::string_view text, int maxDepth);

    JsonDocument(JsonDocument&&) = default;
    JsonDocument& operator=(JsonDocument&&) = default;

    const JsonValue& root() const { return values_.front(); }

private:
    friend class JsonParser;
    JsonDocument() = default;

    std::vector<JsonValue> values_;
    std::vector<std::unique_ptr<char[]>> decoded_;  // strings and keys that held escapes
};

}  // namespace bundle
