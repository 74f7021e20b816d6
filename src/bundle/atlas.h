// An atlas's pixels, read through the bundle's reader and decoded when a renderer asks: the
// stored mipmap levels, then (for a power-of-two size, the only kind that may be mipmapped)
// the missing ones down to 1 x 1, made by halving the smallest stored one so that the stored
// levels stay as drawn.
#pragma once

#include <memory>

#include "engine/symbol.h"
#include "reader.h"

namespace bundle {

std::shared_ptr<const engine::ImageSource> atlasPixels(std::shared_ptr<const AssetReader> reader,
                                                       const engine::AtlasAsset& atlas);

}  // namespace bundle
