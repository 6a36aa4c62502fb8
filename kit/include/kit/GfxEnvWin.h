// The window device environment the runtime's graphics wrappers carry beside the graphics
// wrapper: an opaque device-context handle for code that asks for one, and the copy of the
// environment onto the window (nothing to copy when the wrapper draws straight to it).
#pragma once

#include <kit/GUIRect.h>

#include <cstdint>

class CGfxEnvWin
{
public:
    CGfxEnvWin() = default;
    virtual ~CGfxEnvWin() = default;

    // A handle that identifies this environment (never 0).
    uintptr_t GetDeviceContext() const { return reinterpret_cast<uintptr_t>(this); }
    // Copies the environment onto the window over the area, negative edges cut at 0.
    virtual void CopyToWindow(const CGUIRect& area) { static_cast<void>(area); }
};
