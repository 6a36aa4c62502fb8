// A short, bounded busy wait for hand-overs between threads that usually complete within
// microseconds, so that the waiting thread need not be put to sleep and woken again.
#pragma once

#include <chrono>
#include <thread>

namespace Tiller::Utility {

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

// Polls ready() until it answers true (then true) or the limit has passed (then false). ready()
// must be cheap and must not block; it is called without any lock the caller may hold. The
// second half of the limit yields the processor between polls, so that on a busy machine the
// thread being waited for can run.
template <class Ready> bool SpinUntil(Ready&& ready, std::chrono::microseconds limit)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto yieldFrom = start + limit / 2;
    const auto end = start + limit;
    for (unsigned round = 1;; ++round) {
        if (ready()) {
            return true;
        }
        if (round % 32 == 0) {
            const auto now = Clock::now();
            if (now >= end) {
                return false;
            }
            if (now >= yieldFrom) {
                std::this_thread::yield();
                continue;
            }
        }
        CpuRelax();
    }
}

} // namespace Tiller::Utility
