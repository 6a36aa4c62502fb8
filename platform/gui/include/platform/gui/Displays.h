// The screens of the machine as the window system reports them.
#pragma once

#include <vector>

namespace Platform::Gui {

struct DisplayBounds
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Empty when the video system cannot be started (no display).
std::vector<DisplayBounds> GetDisplays();

} // namespace Platform::Gui
