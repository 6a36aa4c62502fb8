#include <util/BlockingQueue.h>
#include <util/ThreadBase.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using Tiller::Utility::BlockingQueue;
using Tiller::Utility::ThreadBase;

// A worker of the usual shape: the body pops its queue until the stop message arrives.
class QueueWorker : public ThreadBase
{
public:
    static constexpr BlockingQueue::Item StopMessage = 2;

    explicit QueueWorker(int priority) : ThreadBase(priority) {}
    ~QueueWorker() override { Stop(); }

    BlockingQueue queue;
    std::atomic<int> handled{0};
    std::atomic<uint32_t> bodyThreadId{0};
    // Set when the body returns; may outlive the worker.
    std::atomic<bool>* ended = nullptr;

protected:
    void Run() override
    {
        bodyThreadId = Tiller::Utility::Thread::GetCurrentThreadId();
        for (;;) {
            const auto item = queue.Pop();
            if (item == StopMessage) {
                if (ended != nullptr) {
                    ended->store(true);
                }
                return;
            }
            if (item != BlockingQueue::NoItem) {
                ++handled;
            }
        }
    }
    void RequestStop() override { queue.Push(StopMessage); }
};

class ThreadBaseModes : public ::testing::TestWithParam<int>
{
};

TEST_P(ThreadBaseModes, RunsOnceAtATimeAndStopsOnRequest)
{
    QueueWorker worker(GetParam());
    EXPECT_FALSE(worker.Join());
    ASSERT_TRUE(worker.Start());
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_FALSE(worker.Start());

    worker.queue.Push(10);
    worker.queue.Push(11);
    const uint32_t id = worker.ThreadId();
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, Tiller::Utility::Thread::GetCurrentThreadId());

    EXPECT_TRUE(worker.Stop());
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.handled.load(), 2);
    EXPECT_EQ(worker.bodyThreadId.load(), id);

    // A stopped object can run a new thread.
    ASSERT_TRUE(worker.Start());
    EXPECT_TRUE(worker.Terminate());
    EXPECT_FALSE(worker.IsRunning());
}

// The paced mode (through ThreadPacer) and a plain thread with a lowered priority.
INSTANTIATE_TEST_SUITE_P(Both, ThreadBaseModes, ::testing::Values(ThreadBase::PacedPriority, -1));

TEST(ThreadPriority, NeedsARunningThread)
{
    QueueWorker worker(0);
    EXPECT_FALSE(Tiller::Utility::Thread::SetPriority(worker, -1));
    ASSERT_TRUE(worker.Start());
    EXPECT_TRUE(Tiller::Utility::Thread::SetPriority(worker, -2));
}

TEST(ThreadBase, DestructorOfDerivedStopsTheThread)
{
    std::atomic<bool> ended{false};
    auto worker = std::make_unique<QueueWorker>(ThreadBase::PacedPriority);
    worker->ended = &ended;
    ASSERT_TRUE(worker->Start());
    ASSERT_TRUE(worker->IsRunning());
    worker.reset();
    // The body has returned before the object went: the stop reached it and was waited for.
    EXPECT_TRUE(ended.load());
}

} // namespace
