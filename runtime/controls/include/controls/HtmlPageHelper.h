// The page helper program of one shown HTML viewer (halyard-htmlview): started with the
// viewer's size, joined over a socket pair, it draws the page offscreen and hands over each
// changed picture through shared memory. GUI thread; nothing here waits for the helper. A
// thread of its own reads the link and wakes the GUI thread when something came.
#pragma once

#include <controls/HtmlViewProtocol.h>

#include <kit/GUIImageData.h>
#include <platform/MessageChannel.h>
#include <platform/Process.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Controls {

class HtmlPageHelperAbs
{
public:
    virtual ~HtmlPageHelperAbs() = default;
    // Called, on any thread, when the helper sent something that Poll has not read yet; once
    // until the next Poll. Set before Start.
    virtual void SetWakeUp(std::function<void()> wakeUp) = 0;
    // False when the helper cannot be started at all. A page address given here loads at once,
    // and the helper's first picture is that page.
    virtual bool Start(uint32_t width, uint32_t height, const std::string& address = {}) = 0;
    virtual void Navigate(const std::string& address) = 0;
    virtual void SendPointer(HtmlView::PointerAction action, int32_t x, int32_t y) = 0;
    virtual void SendKey(const HtmlView::KeyMessage& key) = 0;
    // Reads what the helper sent; true when a new picture went into frame.
    virtual bool Poll(CGUIImageData& frame) = 0;
    // Once the helper said it is ready: whether its web processes run in their sandbox.
    virtual std::optional<bool> IsSandboxed() const = 0;
    // The helper ended or broke its link (it may never have been ready).
    virtual bool HasFailed() const = 0;
    // Once it has failed: the last lines it wrote to its standard error (empty: none).
    virtual std::string GetFailureReason() { return {}; }
};

using HtmlPageHelperFactory = std::function<std::unique_ptr<HtmlPageHelperAbs>()>;

class HtmlPageHelper final : public HtmlPageHelperAbs
{
public:
    // The program beside the running one, or the one HALYARD_HTMLVIEW names.
    static std::string ProgramPath();

    explicit HtmlPageHelper(std::string program = ProgramPath()) : m_Program(std::move(program)) {}
    // Ends the helper: SIGTERM, SIGKILL when it is still there after 2 s.
    ~HtmlPageHelper() override;

    void SetWakeUp(std::function<void()> wakeUp) override { m_WakeUp = std::move(wakeUp); }
    bool Start(uint32_t width, uint32_t height, const std::string& address = {}) override;
    void Navigate(const std::string& address) override;
    void SendPointer(HtmlView::PointerAction action, int32_t x, int32_t y) override;
    void SendKey(const HtmlView::KeyMessage& key) override;
    bool Poll(CGUIImageData& frame) override;
    std::optional<bool> IsSandboxed() const override { return m_Sandboxed; }
    bool HasFailed() const override { return m_Failed; }
    // Waits a moment for the helper's last words when it is still writing them.
    std::string GetFailureReason() override;

    Platform::ProcessId GetProcessId() const { return m_Pid; }
    // Pictures copied out of the shared block so far.
    uint64_t GetFramesTaken() const { return m_FramesTaken; }

private:
    void Send(const void* data, size_t size);
    void ReadLink();
    void ReadErrors();
    bool TakeFrame(const HtmlView::FrameMessage& notice, int descriptor, CGUIImageData& frame);

    std::string m_Program;
    Platform::MessageChannel m_Link;
    Platform::SharedMemory m_Block;
    Platform::ProcessId m_Pid = 0;
    std::optional<bool> m_Sandboxed;
    bool m_Failed = false;
    uint64_t m_FramesTaken = 0;
    std::function<void()> m_WakeUp;
    std::thread m_Reader;
    // What the reader took off the link for the next Poll; whether the link ended after it.
    std::mutex m_InboxMutex;
    std::vector<Platform::MessageChannel::Message> m_Inbox;
    bool m_InboxClosed = false;
    std::atomic<bool> m_WakePending{false};
    // The helper's standard error: its last bytes, kept by a thread of their own until it ends.
    Platform::MessageChannel m_ErrorLink;
    std::thread m_ErrorReader;
    std::mutex m_ErrorMutex;
    std::condition_variable m_ErrorsEnded;
    std::string m_ErrorTail;
    bool m_ErrorsClosed = false;
};

} // namespace Controls
