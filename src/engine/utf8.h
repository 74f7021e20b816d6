// UTF-8 as the engine holds it: text that reaches a text field is made valid on the way in,
// whatever a keyboard, a clipboard or a script hands over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The offset of the first byte that does not start a well-formed character (no overlong
// forms, no surrogates, nothing above U+10FFFF), or npos when all of `text` is valid.
size_t firstInvalidUtf8(std::string_view text);
// `text` with each ill-formed sequence (its maximal part, as Unicode recommends) replaced by
// U+FFFD.
std::string validUtf8(std::string_view text);
// The character at `i`, moving `i` past it; an ill-formed sequence (its maximal part) gives
// U+FFFD, as validUtf8 replaces it.
char32_t nextUtf8(std::string_view text, size_t& i);
// Appends one character (a surrogate or a value past U+10FFFF becomes U+FFFD).
void appendUtf8(std::string& out, char32_t c);

}  // namespace engine
