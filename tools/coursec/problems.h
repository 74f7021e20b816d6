// What coursec finds wrong as it compiles: a list of problems (engine/result.h), each naming
// the source file where one is known. The program prints each as one line "coursec: PROBLEM".
#pragma once

#include <vector>

#include "engine/result.h"

namespace coursec {

using Problems = std::vector<engine::Problem>;

}  // namespace coursec
