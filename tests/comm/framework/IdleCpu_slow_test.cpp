// An idle communication costs no processor time on its scheduler thread.
#include "Fixture.h"

#include <core/scheduler/SchedulerAO.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

using namespace Halyard::Test;
using AO = kc::Scheduler::SchedulerAO<Scheduler>;

// Answers the processor time its processing thread has used so far.
class ThreadCpuProbe : public kc::Scheduler::MultiQueue::Message::Abs
{
public:
    void Process() override
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        m_Reply.Set(int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec);
    }
    int GetQueueIndex() const override { return 1; }
    void Abandon() override { m_Reply.Set(-1); }
    kc::Scheduler::detail::Reply<int64_t>::Future GetFuture() const { return m_Reply.GetFuture(); }

private:
    kc::Scheduler::detail::Reply<int64_t> m_Reply;
};

int64_t SchedulerCpuNs(AO& ao)
{
    auto probe = std::make_shared<ThreadCpuProbe>();
    ao.GetQueue().Push(probe);
    return probe->GetFuture()->Get();
}

// Idle twice: without cyclic work, and with one timed tag that is not due for a minute.
TEST(IdleCpu, SchedulerThreadSleepsWhileNothingIsDue)
{
    kc::Error::Proxy proxy;
    auto client = std::make_shared<FakeClient>();
    auto runner = std::make_shared<AO::RunnerType>(client, proxy);
    runner->PushCommand(std::make_shared<AO::RunnerType::SetBreakTimeCommand>(0));
    AO ao(runner);
    Word idle, timed;
    ao.RegisterTag(Block(Leaf(&idle, 1, 1)));
    ao.RegisterTag(Block(Leaf(&timed, 2, 1 | 4, 60)));
    ao.RegistrationFinished();

    for (bool withTimedTag : {false, true}) {
        if (withTimedTag) {
            EXPECT_TRUE(ao.Activate(0)->Get());
            ao.Subscribe({&timed}, {});
        }
        const int64_t before = SchedulerCpuNs(ao);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const int64_t used = SchedulerCpuNs(ao) - before;
        EXPECT_LT(used, 50'000'000) << "ns of processor time in 2 s, timed tag " << withTimedTag;
    }
    EXPECT_EQ(client->Count(), 1u) << "the timed tag was read once";
}

} // namespace
