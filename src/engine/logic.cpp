/*
 * Finds clips by path through the clip's engine and builds logic objects from factories registered
 * by symbol name.
 */
#include "logic.h"

#include "engine.h"

namespace engine {

Engine& ClipLogic::engine() const { return clip_->engine(); }

ClipRef ClipLogic::at(std::string_view path) const { return engine().find(path); }

std::unique_ptr<ClipLogic> LogicRegistry::create(const std::string& symbol, Clip& clip) const {
    auto it = factories_.find(symbol);
    // A symbol registered only through addNeeds() has no factory, so it gives null too.
    if (it == factories_.end()) return nullptr;
    return it->second(clip);
}

}  // namespace engine
