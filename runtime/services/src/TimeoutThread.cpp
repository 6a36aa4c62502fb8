/*
 * Counts down several timeouts on one thread by waiting on an event queue for as long as the
 * shortest one has left. SetTimeout, Restart and RequestStop change the slots or just push an
 * event; Run wakes on the event or the expiry, updates the slots and sorts them again, so the
 * front of m_Order supplies the next wait. m_Lock guards the slot times and the order, and the
 * posted actions are called outside it.
 */
#include "services/TimeoutThread.h"

#include <algorithm>
#include <vector>

namespace Tiller::Utility {
namespace {

// The queue reserves the items 0 (nothing) and 1 (timed out); events travel above them.
constexpr BlockingQueue::Item EventBase = 16;

} // namespace

TimeoutThread::TimeoutThread(TimeoutActionsAbs& actions) : m_Actions(actions)
{
    SlotState& logout = m_Slots[AutomaticLogout];
    logout.restart = [](TimeoutThread& thread, SlotState& slot) {
        // The product is formed in 64 bits because milliseconds overflow 32 bits from about 4.29
        // million seconds. Capping at Off - 1 keeps a very long time from reading as switched off.
        const uint64_t ms = static_cast<uint64_t>(thread.m_Actions.LogoutTimeSeconds()) * 1000;
        ScopedCriticalSection lock(thread.m_Lock);
        slot.remaining = ms == 0 ? Off : static_cast<uint32_t>(std::min<uint64_t>(ms, Off - 1));
    };
    logout.expire = [](TimeoutThread& thread, SlotState&) { thread.m_Actions.PostLogout(); };

    // Without a screen saver the slot's callbacks stay unset, which Expire and RestartSlots check
    // for.
    if (m_Actions.HasScreenSaver()) {
        SlotState& saver = m_Slots[ScreenSaver];
        saver.restart = [](TimeoutThread& thread, SlotState&) {
            thread.m_Actions.PostLeaveScreenSaver();
        };
        saver.expire = [](TimeoutThread& thread, SlotState&) {
            thread.m_Actions.PostShowScreenSaver();
        };
    }

    m_Slots[DisplayTimeout].expire = [](TimeoutThread& thread, SlotState&) {
        thread.m_Actions.PostDisplayTimeout();
    };

    // Pointers are sorted rather than the slots, so the slot numbers remain valid indexes into
    // m_Slots.
    for (SlotState& slot : m_Slots) {
        m_Order.push_back(&slot);
    }
}

TimeoutThread::~TimeoutThread()
{
    // The thread has to end while the queue and slots it uses still exist.
    Stop();
}

// Zero or a negative time switches the slot off. The event wakes Run, which would otherwise sleep
// on with the old wait.
bool TimeoutThread::SetTimeout(int ms, int slot)
{
    if (slot < 0 || slot >= SlotCount) {
        return false;
    }
    {
        ScopedCriticalSection lock(m_Lock);
        SlotState& state = m_Slots[static_cast<std::size_t>(slot)];
        state.remaining = ms <= 0 ? Off : static_cast<uint32_t>(ms);
        state.configured = state.remaining;
    }
    Push(NewSettingEvent);
    return true;
}

// Rearms the slots with their configured times; the restart callbacks follow later on the thread
// and may replace a time, as the logout one does.
void TimeoutThread::Restart()
{
    {
        ScopedCriticalSection lock(m_Lock);
        for (SlotState& slot : m_Slots) {
            slot.remaining = slot.configured;
        }
    }
    Push(RestartEvent);
}

void TimeoutThread::RequestStop()
{
    Push(StopEvent);
}

void TimeoutThread::Push(int event)
{
    m_Events.Push(static_cast<BlockingQueue::Item>(event) + EventBase);
}

// Off waits without limit. Items below EventBase carry no event and become 0, which Run ignores.
int TimeoutThread::WaitNext(uint32_t ms)
{
    const BlockingQueue::Item item = ms == Off ? m_Events.Pop() : m_Events.TimedPop(ms);
    if (item == BlockingQueue::TimedOut) {
        return ExpiredEvent;
    }
    if (item < EventBase) {
        return 0;
    }
    return static_cast<int>(item - EventBase);
}

void TimeoutThread::Run()
{
    for (;;) {
        uint32_t wait = Off;
        {
            ScopedCriticalSection lock(m_Lock);
            wait = m_Order.front()->remaining;
        }
        switch (WaitNext(wait)) {
        case StopEvent:
            return;
        case ExpiredEvent:
            // An unlimited wait gives no elapsed time to subtract from the slots.
            if (wait == Off) {
                continue;
            }
            Expire(wait);
            break;
        case RestartEvent:
            RestartSlots();
            break;
        case NewSettingEvent:
            break;
        default:
            continue;
        }
        ScopedCriticalSection lock(m_Lock);
        SortOrder();
    }
}

// Charges the elapsed wait to the slots, relying on ascending order. With 100, 100, 250 and Off
// after a wait of 100, the first two expire and become Off, the third drops to 150, and Off stays.
void TimeoutThread::Expire(uint32_t waited)
{
    std::vector<SlotState*> expired;
    {
        ScopedCriticalSection lock(m_Lock);
        SlotState* first = m_Order.front();
        expired.push_back(first);
        for (std::size_t i = 1; i < m_Order.size(); ++i) {
            SlotState* slot = m_Order[i];
            if (slot->remaining == waited) {
                slot->remaining = Off;
                expired.push_back(slot);
                continue;
            }
            // A setting that arrived while the wait ended may be shorter than the wait.
            for (std::size_t j = i; j < m_Order.size(); ++j) {
                uint32_t& remaining = m_Order[j]->remaining;
                if (remaining != Off) {
                    remaining = remaining > waited ? remaining - waited : 0;
                }
            }
            break;
        }
        first->remaining = Off;
    }
    // Called without the lock, so an action may set a timeout itself.
    for (SlotState* slot : expired) {
        if (slot->expire != nullptr) {
            slot->expire(*this, *slot);
        }
    }
}

void TimeoutThread::RestartSlots()
{
    std::deque<SlotState*> order;
    {
        ScopedCriticalSection lock(m_Lock);
        // Iterating over a copy lets the callbacks run unlocked; the logout callback takes the
        // lock itself.
        order = m_Order;
    }
    for (SlotState* slot : order) {
        if (slot->restart != nullptr) {
            slot->restart(*this, *slot);
        }
    }
}

// The caller holds m_Lock. Off compares greater than the real times and so sorts last.
void TimeoutThread::SortOrder()
{
    std::stable_sort(m_Order.begin(), m_Order.end(), [](const SlotState* a, const SlotState* b) {
        return a->remaining < b->remaining;
    });
}

} // namespace Tiller::Utility
