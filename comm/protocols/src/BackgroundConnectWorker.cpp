#include "BackgroundConnectWorker.h"

#include <platform/Thread.h>
#include <threadpacer/ThreadPacer.h>
#include <util/Promise.h>
#include <util/SystemError.h>

#include <cerrno>

namespace kc::Protocol::Socket::detail {

namespace Pacer = Tiller::Utility::ThreadPacer;

namespace {

struct StartContext
{
    BackgroundConnectWorker* m_Worker;
    Tiller::Utility::Promise<bool> m_Started;
};

} // namespace

BackgroundConnectWorker::BackgroundConnectWorker(std::function<bool()> attempt, unsigned periodMs)
    : m_Attempt(std::move(attempt)), m_PeriodMs(periodMs)
{}

BackgroundConnectWorker::~BackgroundConnectWorker()
{
    try {
        Stop();
    } catch (const Tiller::Utility::SystemError&) {
        // A thread that cannot be joined is left to run out; the attempt holds no member of ours
        // beyond the callback, which the owner keeps until its own end.
    }
}

unsigned long BackgroundConnectWorker::Entry(void* argument)
{
    auto* context = static_cast<StartContext*>(argument);
    BackgroundConnectWorker* self = context->m_Worker;
    self->m_ThreadId = Platform::CurrentThreadId();
    context->m_Started.SetValue(true);
    // context belongs to Start, which may return from here on.
    self->Run();
    Pacer::Remove(Platform::CurrentThreadId());
    return 0;
}

void BackgroundConnectWorker::Run()
{
    if (!m_Attempt()) {
        for (;;) {
            if (m_Stop.WaitFor(m_PeriodMs)) {
                break;
            }
            if (m_Attempt()) {
                break;
            }
        }
    }
    m_Finished = true;
}

void BackgroundConnectWorker::Start()
{
    if (m_Thread != nullptr && !m_Finished.load()) {
        return;
    }
    Join();
    // A stop signal left from a thread that had already ended must not end the next one.
    while (m_Stop.TryWait()) {
    }
    m_Finished = false;
    StartContext context{this, {}};
    auto started = context.m_Started.GetFuture();
    unsigned long id = 0;
    m_Thread = Pacer::CreateThread(nullptr, 0, &BackgroundConnectWorker::Entry, &context, &id);
    if (m_Thread == nullptr) {
        m_Finished = true;
        throw Tiller::Utility::SystemError(static_cast<uint32_t>(errno != 0 ? errno : EAGAIN));
    }
    started->Get();
}

void BackgroundConnectWorker::Stop()
{
    if (m_Thread == nullptr) {
        return;
    }
    if (m_ThreadId.load() == Platform::CurrentThreadId()) {
        m_Stop.Release(1);
        return;
    }
    if (!m_Finished.load()) {
        m_Stop.Release(1);
    }
    Join();
}

void BackgroundConnectWorker::Join()
{
    if (m_Thread == nullptr) {
        return;
    }
    if (!Pacer::WaitForThread(m_Thread, -1)) {
        throw Tiller::Utility::SystemError(static_cast<uint32_t>(EDEADLK));
    }
    Pacer::CloseHandle(m_Thread);
    m_Thread = nullptr;
    m_ThreadId = 0;
}

} // namespace kc::Protocol::Socket::detail
