// A clip's state as JSON, for what looks into a running course from outside: course-sim's
// `state` command and the browser page's course_inspect. Both start with these fields, in
// this order, and add their own after them.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/clip.h"

namespace platform::headless {

// {"path", "exists"} and, for a clip that exists (`clip` not null), its "frame", "label",
// "playing" and "visible".
nlohmann::ordered_json clipState(const std::string& path, const engine::Clip* clip);

}  // namespace platform::headless
