// One row of the course's keyboard shortcut table (see keyboard.h for the table's form).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace engine {

struct Shortcut {
    std::string key;  // left, right, up, down, space, enter, escape
    std::string control;
    std::vector<std::string> whilePlaying;
    std::string inField;
};

// Whether a shortcut can name this key (left, right, up, down, space, enter, escape).
bool isShortcutKey(std::string_view name);

// Reads a shortcut table: its rows, or a problem that starts "line N: ".
Result<std::vector<Shortcut>> parseShortcuts(std::string_view text);

}  // namespace engine
