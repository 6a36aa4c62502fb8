// The message queue of the GUI thread: Win32-shaped messages, posted from any thread, timers by id.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace Platform {

// Identifies a window of this process; 0 means "no window" in a message and "any window" in a
// filter.
using WindowHandle = uint32_t;

// The message numbers the runtime speaks. They keep the Windows values because project data,
// the web link and the input media compare against them.
namespace Msg {
inline constexpr uint32_t Null = 0x0000;
inline constexpr uint32_t Destroy = 0x0002;
// lParam: the window's new top-left corner on the screen, as a point parameter.
inline constexpr uint32_t Move = 0x0003;
// The window lost the keyboard focus.
inline constexpr uint32_t KillFocus = 0x0008;
// The window's content was lost (exposed, restored) and has to be drawn again.
inline constexpr uint32_t Paint = 0x000F;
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
// The window lost the pointer (it left the window without a capture).
inline constexpr uint32_t CaptureChanged = 0x0215;
// wParam: the number of touch contacts the event reports (the ones down, the lifting one
// included); lParam: the point of the contact that changed, as a point parameter.
inline constexpr uint32_t Touch = 0x0240;
inline constexpr uint32_t User = 0x0400;
inline constexpr uint32_t App = 0x8000;
inline constexpr uint32_t RegisteredFirst = 0xC000;
inline constexpr uint32_t RegisteredLast = 0xFFFF;
} // namespace Msg

// Button and modifier flags in wParam of mouse messages (in its low word for the wheels, whose high
// word is the signed delta, 120 per notch; unlike Windows, a wheel's lParam is the pointer's
// position in the window, as for every other mouse message). Button presses never arrive as
// double clicks: the kit tells those apart itself.
namespace MouseKey {
inline constexpr uintptr_t Left = 0x0001;
inline constexpr uintptr_t Right = 0x0002;
inline constexpr uintptr_t Shift = 0x0004;
inline constexpr uintptr_t Control = 0x0008;
inline constexpr uintptr_t Middle = 0x0010;
} // namespace MouseKey

// Virtual-key codes in wParam of WM_KEYDOWN and WM_KEYUP: letters and digits are their upper-case
// ASCII codes ('A'..'Z', '0'..'9').
namespace Vk {
inline constexpr uintptr_t Back = 0x08;
inline constexpr uintptr_t Tab = 0x09;
inline constexpr uintptr_t Return = 0x0D;
inline constexpr uintptr_t Shift = 0x10;
inline constexpr uintptr_t Control = 0x11;
inline constexpr uintptr_t Menu = 0x12;
inline constexpr uintptr_t Pause = 0x13;
inline constexpr uintptr_t Capital = 0x14;
inline constexpr uintptr_t Escape = 0x1B;
inline constexpr uintptr_t Space = 0x20;
inline constexpr uintptr_t Prior = 0x21;
inline constexpr uintptr_t Next = 0x22;
inline constexpr uintptr_t End = 0x23;
inline constexpr uintptr_t Home = 0x24;
inline constexpr uintptr_t Left = 0x25;
inline constexpr uintptr_t Up = 0x26;
inline constexpr uintptr_t Right = 0x27;
inline constexpr uintptr_t Down = 0x28;
inline constexpr uintptr_t Snapshot = 0x2C;
inline constexpr uintptr_t Insert = 0x2D;
inline constexpr uintptr_t Delete = 0x2E;
inline constexpr uintptr_t LWin = 0x5B;
inline constexpr uintptr_t RWin = 0x5C;
inline constexpr uintptr_t Apps = 0x5D;
inline constexpr uintptr_t Numpad0 = 0x60; // .. Numpad9 = 0x69
inline constexpr uintptr_t Multiply = 0x6A;
inline constexpr uintptr_t Add = 0x6B;
inline constexpr uintptr_t Subtract = 0x6D;
inline constexpr uintptr_t Decimal = 0x6E;
inline constexpr uintptr_t Divide = 0x6F;
inline constexpr uintptr_t F1 = 0x70; // .. F24 = 0x87
inline constexpr uintptr_t NumLock = 0x90;
inline constexpr uintptr_t Scroll = 0x91;
inline constexpr uintptr_t Oem1 = 0xBA; // ;:
inline constexpr uintptr_t OemPlus = 0xBB;
inline constexpr uintptr_t OemComma = 0xBC;
inline constexpr uintptr_t OemMinus = 0xBD;
inline constexpr uintptr_t OemPeriod = 0xBE;
inline constexpr uintptr_t Oem2 = 0xBF; // /?
inline constexpr uintptr_t Oem3 = 0xC0; // `~
inline constexpr uintptr_t Oem4 = 0xDB; // [{
inline constexpr uintptr_t Oem5 = 0xDC; // \|
inline constexpr uintptr_t Oem6 = 0xDD; // ]}
inline constexpr uintptr_t Oem7 = 0xDE; // '"
} // namespace Vk

// lParam of WM_KEYDOWN and WM_KEYUP: bit 30 is set when the key was down before (an auto-repeat or
// any release), bit 31 on a release; the repeat count in the low word is 1.
namespace KeyFlag {
inline constexpr intptr_t WasDown = intptr_t(1) << 30;
inline constexpr intptr_t Released = intptr_t(1) << 31;
} // namespace KeyFlag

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
constexpr int PointParamX(intptr_t lParam)
{
    return int16_t(uint16_t(uint32_t(lParam) & 0xFFFF));
}
constexpr int PointParamY(intptr_t lParam)
{
    return int16_t(uint16_t(uint32_t(lParam) >> 16));
}

enum class PeekMode
{
    NoRemove,
    Remove
};

// The outcome of GetFor.
enum class GetResult
{
    Message,
    Quit,
    Timeout
};

class MessageQueue;

// Feeds a queue from outside, e.g. the window system's events. The queue calls Pump on its own
// thread whenever it looks for a message (Get, GetFor, Peek), and while it blocks at least every
// PollIntervalMs of real time, so that input arrives without another thread posting it.
class MessageSourceAbs
{
public:
    virtual ~MessageSourceAbs() = default;
    // Posts what the source has gathered. Never blocks.
    virtual void Pump(MessageQueue& queue) = 0;
    // Longest a blocked wait may go before the next Pump.
    virtual uint32_t PollIntervalMs() const = 0;
};

// One queue per GUI thread. Get and Peek belong to the owning thread; Post, PostQuit, SetTimer
// and KillTimer may be called from any thread and wake a blocked Get.
//
// Order: posted messages in FIFO order first; a due timer yields one WM_TIMER (wParam = the timer
// id) only when no posted message matches the filter, and at most one is pending per timer, as
// with Windows timers. Filters: window 0 matches every window; filterMin = filterMax = 0 matches
// every message number; otherwise the number must lie in [filterMin, filterMax]. WM_QUIT is
// returned whatever the filter. Once WM_QUIT has been taken, Get and GetFor return it again
// whenever nothing else is left (a blocking wait would never end), Peek does not.
//
// Time: message times, timers and time-outs follow the process clock (Platform::Clock()). With
// an injected clock, a wait that a timer or time-out would end sleeps on that clock once no other
// thread moves it (a fake clock then advances itself), so a test loop never hangs in a wait.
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
    GetResult GetFor(Message& msg, uint32_t timeoutMs, WindowHandle window = 0,
                     uint32_t filterMin = 0, uint32_t filterMax = 0);
    // Never blocks. True when a matching message was found (and removed in Remove mode).
    bool Peek(Message& msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax,
              PeekMode mode);

    // Arms (or re-arms, restarting its period) the timer of this window and id. False only once
    // the queue is closed. An elapse of 0 ms is not an error: it is taken as the smallest period
    // (1 ms), as Windows does with its own smallest period.
    bool SetTimer(WindowHandle window, uintptr_t id, uint32_t elapseMs);
    // False when no such timer was armed. Safe to call while its WM_TIMER is being handled.
    bool KillTimer(WindowHandle window, uintptr_t id);

    // The time of the message last returned by Get, GetFor or a removing Peek.
    uint32_t LastMessageTime() const;

    // Owning thread. nullptr detaches the source; the caller keeps it alive while attached.
    void SetSource(MessageSourceAbs* source);

private:
    struct State;
    std::unique_ptr<State> m_State;
};

// Timers that run a procedure, on a queue: what the service layer's timer hooks ask of the
// message loop. Any thread arms and kills; the loop of the queue's thread hands every WM_TIMER
// to Dispatch, which runs the procedure on that thread, never under a lock, so a procedure may
// kill or re-arm its own timer.
class QueueTimers
{
public:
    using Proc = std::function<void(WindowHandle window, uintptr_t id)>;

    // The queue must outlive the timers.
    explicit QueueTimers(MessageQueue& queue);
    ~QueueTimers();
    QueueTimers(const QueueTimers&) = delete;
    QueueTimers& operator=(const QueueTimers&) = delete;

    // With a window the id is the caller's and replaces that window's timer of the id; window 0
    // gets a new id. Returns the id, 0 when the queue is closed or proc is empty.
    uintptr_t SetTimer(WindowHandle window, uintptr_t id, uint32_t elapseMs, Proc proc);
    bool KillTimer(WindowHandle window, uintptr_t id);
    // True when msg is the WM_TIMER of a timer armed here (its procedure then ran).
    bool Dispatch(const Message& msg);

private:
    MessageQueue& m_Queue;
    std::mutex m_Mutex;
    std::map<std::pair<WindowHandle, uintptr_t>, std::shared_ptr<Proc>> m_Procs;
    uintptr_t m_NextThreadTimerId;
};

// Process-wide registered message numbers: the same name gives the same number in
// [Msg::RegisteredFirst, Msg::RegisteredLast]; 0 when the range is used up or the name is empty.
uint32_t RegisterMessage(std::string_view name);

} // namespace Platform
