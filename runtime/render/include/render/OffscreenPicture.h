// A picture drawn offscreen at a size of its own, whatever the display's: the OpenGL renderer
// draws it into a bitmap plane (a texture on a framebuffer) and reads it back. GUI thread only,
// with the renderer's context current.
#pragma once

#include <kit/GUIRect.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Rnd {

// Fills width x height with opaque white, has draw draw into it (its clip set to the whole
// area, coordinates from its top left corner) and reads it: rows bottom to top, bytes B, G, R,
// A, as the driver keeps them. The screen's drawing and clip are as before afterwards. False,
// with nothing drawn, without the OpenGL renderer or where it cannot hold a plane of that size.
bool DrawOffscreen(uint32_t width, uint32_t height,
                   const std::function<void(const CGUIRect&)>& draw, std::vector<uint8_t>& rows);

} // namespace Rnd
