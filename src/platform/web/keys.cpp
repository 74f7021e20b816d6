#include "keys.h"

#include <array>
#include <utility>

namespace platform::web {

namespace {

using engine::Key;

constexpr std::array<std::pair<std::string_view, Key>, 13> kNamedKeys{{
    {"BrowserBack", Key::Back},
    {"Escape", Key::Escape},
    {"Enter", Key::Enter},
    {"Backspace", Key::Backspace},
    {"Delete", Key::Delete},
    {"ArrowLeft", Key::Left},
    {"ArrowRight", Key::Right},
    {"Home", Key::Home},
    {"End", Key::End},
    {"ArrowUp", Key::Up},
    {"ArrowDown", Key::Down},
    {"Tab", Key::Tab},
    {"GoBack", Key::Back},
}};

// The one code point of a key value that is a single character, or 0.
char32_t singleCharacter(std::string_view s) {
    if (s.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    const size_t length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || s.size() != length) return 0;
    if (length == 1) return b0;
    char32_t c = b0 & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return c;
}

}  // namespace

engine::KeyEvent keyEvent(std::string_view key, bool shift) {
    engine::KeyEvent e;
    e.shift = shift;
    for (const auto& [name, code] : kNamedKeys) {
        if (key == name) {
            e.key = code;
            return e;
        }
    }
    // Printable keys report their character; what they type arrives as text input.
    if (char32_t c = singleCharacter(key); c >= 0x20 && c != 0x7F) {
        e.key = Key::Character;
        e.character = c;
    }
    return e;
}

}  // namespace platform::web
