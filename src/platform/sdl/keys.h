// SDL keys as the engine's keys.
#pragma once

#include <SDL.h>

#include "engine/engine.h"

namespace platform {

engine::KeyEvent keyEvent(const SDL_Keysym& key);

}  // namespace platform
