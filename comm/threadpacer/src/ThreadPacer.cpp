#include "threadpacer/ThreadPacer.h"

#include <platform/Thread.h>

namespace Tiller::Utility::ThreadPacer {

void* CreateThread(SecurityAttributes* /*security*/, unsigned long stackSize, StartRoutine start,
                   void* argument, unsigned long* threadId)
{
    std::unique_ptr<Platform::Thread> thread;
    if (start != nullptr) {
        thread = Platform::Thread::Start([start, argument] { start(argument); }, stackSize);
    }
    if (threadId != nullptr) {
        *threadId = thread ? thread->Id() : 0;
    }
    return thread.release();
}

int CloseHandle(void* thread)
{
    if (thread == nullptr) {
        return 0;
    }
    delete static_cast<Platform::Thread*>(thread);
    return 1;
}

bool WaitForThread(void* thread, int64_t timeoutMs)
{
    return thread != nullptr && static_cast<Platform::Thread*>(thread)->Join(timeoutMs);
}

void Start(unsigned int, unsigned int, unsigned int, unsigned int) {}

void SetCategory(unsigned int, ThreadCategory) {}

void Remove(unsigned int) {}

} // namespace Tiller::Utility::ThreadPacer
