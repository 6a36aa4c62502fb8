// Event waits that release the caller's lock, with the thread and tick helpers beside them.
#pragma once

#include <platform/CriticalSection.h>
#include <platform/Event.h>

#include <cstdint>
#include <mutex>
#include <thread>

namespace kc::Driver::Modbus {

using EventLock = std::unique_lock<Platform::CriticalSection>;

// When the lock is held: releases it, waits on the event without limit, takes it again.
void WaitForEvent(Platform::Event& event, EventLock& lock);
// False at once when timeoutMs have passed since startTick; otherwise releases the lock, waits at
// most the rest of the time, takes the lock again and returns true (event or not).
bool WaitForEventUntil(Platform::Event& event, uint32_t startTick, uint32_t timeoutMs,
                       EventLock& lock);

std::thread::id CurrentThreadId();
void SleepMs(uint32_t ms);
// The wrapping millisecond tick of the process clock.
uint32_t TickCount();

} // namespace kc::Driver::Modbus
