// The one top-level window of a runtime process: a real one with an OpenGL context, or a headless
// stand-in that only owns a handle for the message queue.
#pragma once

#include <platform/GLSurface.h>
#include <platform/MessageQueue.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Platform::Gui {

struct WindowOptions
{
    std::string title;
    // Client size in pixels, the project's display size.
    int width = 800;
    int height = 480;
    bool frameVisible = true;
    // Created hidden; Show makes it visible.
    bool hidden = false;
    // A stencil buffer even where the driver has framebuffer objects (without them the window
    // always gets one).
    bool stencil = false;
};

// Everything runs on the GUI thread (the thread that created the window and takes the queue's
// messages) except RequestClose.
class RuntimeWindowAbs
{
public:
    virtual ~RuntimeWindowAbs() = default;

    // The window's handle in the messages it posts; never 0.
    virtual WindowHandle Handle() const = 0;
    virtual MessageQueue& Queue() = 0;
    // The OpenGL surface, nullptr for a headless window.
    virtual GLSurfaceAbs* Surface() = 0;

    // Client size, the project's display size.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Frames a second of the display the window is on; 0 when unknown (no display).
    virtual int GetRefreshRate() const { return 0; }
    virtual void SetTitle(std::string_view title) = 0;
    virtual void Show() = 0;
    virtual void BringToTop() = 0;
    virtual void MoveTo(int x, int y) = 0;
    // Top-left corner of the client area on the screen.
    virtual void GetPosition(int& x, int& y) const = 0;

    // Without a frame a window of the screen's size covers the whole screen; showing the frame
    // again puts it back where it was.
    virtual void SetFrameVisible(bool visible) = 0;
    virtual bool IsFrameVisible() const = 0;
    virtual bool IsFullScreen() const = 0;

    // A disabled window drops its mouse, touch and keyboard input; it still posts close, paint
    // and move. Returns whether it was disabled before.
    virtual bool EnableWindow(bool enable) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetFocus() = 0;
    // While captured, the pointer's messages keep coming when it leaves the window.
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual bool HasCapture() const = 0;
    // Touch contacts arrive as WM_TOUCH from now on, besides the mouse messages that a touch
    // system makes of the first contact.
    virtual void EnableTouchMessages() = 0;

    // Thread-safe (a signal's watcher thread calls it): posts WM_CLOSE of this window.
    virtual void RequestClose() = 0;
};

// Frames a second where the display does not say (offscreen, a virtual display).
constexpr int DefaultRefreshRate = 60;

// The shortest time between two frames on the window's display (ms): one refresh.
inline uint32_t FrameIntervalMs(const RuntimeWindowAbs& window)
{
    const int rate = window.GetRefreshRate();
    return static_cast<uint32_t>(1000 / (rate > 0 ? rate : DefaultRefreshRate));
}

// The runtime window of the GUI modes, on the queue of the calling thread (which must outlive
// it). One per process; it feeds the queue with its input from inside the queue's waits. nullptr
// with the reason in error when no window can be made, the colour depth is not 32 bits, or a
// runtime window exists already.
std::unique_ptr<RuntimeWindowAbs>
CreateRuntimeWindow(MessageQueue& queue, const WindowOptions& options, std::string& error);

// A window without display: its handle, size and state, no input but what is posted. Any number
// may exist; the queue must outlive them.
std::unique_ptr<RuntimeWindowAbs> CreateHeadlessWindow(MessageQueue& queue,
                                                       const WindowOptions& options);

} // namespace Platform::Gui
