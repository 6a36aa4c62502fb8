// The message queue of the GUI thread: Win32-shaped messages, posted from any thread, timers by id.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace Platform {

// Identifies a window of this process; 0 means "no window" in a message and "any window" in a filter.
using WindowHandle = uint32_t;

// The message numbers the runtime speaks. They keep the Windows values because project data,
// the web link and the input media compare against them.
namespace Msg {
inline constexpr uint32_t Null = 0x0000;
inline constexpr uint32_t Destroy = 0x0002;
inline constexpr uint32_t Close = 0x0010;
inline constexpr uint32_t Quit = 0x0012;
inline constexpr uint32_t KeyDown = 0x0100;
inline constexpr uint32_t KeyUp = 0x0101;
inline constexpr uint32_t Char = 0x0102;
inline constexpr uint32_t Timer = 0x0113;
inline constexpr uint32_t MouseFirst = 0x0200;
inline constexpr uint32_t MouseMove = 0x0200;
inline constexpr uint32_t LButtonDown = 0x0201;
inline constexpr uint32_t LButtonUp = 0x0202;
inline constexpr uint32_t LButtonDblClk = 0x0203;
inline constexpr uint32_t RButtonDown = 0x0204;
inline constexpr uint32_t RButtonUp = 0x0205;
inline constexpr uint32_t RButtonDblClk = 0x0206;
inline constexpr uint32_t MButtonDown = 0x0207;
inline constexpr uint32_t MButtonUp = 0x0208;
inline constexpr uint32_t MouseWheel = 0x020A;
inline constexpr uint32_t MouseHWheel = 0x020E;
inline constexpr uint32_t MouseLast = 0x020E;
inline constexpr uint32_t Touch = 0x0240;
inline constexpr uint32_t User = 0x0400;
inline constexpr uint32_t App = 0x8000;
inline constexpr uint32_t RegisteredFirst = 0xC000;
inline constexpr uint32_t RegisteredLast = 0xFFFF;
}  // namespace Msg

// Button and modifier flags in wParam of mouse messages.
namespace MouseKey {
inline constexpr uintptr_t Left = 0x0001;
inline constexpr uintptr_t Right = 0x0002;
inline constexpr uintptr_t Shift = 0x0004;
inline constexpr uintptr_t Control = 0x0008;
inline constexpr uintptr_t Middle = 0x0010;
}  // namespace MouseKey

struct Message
{
    WindowHandle window = 0;
    uint32_t message = Msg::Null;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    // Tick of the process clock (Platform::Clock().TickMs()) when the message was queued.
    uint32_t time = 0;
};

// Mouse positions travel in lParam as x | y << 16, each a signed 16-bit value.
constexpr intptr_t MakePointParam(int x, int y)
{
    return intptr_t(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16));
}
constexpr int PointParamX(intptr_t lParam) { return int16_t(uint16_t(uint32_t(lParam) & 0xFFFF)); }
constexpr int PointParamY(intptr_t lParam) { return int16_t(uint16_t(uint32_t(lParam) >> 16)); }

enum class PeekMode { NoRemove, Remove };

enum class WaitResult { Message, Quit, Timeout };

// One queue per GUI thread. Get, Peek and the timers belong to the owning thread; Post and
// PostQuit may be called from any thread and wake a blocked Get.
//
// Order: posted messages in FIFO order first; a due timer yields one WM_TIMER (wParam = the timer
// id) only when no posted message matches the filter, and at most one is pending per timer, as
// with Windows timers. Filters: window 0 matches every window; filterMin = filterMax = 0 matches
// every message number; otherwise the number must lie in [filterMin, filterMax]. WM_QUIT is
// returned whatever the filter.
class MessageQueue
{
public:
    MessageQueue();
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Thread-safe. False once the queue has taken its WM_QUIT and been closed.
    bool Post(WindowHandle window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Thread-safe. Queues WM_QUIT with the exit code in wParam.
    void PostQuit(int exitCode);

    // Blocks until a matching message is there. False when the message taken is WM_QUIT.
    bool Get(Message& msg, WindowHandle window = 0, uint32_t filterMin = 0, uint32_t filterMax = 0);
    // As Get, but gives up after timeoutMs of the process clock.
    WaitResult GetFor(Message& msg, uint32_t timeoutMs, WindowHandle window = 0,
                      uint32_t filterMin = 0, uint32_t filterMax = 0);
    // Never blocks. True when a matching message was found (and removed in Remove mode).
    bool Peek(Message& msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax,
              PeekMode mode);

    // Arms (or re-arms, restarting its period) the timer of this window and id. False for an
    // elapse of 0 ms is not an error: Windows treats it as the smallest period, and so do we.
    bool SetTimer(WindowHandle window, uintptr_t id, uint32_t elapseMs);
    // False when no such timer was armed. Safe to call while its WM_TIMER is being handled.
    bool KillTimer(WindowHandle window, uintptr_t id);

    // The time of the message last returned by Get, GetFor or a removing Peek.
    uint32_t LastMessageTime() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
};

// Process-wide registered message numbers: the same name gives the same number in
// [Msg::RegisteredFirst, Msg::RegisteredLast]; 0 when the range is used up or the name is empty.
uint32_t RegisterMessage(std::string_view name);

}  // namespace Platform
