// Sources to bundle: reads the course, synthesises and lays out the narration, rasterises
// the art, builds every clip's layout and writes manifest.json with its files.
#pragma once

#include <string>

namespace coursec {

struct CompileOptions {
    std::string sources;      // the content folder
    std::string out;          // the bundle folder to write
    std::string cache;        // narration cache
    std::string fontDir;      // the folder holding the two typefaces (the build names it)
    bool quiet = false;
};

int compileCourse(const CompileOptions& o);

}  // namespace coursec
