// What the narration files share beyond narration.h: festival's voices by name and the way a
// setting is written into a command line and a cache name.
#pragma once

#include <map>
#include <string>

#include "narration.h"

namespace coursec {

extern const std::map<std::string, std::string> kFestivalVoices;
bool isFestivalHts(const Voice& v);

std::string withDecimals(double v, int places);
std::string number(double v);   // three decimals

}  // namespace coursec
