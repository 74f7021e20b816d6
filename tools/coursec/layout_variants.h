// Layouts beside the desktop's, for screens of another size: the same symbols, frames, labels
// and children, other positions and sizes on a stage of their own.
//
// A variant is a folder under content/layout/ (compact/: phones held sideways) holding a
// style.json, merged over the desktop's, whose "stage" gives the variant's design size, and
// *.json files of hand-made symbols that replace the desktop's of the same name; its "include"
// lists layout folders it builds on (their symbols and style first, then its own). The variant is
// written as manifest-NAME.json beside the desktop's manifest.json in the same bundle, naming
// the same files: the art, fonts and narration are shared, never copied.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "layout.h"
#include "problems.h"

namespace coursec {

// The manifest file of the variant named `name`.
std::string variantManifest(const std::string& name);

// Builds every variant found in `layoutFolder` from the desktop manifest `desktop` (built from
// the same inputs) and writes each into `bundle`. Problems are appended.
void writeLayoutVariants(const std::string& layoutFolder, const LayoutInputs& in, const ojson& desktop,
                         const std::filesystem::path& bundle, Problems& problems);

// Where `variant` does not keep what the logic and the timeline rely on in `desktop`: every
// symbol there with its kind, frame count, labels and frame sets, and every named child with
// its symbol, depth and span.
Problems structureProblems(const ojson& desktop, const ojson& variant, const std::string& file);

}  // namespace coursec
