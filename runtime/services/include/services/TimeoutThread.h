// The thread that watches the panel's inactivity time-outs: automatic logout, screen saver and
// display time-out.
#pragma once

#include <util/BlockingQueue.h>
#include <util/Mutex.h>
#include <util/ThreadBase.h>

#include <array>
#include <cstdint>
#include <deque>

namespace Tiller::Utility {

// What the time-outs do when they expire or restart. Called on the time-out thread; each
// operation only posts a command to the GUI thread (the logout time is read from the user-group
// table).
class TimeoutActionsAbs
{
public:
    virtual ~TimeoutActionsAbs() = default;
    virtual bool HasScreenSaver() = 0;
    // The automatic logout time of the current user's group in seconds, 0 for none.
    virtual uint32_t LogoutTimeSeconds() = 0;
    virtual void PostLogout() = 0;
    virtual void PostShowScreenSaver() = 0;
    virtual void PostLeaveScreenSaver() = 0;
    virtual void PostDisplayTimeout() = 0;
};

class TimeoutThread : public ThreadBase
{
public:
    enum Slot
    {
        AutomaticLogout = 0,
        ScreenSaver = 1,
        DisplayTimeout = 2,
        SlotCount = 3,
    };
    enum Event
    {
        StopEvent = 1,
        ExpiredEvent = 2,
        RestartEvent = 3,
        NewSettingEvent = 4,
    };
    static constexpr uint32_t Off = 0xFFFFFFFF;

    // All slots off. The screen saver acts only when the actions have one at construction.
    explicit TimeoutThread(TimeoutActionsAbs& actions);
    ~TimeoutThread() override;

    // 0 ms switches the slot off. False, and nothing changed, for a slot above 2.
    bool SetTimeout(int ms, int slot);
    // Every slot starts again from its set time.
    void Restart();
    void RequestStop() override;

protected:
    void Run() override;
    // The next event, or ExpiredEvent when none came within ms (Off: no limit).
    virtual int WaitNext(uint32_t ms);

private:
    struct SlotState
    {
        uint32_t remaining = Off;
        uint32_t configured = Off;
        void (*restart)(TimeoutThread&, SlotState&) = nullptr;
        void (*expire)(TimeoutThread&, SlotState&) = nullptr;
    };

    void Push(int event);
    void Expire(uint32_t waited);
    void RestartSlots();
    void SortOrder();

    TimeoutActionsAbs& m_Actions;
    BlockingQueue m_Events;
    // Guards the slots and the order: the owner's thread writes them, the time-out thread reads.
    Mutex m_Lock;
    std::array<SlotState, SlotCount> m_Slots;
    std::deque<SlotState*> m_Order;
};

} // namespace Tiller::Utility
