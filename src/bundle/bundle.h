// Loads a course bundle (a folder with manifest.json and the files it names) into an
// engine::Library. The format is described in docs/bundle-format.md.
//
// A broken bundle never crashes the program: load() returns one message that names the file,
// the symbol and the field at fault.
#pragma once

#include <memory>
#include <string>

#include "engine/symbol.h"

namespace bundle {

struct LoadResult {
    std::unique_ptr<engine::Library> library;  // null on error
    std::string error;
};

LoadResult load(const std::string& folder);

// Resolves a file name from the manifest inside `folder`. Returns false (with a reason) for a
// name that would leave the folder: absolute, with "..", with a backslash, or empty.
bool resolveInside(const std::string& folder, const std::string& name, std::string& path, std::string& why);

}  // namespace bundle
