// The symbols coursec generates from the course texts: the conversation text, the speakers,
// titles and scenes, the lesson menu, the vocabulary pages, the quiz, the help and the grammar
// decks.
#pragma once

#include <string>

#include "layout.h"
#include "layout_json.h"

namespace coursec {

void generateSections(const Course& c, const Style& st, const std::string& fontDir, ojson& symbols, Problems& problems);

}  // namespace coursec
