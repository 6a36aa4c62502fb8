// A runtime window without a display: it keeps its enabled state and its message queue, so that
// an input lock can be watched in unit tests.
#pragma once

#include <platform/gui/RuntimeWindow.h>

namespace Halyard::Test {

class FakeRuntimeWindow final : public Platform::Gui::RuntimeWindowAbs
{
public:
    Platform::WindowHandle Handle() const override { return {}; }
    Platform::MessageQueue& Queue() override { return m_Queue; }
    Platform::GLSurfaceAbs* Surface() override { return nullptr; }
    int GetWidth() const override { return 800; }
    int GetHeight() const override { return 480; }
    void SetTitle(std::string_view) override {}
    void Show() override {}
    void BringToTop() override {}
    void MoveTo(int, int) override {}
    void GetPosition(int& x, int& y) const override { x = y = 0; }
    void SetFrameVisible(bool) override {}
    bool IsFrameVisible() const override { return false; }
    bool IsFullScreen() const override { return false; }
    bool EnableWindow(bool enable) override
    {
        const bool was = enabled;
        enabled = enable;
        return was;
    }
    bool IsEnabled() const override { return enabled; }
    void SetFocus() override {}
    void SetCapture() override {}
    void ReleaseCapture() override {}
    bool HasCapture() const override { return false; }
    void EnableTouchMessages() override {}
    void RequestClose() override {}

    bool enabled = true;

private:
    Platform::MessageQueue m_Queue;
};

} // namespace Halyard::Test
