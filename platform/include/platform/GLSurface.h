// What the kit's OpenGL graphics wrapper needs of a window: a current context, a swap and the
// GL entry points. The runtime window implements it; tests may use an offscreen one.
#pragma once

#include <cstdint>

namespace Platform {

class GLSurfaceAbs
{
public:
    virtual ~GLSurfaceAbs() = default;

    // Makes the surface's context current on the calling thread. False when that fails.
    virtual bool MakeCurrent() = 0;
    // Shows the back buffer.
    virtual void SwapBuffers() = 0;
    // How many swaps old the frame in the back buffer is after a swap: 1 when the swap leaves the
    // drawn frame in place, 0 when that is not known (the back buffer may hold anything).
    virtual uint32_t BackBufferAge() const { return 0; }
    // 0 turns vertical sync off, 1 turns it on; false when the driver refuses.
    virtual bool SetSwapInterval(int interval) = 0;
    // An OpenGL entry point by name, or nullptr when the driver has none.
    virtual void* GetProcAddress(const char* name) = 0;
    // Drawable size in pixels.
    virtual uint32_t Width() const = 0;
    virtual uint32_t Height() const = 0;
};

} // namespace Platform
