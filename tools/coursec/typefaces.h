// The course's two typefaces as the bundle carries them: cut down to the characters the course
// can set, those of its texts and those a learner may type or the logic may write. Whole, each
// is some 700 KB, most of it scripts the course never sets, and a phone fetches both before
// its first frame. The glyphs kept are the typeface's own (outlines, hinting, metrics and
// kerning), so every text lays out and draws as it does in the whole typeface.
#pragma once

#include <nlohmann/json.hpp>

#include <set>
#include <vector>

#include "engine/result.h"

namespace coursec {

// Every character of the strings in `json` (each read as UTF-8).
void addCharactersOf(const nlohmann::ordered_json& json, std::set<char32_t>& into);

// What a text of the course may hold that its compiled texts need not: a learner's typing
// (the quiz's answers, in any Latin script), and the punctuation, digits and signs the logic
// writes (times, scores).
const std::set<char32_t>& typedCharacters();

// `font` (a TrueType file) with the glyphs of `characters` alone, and what they need.
engine::Result<std::vector<unsigned char>> subsetTypeface(const std::vector<unsigned char>& font,
                                                          const std::set<char32_t>& characters);

}  // namespace coursec
