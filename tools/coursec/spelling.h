// The spelling check: every text the learner sees (conversation lines and titles, speakers'
// names, vocabulary, grammar slides and their narration, the quiz, help, About and the panels'
// own words) against the US English hunspell dictionary and the course's word list
// (`words.txt` in the sources: names and words the dictionary lacks, one a line). A British
// spelling or a typo is one problem naming the file, the line and the word.
#pragma once

#include <string>

#include "problems.h"

namespace coursec {

// `dictionary` is the path of the hunspell pair without its extension (".aff", ".dic").
Problems checkSpelling(const std::string& sources, const std::string& dictionary);

}  // namespace coursec
