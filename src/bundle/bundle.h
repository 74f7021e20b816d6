// Loads a course bundle (manifest.json and the files it names) into an engine::Library. The
// format is described in docs/bundle-format.md.
//
// The bundle owns its assets: every file is read through one reader, the fonts are read once,
// the atlases' pixels (every mipmap level) are decoded by the bundle when the renderer asks,
// so a renderer only uploads what it is handed, and each sound's file is checked at load and
// read again only while it sounds.
//
// A broken bundle never crashes the program: load() returns one message that names the file,
// the symbol and the field at fault.
#pragma once

#include <memory>
#include <string>

#include "engine/symbol.h"
#include "reader.h"

namespace bundle {

struct LoadResult {
    std::unique_ptr<engine::Library> library;  // null on error
    std::string error;
};

// A bundle in a folder.
LoadResult load(const std::string& folder);
// A bundle whose files come through `reader` (fetched bytes, say).
LoadResult load(std::shared_ptr<const AssetReader> reader);

}  // namespace bundle
