#include "modbus/EventWait.h"

#include <platform/Clock.h>

namespace kc::Driver::Modbus {

void WaitForEvent(Platform::Event& event, EventLock& lock)
{
    const bool held = lock.owns_lock();
    if (held) {
        lock.unlock();
    }
    event.Wait();
    if (held) {
        lock.lock();
    }
}

bool WaitForEventUntil(Platform::Event& event, uint32_t startTick, uint32_t timeoutMs,
                       EventLock& lock)
{
    const uint32_t elapsed = TickCount() - startTick;
    if (elapsed >= timeoutMs) {
        return false;
    }
    const bool held = lock.owns_lock();
    if (held) {
        lock.unlock();
    }
    event.WaitFor(timeoutMs - elapsed);
    if (held) {
        lock.lock();
    }
    return true;
}

std::thread::id CurrentThreadId()
{
    return std::this_thread::get_id();
}

void SleepMs(uint32_t ms)
{
    Platform::Clock().SleepMs(ms);
}

uint32_t TickCount()
{
    return Platform::Clock().TickMs();
}

} // namespace kc::Driver::Modbus
