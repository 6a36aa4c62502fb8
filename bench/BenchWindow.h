// The hidden runtime window the drawing benchmarks render into, on SDL's offscreen driver unless
// another driver is set.
#pragma once

#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace Bench {

// Null, with the reason on standard error under the benchmark's name, when no window with an
// OpenGL surface can be made.
inline std::shared_ptr<Platform::Gui::RuntimeWindowAbs>
OpenHiddenWindow(Platform::MessageQueue& queue, int width, int height, const char* bench)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Platform::Gui::WindowOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    std::string error;
    std::shared_ptr<Platform::Gui::RuntimeWindowAbs> window =
        Platform::Gui::CreateRuntimeWindow(queue, options, error);
    if (!window || !window->Surface()) {
        std::fprintf(stderr, "%s: no window: %s\n", bench, error.c_str());
        return nullptr;
    }
    return window;
}

} // namespace Bench
