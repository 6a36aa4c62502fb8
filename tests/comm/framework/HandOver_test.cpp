// Requests and answers between a caller and the scheduler thread, with the consumer spinning or
// asleep when the other side hands over: no hand-over may be lost in either state.
#include <core/scheduler/Message.h>
#include <core/scheduler/Queue.h>
#include <core/scheduler/Reply.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using kc::Utility::TS::Queue;
using Clock = std::chrono::steady_clock;

// A request whose answer is its number, after the scheduler side has held it for a while.
class Request : public kc::Scheduler::MultiQueue::Message::Abs
{
public:
    Request(int number, std::chrono::microseconds work) : m_Number(number), m_Work(work) {}
    void Process() override
    {
        const auto end = Clock::now() + m_Work;
        while (Clock::now() < end) {
        }
        m_Reply.Set(m_Number);
    }
    int GetQueueIndex() const override { return 2; }
    void Abandon() override { m_Reply.Set(-1); }
    kc::Scheduler::detail::Reply<int>::Future GetFuture() const { return m_Reply.GetFuture(); }

private:
    int m_Number;
    std::chrono::microseconds m_Work;
    kc::Scheduler::detail::Reply<int> m_Reply;
};

struct Pace
{
    const char* name;
    // How long the scheduler works on a request (the caller waits meanwhile).
    std::chrono::microseconds work;
    // How long the caller pauses before its next request (the scheduler waits meanwhile).
    std::chrono::microseconds pause;
};

// The pauses lie inside, around and well past the brief spin of each side.
class HandOverTest : public ::testing::TestWithParam<Pace>
{
};

TEST_P(HandOverTest, EveryRequestIsServedAndAnsweredInOrder)
{
    const Pace pace = GetParam();
    constexpr int Requests = 200;
    Queue queue;
    std::thread scheduler([&] {
        while (auto message = queue.WaitAndPop()) {
            if (message->IsStop()) {
                break;
            }
            message->Process();
        }
    });
    for (int number = 0; number < Requests; ++number) {
        auto request = std::make_shared<Request>(number, pace.work);
        queue.Push(request);
        ASSERT_EQ(request->GetFuture()->Get(), number);
        std::this_thread::sleep_for(pace.pause);
    }
    queue.Push(std::make_shared<kc::Scheduler::MultiQueue::Message::Done>());
    scheduler.join();
}

// The timed wait of the cyclic loop: a request that comes while it spins or sleeps ends it.
TEST(HandOverTimedTest, ATimedWaitTakesWhatArrivesWithinItsTime)
{
    Queue queue;
    for (const auto delay : {std::chrono::microseconds(0), std::chrono::microseconds(20),
                             std::chrono::microseconds(300), std::chrono::microseconds(5000)}) {
        auto request = std::make_shared<Request>(1, std::chrono::microseconds(0));
        std::thread caller([&] {
            std::this_thread::sleep_for(delay);
            queue.Push(request);
        });
        EXPECT_TRUE(queue.WaitAndPopFor(2000)) << delay.count();
        caller.join();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paces, HandOverTest,
    ::testing::Values(
        Pace{"BackToBack", std::chrono::microseconds(0), std::chrono::microseconds(0)},
        Pace{"WithinTheSpin", std::chrono::microseconds(20), std::chrono::microseconds(20)},
        Pace{"AroundTheSpin", std::chrono::microseconds(60), std::chrono::microseconds(60)},
        Pace{"CallerAsleep", std::chrono::microseconds(600), std::chrono::microseconds(0)},
        Pace{"SchedulerAsleep", std::chrono::microseconds(0), std::chrono::microseconds(600)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
