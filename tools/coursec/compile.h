// Sources to bundle: reads the course, synthesises and lays out the narration, rasterises
// the art, builds every clip's layout and writes manifest.json with its files.
#pragma once

#include <functional>
#include <string>

#include "problems.h"

namespace coursec {

struct CompileOptions {
    std::string sources;      // the content folder
    std::string out;          // the bundle folder to write
    std::string cache;        // narration cache
    std::string fontDir;      // the folder holding the two typefaces (the build names it)
    std::string dictionary;   // the hunspell dictionary the texts are spelled against (without .aff/.dic)
    bool quiet = false;       // no progress bars
    std::function<void(const std::string&)> say;  // hears what each stage did, if set
};

// What a compile left: no problems when the bundle was written to `out`; otherwise every
// problem found, and the folder the unfinished bundle is left in (empty when none was made).
struct Compiled {
    Problems problems;
    std::string unfinished;
};

Compiled compileCourse(const CompileOptions& o);

// Each grammar track given once with one slide per segment. A track that drives no deck of its
// own (it only steps one) may be given with no slides: it is laid with its frames, labels and
// cue frames and carries no narration.
struct Course;
Problems grammarTrackProblems(const Course& course);

}  // namespace coursec
