// The process-wide projection that keeps x and maps y to H - y, H the current drawing height:
// screen-style coordinates (origin top left) address a bound render target. GUI thread only.
#pragma once

#include <cstdint>

namespace Rnd::YFlipMatrix {

// The 16 reals, column order {1,0,0,0, 0,-1,0,0, 0,0,1,0, 0,H,0,1}.
const float* Get();
float GetHeight();
void SetHeight(float height);
// The window drawing size recorded by the OpenGL graphics wrapper.
void SetWindowSize(uint32_t width, uint32_t height);
uint32_t GetWindowWidth();
uint32_t GetWindowHeight();

} // namespace Rnd::YFlipMatrix
