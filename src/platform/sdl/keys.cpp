/*
 * Translates an SDL key symbol and its modifiers into the engine's key event, naming the control
 * keys and passing printable ASCII as characters.
 */
#include "keys.h"

namespace platform {

engine::KeyEvent keyEvent(const SDL_Keysym& k) {
    using engine::Key;
    engine::KeyEvent e;
    e.shift = (k.mod & KMOD_SHIFT) != 0;
    switch (k.sym) {
        case SDLK_AC_BACK: e.key = Key::Back; break;
        case SDLK_ESCAPE: e.key = Key::Escape; break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: e.key = Key::Enter; break;
        case SDLK_BACKSPACE: e.key = Key::Backspace; break;
        case SDLK_DELETE: e.key = Key::Delete; break;
        case SDLK_LEFT: e.key = Key::Left; break;
        case SDLK_RIGHT: e.key = Key::Right; break;
        case SDLK_HOME: e.key = Key::Home; break;
        case SDLK_END: e.key = Key::End; break;
        case SDLK_UP: e.key = Key::Up; break;
        case SDLK_DOWN: e.key = Key::Down; break;
        case SDLK_TAB: e.key = Key::Tab; break;
        default:
            // Printable keys report their character; what they type arrives as text input.
            if (k.sym >= 0x20 && k.sym < 0x7F) {
                e.key = Key::Character;
                char32_t c = char32_t(k.sym);
                // The symbol ignores Shift, so letters are raised here: 'a' (97) becomes 97 - 97 +
                // 65 = 'A'. Shift with 1 still reports '1'.
                if (e.shift && c >= 'a' && c <= 'z') c = c - 'a' + 'A';
                e.character = c;
            }
            break;
    }
    return e;
}

}  // namespace platform
