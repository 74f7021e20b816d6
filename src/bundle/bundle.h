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

#include "engine/logic.h"
#include "engine/result.h"
#include "engine/symbol.h"
#include "reader.h"

namespace bundle {

// The loaded library (never null), or what keeps the bundle from loading.
using LoadResult = engine::Result<std::unique_ptr<engine::Library>>;

// What a program takes from the bundle besides the course.
struct LoadOptions {
    // The application's icon decoded into the library, for a window to show. A browser's page
    // shows the icons of its app manifest instead: without it the icon is checked to be a PNG of
    // a size an image may have, and left undecoded (the library's icon stays empty).
    bool icon = true;
};

// A bundle in a folder.
LoadResult load(const std::string& folder);
// A bundle whose files come through `reader` (fetched bytes, say).
LoadResult load(std::shared_ptr<const AssetReader> reader, const LoadOptions& options = {});

// The same, for a course whose logic `logic` holds: the bundle must also hold what its
// classes say they need of the content (engine/content_needs.h), the needs the course
// compiler's check proves, or it is refused with the first one it misses, naming the symbol
// and the field. A bundle that holds none of the symbols they need is no bundle of this
// course (the engine's demo, say): its logic binds to nothing there, and it loads as it is.
LoadResult load(const std::string& folder, const engine::LogicRegistry& logic);
LoadResult load(std::shared_ptr<const AssetReader> reader, const engine::LogicRegistry& logic,
                const LoadOptions& options = {});
// The sounds' word timings of a library loaded from `reader` while its words file was still on
// its way (engine::Library::wordsToCome); nothing to do when none is to come.
engine::Status loadWords(engine::Library& library, std::shared_ptr<const AssetReader> reader);
// That check alone, on a loaded library; `file` is the manifest's name in the problem.
engine::Status checkNeeds(const engine::Library& library, const engine::LogicRegistry& logic, const std::string& file);

}  // namespace bundle
