// The display list: everything on screen, in drawing order, with world transforms and the
// colour transform each item is drawn under. The renderer draws it; the engine compares
// successive lists to know whether anything needs drawing at all.
#pragma once

#include <string>
#include <vector>

#include "geometry.h"
#include "symbol.h"

namespace engine {

struct DrawItem {
    enum class Kind { Bitmap, Shape, Text, TextField };
    Kind kind = Kind::Shape;
    Matrix matrix;                       // local -> design coordinates
    ColorTransform color;                // all tints and fades above the item, combined
    const Placement* placement = nullptr;  // Bitmap, Shape, Text
    // TextField: a snapshot of what the field shows.
    const TextFieldDef* field = nullptr;
    std::string text;
    int caret = -1;                      // byte offset when focused, else -1
    int selectionStart = 0, selectionEnd = 0;
    // Text that reads along: the bytes of the word lit (none when from == to); a caption's
    // text is in `text`.
    int litFrom = 0, litTo = 0;

    bool operator==(const DrawItem&) const = default;
};

struct DisplayList {
    int width = 1280, height = 720;      // design area
    std::vector<DrawItem> items;
    bool operator==(const DisplayList&) const = default;
};

}  // namespace engine
