/*
 * Stands in for a runtime window without opening anything on a screen. It keeps the position,
 * frame, enabled and capture state in plain fields, so callers read back what they set, while
 * title, showing, focus and touch calls do nothing. Its one way to act on the program is
 * RequestClose, which posts to the message queue given at creation.
 */
#include <platform/gui/RuntimeWindow.h>

#include <atomic>

namespace Platform::Gui {
namespace {

// Far above the small numbers the window system gives its windows, so the two never meet.
std::atomic<WindowHandle> g_NextHandle{0x40000000};

class HeadlessWindow final : public RuntimeWindowAbs
{
public:
    // Keeps a reference to the queue, which must outlive the window. The atomic counter gives each
    // window its own handle, even when several threads create them.
    HeadlessWindow(MessageQueue& queue, const WindowOptions& options)
        : m_Queue(queue), m_Handle(g_NextHandle++), m_Width(options.width),
          m_Height(options.height), m_FrameVisible(options.frameVisible)
    {}

    WindowHandle Handle() const override { return m_Handle; }
    MessageQueue& Queue() override { return m_Queue; }
    // There is nothing to draw on, so callers must be ready for null.
    GLSurfaceAbs* Surface() override { return nullptr; }
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    void SetTitle(std::string_view) override {}
    void Show() override {}
    void BringToTop() override {}
    void MoveTo(int x, int y) override
    {
        m_X = x;
        m_Y = y;
    }
    void GetPosition(int& x, int& y) const override
    {
        x = m_X;
        y = m_Y;
    }
    void SetFrameVisible(bool visible) override { m_FrameVisible = visible; }
    bool IsFrameVisible() const override { return m_FrameVisible; }
    bool IsFullScreen() const override { return false; }
    // Returns whether the window was disabled before the call, like EnableWindow on Windows:
    // disabling an enabled window returns false, enabling it again returns true.
    bool EnableWindow(bool enable) override
    {
        const bool wasDisabled = !m_Enabled;
        m_Enabled = enable;
        if (!enable) {
            // A disabled window must not hold the mouse; enabling it later does not bring the
            // capture back.
            m_Captured = false;
        }
        return wasDisabled;
    }
    bool IsEnabled() const override { return m_Enabled; }
    void SetFocus() override {}
    void SetCapture() override { m_Captured = true; }
    void ReleaseCapture() override { m_Captured = false; }
    bool HasCapture() const override { return m_Captured; }
    void EnableTouchMessages() override {}
    // Only asks: the window stays as it is, and whoever reads the queue decides what Close does.
    void RequestClose() override { m_Queue.Post(m_Handle, Msg::Close); }

private:
    MessageQueue& m_Queue;
    const WindowHandle m_Handle;
    const int m_Width;
    const int m_Height;
    bool m_FrameVisible;
    int m_X = 0;
    int m_Y = 0;
    bool m_Enabled = true;
    bool m_Captured = false;
};

} // namespace

std::unique_ptr<RuntimeWindowAbs> CreateHeadlessWindow(MessageQueue& queue,
                                                       const WindowOptions& options)
{
    return std::make_unique<HeadlessWindow>(queue, options);
}

} // namespace Platform::Gui
