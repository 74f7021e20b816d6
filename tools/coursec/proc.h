// Runs external programs (text-to-speech, sox, oggenc) with a fixed argument vector.
//
// No shell is involved: the program and every argument are passed to posix_spawnp as they
// are, so course text (which reaches these programs only through files) can never change
// what a command does. Standard input can be fed from a file; standard output goes to a file
// when one is named, else it is discarded, as is standard error.
#pragma once

#include <string>
#include <vector>

#include "engine/result.h"

namespace coursec {

// Done when the program started and exited with status 0; otherwise what went wrong.
engine::Status run(const std::vector<std::string>& argv, const std::string& stdinFile = {}, const std::string& stdoutFile = {});

bool programExists(const std::string& name);

}  // namespace coursec
