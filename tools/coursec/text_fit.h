// The texts of every clip, laid out with the bundle's own fonts as the screen lays them out:
// each stays inside its box (no line wider than the box, no lines below it), its typeface has
// a glyph for each of its characters, and on every
// frame where two different texts of one clip both show, their inked areas do not touch (a
// text drawn twice, as a shadow under itself, is one text).
#pragma once

#include <vector>

#include "check.h"
#include "engine/symbol.h"

namespace coursec {

// Where a text runs out of its box or over another text; empty when every text fits.
std::vector<Finding> checkTextsFit(const engine::Library& lib);

}  // namespace coursec
