/*
 * Lists the desktop bounds of the displays in SDL's order, leaving out those that cannot be read;
 * the list is empty when video cannot start.
 */
#include <platform/gui/Displays.h>

#include <SDL.h>

namespace Platform::Gui {

std::vector<DisplayBounds> GetDisplays()
{
    std::vector<DisplayBounds> displays;
    // Started once and kept, as for the runtime window.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return displays;
    // A negative count, SDL's error result, skips the loop.
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0)
            displays.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    }
    return displays;
}

} // namespace Platform::Gui
