// The window system's touch events as a test pushes them: one finger of touch device 1.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace Halyard::Test {

inline SDL_Event FingerEvent(uint32_t type, SDL_FingerID finger, float x, float y,
                             uint32_t windowId = 0)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.windowID = windowId;
    return e;
}

} // namespace Halyard::Test
