// Loads a course bundle (manifest.json and the files it names) into an engine::Library. The
// format is described in docs/bundle-format.md.
//
// The bundle owns its assets: every file is read through one reader, the fonts are read once,
// the atlases' pixels (every mipmap level) are decoded by the bundle when the renderer asks,
// so a renderer only uploads what it is handed, and each sound's file is checked at load and
// read again only while it sounds.
//
// A broken bundle never crashes the program: load() returns one problem that names the file,
// the symbol and the field at fault (engine/result.h).
#pragma once

#include <memory>
#include <string>

#include "engine/result.h"
#include "engine/symbol.h"
#include "reader.h"

namespace bundle {

// The loaded library (never null), or what keeps the bundle from loading.
using LoadResult = engine::Result<std::unique_ptr<engine::Library>>;

// A bundle in a folder.
LoadResult load(const std::string& folder);
// A bundle whose files come through `reader` (fetched bytes, say).
LoadResult load(std::shared_ptr<const AssetReader> reader);

}  // namespace bundle
