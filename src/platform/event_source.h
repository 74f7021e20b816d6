// Where input comes from: pointer, touch, keys, text, focus and life-cycle notices.
//
// The runner asks the source to hand every waiting event to the engine at the start of each
// step, so input is always delivered on the engine's thread and before the ticks that follow it.
// A desktop drains its window's queue here; a browser hands over what its listeners collected.
#pragma once

namespace engine {
class Engine;
}

namespace platform {

class EventSource {
public:
    virtual ~EventSource() = default;
    virtual void dispatch(engine::Engine& engine) = 0;
};

}  // namespace platform
