// Writes what the renderer read back (readPixels) as an opaque PNG: the stage has no
// transparency, so the alpha channel is left out.
#pragma once

#include <string>
#include <vector>

#include "engine/result.h"

namespace render {

// A problem of `file` when there is no picture to write or the file cannot be written.
engine::Status writeOpaquePng(const std::vector<unsigned char>& rgba, int width, int height, const std::string& file);

}  // namespace render
