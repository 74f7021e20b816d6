// Writes what the renderer read back (readPixels) as an opaque PNG: the stage has no
// transparency, so the alpha channel is left out.
#pragma once

#include <string>
#include <vector>

namespace render {

bool writeOpaquePng(const std::vector<unsigned char>& rgba, int width, int height, const std::string& file,
                    std::string& error);

}  // namespace render
