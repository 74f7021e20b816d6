// What the drawings of art_portraits.cpp and art_scenes.cpp share: the number that varies a
// drawing from one speaker or lesson to the next, and the narrator's portrait.
#pragma once

#include <string>

namespace coursec {

unsigned hashOf(const std::string& s);
std::string narratorSvg();

}  // namespace coursec
