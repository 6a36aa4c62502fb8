#include "services/MessageLoopTimers.h"

#include <atomic>

namespace Tiller::Utility {
namespace {

std::atomic<MessageLoopTimersAbs*> g_Timers{nullptr};

} // namespace

MessageLoopTimersAbs* MessageLoopTimers()
{
    return g_Timers.load(std::memory_order_acquire);
}

void SetMessageLoopTimers(MessageLoopTimersAbs* timers)
{
    g_Timers.store(timers, std::memory_order_release);
}

} // namespace Tiller::Utility
