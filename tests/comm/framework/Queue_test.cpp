// The scheduler message queue: priority, order, the implicit-write sub-queue, waiting, closing.
#include "Fixture.h"

#include <core/scheduler/ImplicitWriteMessages.h>
#include <core/scheduler/Queue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace Halyard::Test;
using kc::Scheduler::MultiQueue::Message::Abs;
using kc::Utility::TS::Queue;
namespace MQ = kc::Scheduler::MultiQueue;

// A message that records its name into a shared trace when processed or abandoned.
class Tagged : public Abs
{
public:
    // The message keeps only a pointer to the trace, so the string must outlive every queue that
    // still holds the message.
    Tagged(int index, std::string name, std::string* trace)
        : m_Index(index), m_Name(std::move(name)), m_Trace(trace)
    {}
    void Process() override { *m_Trace += m_Name; }
    int GetQueueIndex() const override { return m_Index; }
    void Abandon() override { *m_Trace += "!" + m_Name; }

private:
    int m_Index;
    std::string m_Name;
    std::string* m_Trace;
};

// Empties the queue without waiting. Stop and collection messages add a letter to the returned
// string, while Tagged messages write to the shared trace through Process(), so a caller has to
// join both strings to see everything that was served.
std::string DrainNames(Queue& queue)
{
    std::string names;
    while (auto message = queue.TryPop()) {
        if (message->IsStop()) {
            names += "D";
        } else if (message->GetQueueIndex() == 3) {
            names += "C";
        } else {
            message->Process();
        }
    }
    return names;
}

struct QueueTest : ::testing::Test
{
    // Declared before the queue and therefore destroyed after it: messages left in the queue at
    // the end of a test still point to a living string.
    std::string trace;
    Queue queue;
    kc::Error::Proxy proxy;
    Scheduler scheduler{std::make_shared<FakeClient>(), proxy};

    std::shared_ptr<Abs> M(int index, const std::string& name)
    {
        return std::make_shared<Tagged>(index, name, &trace);
    }
    // Pushes an implicit write for one tag. The message is given the queue itself, because it is
    // gathered into the collection pending there instead of standing in line on its own. The data
    // object is passed by raw pointer and stays owned by the test.
    void Add(DataModel::DataAbs* data)
    {
        queue.Push(std::make_shared<MQ::ImplicitWriteMsg_Add<Scheduler>>(
            &scheduler, &queue,
            std::make_shared<kc::Core::WriteCommand>(
                kc::Core::Value::Proxy<kc::Core::DefaultStorage>::Create(data))));
    }
    // Gives null both when the queue is empty and when the next message is of another kind; in the
    // second case that message has been taken out and is lost.
    std::shared_ptr<MQ::ImplicitWriteMsgCollectionAbs> PopCollection()
    {
        return std::dynamic_pointer_cast<MQ::ImplicitWriteMsgCollectionAbs>(queue.TryPop());
    }
};

TEST_F(QueueTest, ServesStopThenControlThenRequestsInPushOrderEach)
{
    queue.Push(M(2, "r1"));
    queue.Push(M(2, "r2"));
    queue.Push(M(1, "c1"));
    queue.Push(std::make_shared<MQ::Message::Done>());
    queue.Push(M(2, "r3"));
    queue.Push(M(1, "c2"));
    // The trace is passed to the concatenation by reference, so what Process() appends during the
    // drain is included: "D" comes from the returned string, "c1c2r1r2r3" from the trace.
    trace = DrainNames(queue) + trace;
    EXPECT_EQ(trace, "Dc1c2r1r2r3");
    EXPECT_TRUE(queue.Empty());
}

TEST_F(QueueTest, IndexOutsideTheFourSubQueuesRaisesAndLeavesTheQueueUnchanged)
{
    // The two values just outside the valid range 0 to 3, one on each side.
    for (int index : {4, -1}) {
        EXPECT_THROW(queue.Push(M(index, "x")), kc::Utility::detail::MultiQueueBase::PushException);
    }
    EXPECT_TRUE(queue.Empty());
    // The raw container throws when its front is asked for while empty, unlike Queue::TryPop,
    // which returns an empty pointer.
    kc::Utility::MultiQueue4 raw;
    EXPECT_THROW(raw.Front(), kc::Utility::detail::MultiQueueBase::IsEmptyException);
}

TEST_F(QueueTest, ImplicitWritesCollectIntoOneCollectionServedLast)
{
    Word a, b;
    Add(&a);
    queue.Push(M(2, "r"));
    Add(&b);
    Add(&a); // already collected: not added twice
    auto first = queue.TryPop();
    // The write of a was pushed before the request, yet the request comes out first: the
    // collection's sub-queue has the lowest priority.
    ASSERT_FALSE(std::dynamic_pointer_cast<MQ::ImplicitWriteMsgCollectionAbs>(first));
    auto collection = PopCollection();
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->GetDataList(), (kc::Core::DataList{&a, &b}));
    EXPECT_TRUE(queue.Empty());

    Add(&b); // after the collection was served: a new one
    auto second = PopCollection();
    ASSERT_TRUE(second);
    // The first collection is still held here, so the new one cannot have been given the same
    // address and comparing the pointers is meaningful.
    EXPECT_NE(second, collection);
    EXPECT_EQ(second->GetDataList(), (kc::Core::DataList{&b}));
}

TEST_F(QueueTest, RemoveTakesWritesOutOfThePendingCollectionAndIsHarmlessWithoutOne)
{
    Word a, b;
    // With no collection pending, the removal has nothing to act on, and it must not remain in the
    // queue as a message of its own either.
    queue.Push(std::make_shared<MQ::ImplicitWriteMsg_Remove>(kc::Core::DataList{&a}));
    EXPECT_TRUE(queue.Empty());
    Add(&a);
    Add(&b);
    queue.Push(std::make_shared<MQ::ImplicitWriteMsg_Remove>(kc::Core::DataList{&a}));
    auto collection = PopCollection();
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->GetDataList(), (kc::Core::DataList{&b}));
    // The list of data objects and the list of write commands must shrink together; a command left
    // behind would still write a.
    ASSERT_EQ(collection->GetWrites().size(), 1u);
    EXPECT_EQ(collection->GetWrites()[0]->GetData(), &b);
}

TEST_F(QueueTest, ProcessingOffKeepsCollectingAndTurnOnWakesABlockedConsumer)
{
    Word a, b;
    queue.Push(std::make_shared<MQ::ImplicitWriteMsg_TurnOffProcessing>());
    Add(&a);
    Add(&b);
    // The two writes are held, but while processing is off they do not count as available, so
    // Empty() is true and TryPop() gives nothing.
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.TryPop());

    std::atomic<bool> taken{false};
    std::shared_ptr<Abs> got;
    std::thread consumer([&] {
        got = queue.WaitAndPop();
        taken = true;
    });
    queue.Push(M(1, "c")); // the consumer wakes for this one...
    while (!taken) {
        std::this_thread::yield();
    }
    // Joining before reading got matters: the pointer is a plain variable, and the join orders the
    // consumer's assignment before the read.
    consumer.join();
    EXPECT_EQ(got->GetQueueIndex(), 1);
    taken = false;
    std::thread second([&] {
        got = queue.WaitAndPop();
        taken = true;
    });
    // Works in either order. If the consumer already waits, turning processing on has to wake it,
    // or the join below would hang; if it comes later, it finds the collection ready.
    queue.Push(std::make_shared<MQ::ImplicitWriteMsg_TurnOnProcessing>()); // ...and for this
    second.join();
    auto collection = std::dynamic_pointer_cast<MQ::ImplicitWriteMsgCollectionAbs>(got);
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->GetDataList(), (kc::Core::DataList{&a, &b}));
}

TEST_F(QueueTest, TimedWaitReturnsEmptyWhenNothingArrives)
{
    EXPECT_FALSE(queue.WaitAndPopFor(0));
    EXPECT_FALSE(queue.WaitAndPopFor(5));
    queue.Push(M(2, "r"));
    EXPECT_TRUE(queue.WaitAndPopFor(1000));
}

TEST_F(QueueTest, CopyHoldsTheSameMessagesIndependently)
{
    Word a;
    queue.Push(M(2, "r"));
    queue.Push(std::make_shared<MQ::ImplicitWriteMsg_TurnOffProcessing>());
    Add(&a);
    auto copy = Queue::CopyFrom(queue);
    // Both pops give the same message object: the copy shares the messages but has its own lines,
    // so taking one from the original leaves it in the copy.
    EXPECT_EQ(queue.TryPop(), copy->TryPop());
    EXPECT_TRUE(copy->Empty()); // processing off came along with the pending collection
    copy->Push(std::make_shared<MQ::ImplicitWriteMsg_TurnOnProcessing>());
    EXPECT_TRUE(std::dynamic_pointer_cast<MQ::ImplicitWriteMsgCollectionAbs>(copy->TryPop()));
    // Turning processing on in the copy does not reach the original, whose pending write stays
    // held back.
    EXPECT_TRUE(queue.Empty());
}

TEST_F(QueueTest, ClosingAnswersHeldAndLaterMessagesAndEndsWaits)
{
    queue.Push(M(2, "a"));
    queue.Push(M(1, "b"));
    std::thread waiter;
    {
        Queue empty;
        waiter = std::thread([&] { EXPECT_FALSE(empty.WaitAndPop()); });
        // The close may come before or during the wait; both must end it with an empty pointer.
        // The join follows inside this scope because the thread uses the local queue by reference.
        empty.Close();
        waiter.join();
    }
    queue.Close();
    // Held messages are abandoned in serving order, not push order: b has index 1 and goes before
    // a with index 2.
    EXPECT_EQ(trace, "!b!a");
    // After closing, a pushed message is abandoned within Push() itself, so whoever waits for its
    // answer gets one.
    queue.Push(M(2, "c"));
    EXPECT_EQ(trace, "!b!a!c");
    EXPECT_TRUE(queue.IsClosed());
    EXPECT_FALSE(queue.WaitAndPop());
    EXPECT_FALSE(queue.WaitAndPopFor(1000));
}

} // namespace
