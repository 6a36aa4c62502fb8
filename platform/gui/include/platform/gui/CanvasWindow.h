// A plain window of the window system that shows a pixel buffer drawn by its owner: the splash
// screen and the boot error log. Everything on the thread that made it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Platform::Gui {

struct CanvasOptions
{
    std::string title;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool borderless = true;
};

class CanvasWindowAbs
{
public:
    virtual ~CanvasWindowAbs() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // 0xAARRGGBB, rows top to bottom, Width() pixels each.
    virtual uint32_t* Pixels() = 0;
    // Shows the buffer in the window.
    virtual void Present() = 0;
};

// nullptr with the reason when the video system cannot start (no display) or the window cannot
// be made.
std::unique_ptr<CanvasWindowAbs> CreateCanvasWindow(const CanvasOptions& options,
                                                    std::string& error);

} // namespace Platform::Gui
