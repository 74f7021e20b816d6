// Binds the course's logic classes to the content symbols they belong to.
//
// Each class carries the name of its symbol; the root clip's symbol is kRootSymbol. A bundle
// must name that symbol as its root for the main screen's logic to run.
#pragma once

namespace engine {
class LogicRegistry;
}

namespace course {

inline constexpr const char* kRootSymbol = "MainTimeline";

void registerAll(engine::LogicRegistry& registry);

}  // namespace course
