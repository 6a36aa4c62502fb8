#include "util/ThreadBase.h"

#include <platform/Clock.h>
#include <platform/Thread.h>
#include <threadpacer/ThreadPacer.h>

namespace Tiller::Utility {

namespace Pacer = Tiller::Utility::ThreadPacer;

ThreadBase::~ThreadBase()
{
    if (m_Handle != nullptr) {
        Join();
    }
}

unsigned long ThreadBase::ThreadEntry(void* self)
{
    static_cast<ThreadBase*>(self)->Run();
    Pacer::Remove(Platform::CurrentThreadId());
    return 0;
}

bool ThreadBase::Start()
{
    if (m_Handle != nullptr) {
        return false;
    }
    if (m_Priority == PacedPriority) {
        unsigned long id = 0;
        m_Handle = Pacer::CreateThread(nullptr, 0, &ThreadBase::ThreadEntry, this, &id);
        m_ThreadId = static_cast<uint32_t>(id);
        return m_Handle != nullptr;
    }
    // The body waits until the handle is stored, so it always sees the object running.
    auto thread =
        Platform::Thread::Start([this] { ThreadEntry(this); }, 0, Platform::Thread::Gate::Closed);
    if (!thread) {
        return false;
    }
    m_ThreadId = thread->Id();
    // A refused priority (raising it needs privileges) leaves the thread at the normal one.
    thread->SetPriority(m_Priority);
    auto* started = thread.release();
    m_Handle = started;
    started->OpenGate();
    return true;
}

bool ThreadBase::Join()
{
    if (m_Handle == nullptr) {
        return false;
    }
    bool ok = false;
    if (m_Priority == PacedPriority) {
        ok = Pacer::WaitForThread(m_Handle, -1);
        Pacer::CloseHandle(m_Handle);
    } else {
        auto* thread = static_cast<Platform::Thread*>(m_Handle);
        ok = thread->Join();
        delete thread;
    }
    m_Handle = nullptr;
    m_ThreadId = 0;
    return ok;
}

bool ThreadBase::Stop()
{
    RequestStop();
    return Join();
}

bool ThreadBase::Terminate()
{
    return Stop();
}

namespace Thread {

bool SetPriority(ThreadBase& thread, int priority)
{
    return thread.IsRunning() && Platform::SetThreadPriority(thread.ThreadId(), priority);
}

uint32_t GetCurrentThreadId()
{
    return Platform::CurrentThreadId();
}

} // namespace Thread

namespace Clock {

uint32_t GetTickCount()
{
    return Platform::Clock().TickMs();
}

} // namespace Clock

void SleepMs(uint32_t ms)
{
    Platform::Clock().SleepMs(ms);
}

} // namespace Tiller::Utility
