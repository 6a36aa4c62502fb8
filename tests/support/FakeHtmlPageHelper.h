// A page helper that records what the HTML viewer asks of it and answers as a test sets it up:
// ready with or without the sandbox, failing to start, or ending later, and the pictures it hands
// over.
#pragma once

#include <controls/HtmlPageHelper.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Halyard::Test {

struct FakeHtmlPageHelperLog
{
    int started = 0;
    int stopped = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<std::string> navigated;
    // The address each helper was started with (empty: none).
    std::vector<std::string> startedWith;
    // The last helper's wake-up, as the viewer set it.
    std::function<void()> wakeUp;
    std::vector<Controls::HtmlView::PointerMessage> pointer;
    std::vector<Controls::HtmlView::KeyMessage> keys;
    // How the next helpers behave.
    bool startFails = false;
    std::optional<bool> sandboxed = true;
    bool failed = false;
    // What a failed helper wrote last to its standard error.
    std::string reason;
    // The pictures the helpers hand over, one a poll.
    std::vector<CGUIImageData> pictures;
};

class FakeHtmlPageHelper final : public Controls::HtmlPageHelperAbs
{
public:
    explicit FakeHtmlPageHelper(FakeHtmlPageHelperLog& log) : m_Log(log) {}
    ~FakeHtmlPageHelper() override { ++m_Log.stopped; }

    void SetWakeUp(std::function<void()> wakeUp) override { m_Log.wakeUp = std::move(wakeUp); }
    bool Start(uint32_t width, uint32_t height, const std::string& address = {}) override
    {
        ++m_Log.started;
        m_Log.startedWith.push_back(address);
        m_Log.width = width;
        m_Log.height = height;
        return !m_Log.startFails;
    }
    void Navigate(const std::string& address) override { m_Log.navigated.push_back(address); }
    void SendPointer(Controls::HtmlView::PointerAction action, int32_t x, int32_t y) override
    {
        Controls::HtmlView::PointerMessage message;
        message.action = action;
        message.x = x;
        message.y = y;
        m_Log.pointer.push_back(message);
    }
    void SendKey(const Controls::HtmlView::KeyMessage& key) override { m_Log.keys.push_back(key); }
    bool Poll(CGUIImageData& frame) override
    {
        if (m_Log.pictures.empty())
            return false;
        frame = std::move(m_Log.pictures.front());
        m_Log.pictures.erase(m_Log.pictures.begin());
        return true;
    }
    std::optional<bool> IsSandboxed() const override { return m_Log.sandboxed; }
    bool HasFailed() const override { return m_Log.failed; }
    std::string GetFailureReason() override { return m_Log.reason; }

    static Controls::HtmlPageHelperFactory Factory(FakeHtmlPageHelperLog& log)
    {
        return [&log] { return std::make_unique<FakeHtmlPageHelper>(log); };
    }

private:
    FakeHtmlPageHelperLog& m_Log;
};

} // namespace Halyard::Test
