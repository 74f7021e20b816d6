// The shorthands of hand-made layout files, expanded into the bundle's own symbol syntax.
#pragma once

#include "layout.h"

namespace coursec {

void expandMake(ojson& sym);
void expandEnter(ojson& sym);

}  // namespace coursec
