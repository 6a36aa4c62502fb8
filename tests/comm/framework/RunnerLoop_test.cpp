// The runner loop in fake time: turn order, pauses, messages between turns, the drain and the
// end of the loop through an exception.
#include "Fixture.h"
#include "SimQueue.h"

#include <core/scheduler/ImplicitWriteMessages.h>
#include <core/scheduler/Messages.h>
#include <core/scheduler/Runner.h>

#include <gtest/gtest.h>

namespace {

using namespace Halyard::Test;
using Runner = kc::Scheduler::detail::Runner<Scheduler, SimQueue>;
namespace Msg = kc::Scheduler::Msg;
namespace MQ = kc::Scheduler::MultiQueue;

// Bit 1 is readable, 2 writable, 4 read cyclically and 8 written cyclically. A tag with bit 1
// alone is read on request but takes no part in the turns.
constexpr uint32_t ReadCyclic = 1 | 4;
constexpr uint32_t ReadWriteCyclic = 1 | 2 | 4 | 8;

struct RunnerLoopTest : ::testing::Test
{
    ManualClock clock;
    ScopedClock scoped{clock};
    ScopedErrorCollector errors;
    kc::Error::Proxy proxy;
    std::shared_ptr<FakeClient> client = std::make_shared<FakeClient>();
    Runner runner{client, proxy};
    Word a, b, t;

    // Each request moves the fake clock by 10 ms unless a test sets another time; the expected
    // timelines are built on this.
    RunnerLoopTest() { client->SetRequestMs(10); }

    // Registers the tags before subscribing to them, since the subscription names data objects
    // that must be known by then. The two times go in as commands, which the loop carries out when
    // it runs, so they take effect in fake time.
    void Setup(std::initializer_list<Record> tags, int32_t breakTime = -1, int32_t minCycle = -1)
    {
        for (const auto& tag : tags) {
            runner.RegisterTags(Block(tag));
        }
        kc::Core::DataList list;
        for (const auto& tag : tags) {
            // Takes the first entry only, which is enough because the tests pass records of a
            // single object.
            list.push_back(tag.GetValue()->GetEntries()[0].second->GetData());
        }
        runner.SetActive(true);
        runner.Subscribe(list, {});
        runner.PushCommand(std::make_shared<Runner::SetBreakTimeCommand>(breakTime));
        runner.PushCommand(std::make_shared<Runner::SetMinCycleTimeCommand>(minCycle));
    }

    // Ticks of the client's requests, "R1@0 W2@10 ...".
    std::string Timeline() const
    {
        std::string text;
        for (const auto& call : client->Calls()) {
            text += (text.empty() ? "" : " ") + std::string(1, call.op) +
                    std::to_string(call.word) + "@" + std::to_string(call.tick);
        }
        return text;
    }

    // The completion is left empty; tests learn the outcome from the message's future.
    std::shared_ptr<Msg::Read<Scheduler>> ReadMsg(DataModel::DataAbs* data)
    {
        return std::make_shared<Msg::Read<Scheduler>>(&runner, kc::Core::DataList{data},
                                                      kc::Core::Completion());
    }
};

TEST_F(RunnerLoopTest, EachTurnWritesOneTagThenReadsOne)
{
    // The second argument is the tick at which the stop arrives. Requests start at 0, 10, up to
    // 90, so 95 allows exactly ten of them, five turns of a write and a read.
    SimQueue queue(clock, 95);
    Setup({Leaf(&a, 1, ReadWriteCyclic), Leaf(&b, 2, ReadCyclic)});
    runner.Run(queue);
    // The cyclic list is ordered by the identity of the tags' value lists, that is by where
    // they were allocated, so either tag may be read first; the reads alternate either way.
    const std::string trace = client->Trace();
    EXPECT_TRUE(trace == "W1 R1 W1 R2 W1 R1 W1 R2 W1 R1" ||
                trace == "W1 R2 W1 R1 W1 R2 W1 R1 W1 R2")
        << trace;
}

TEST_F(RunnerLoopTest, BreakTimePausesBetweenTurns)
{
    SimQueue queue(clock, 1600);
    Setup({Leaf(&a, 1, ReadCyclic)}, 500);
    runner.Run(queue);
    // The break counts from the end of a turn: the read takes 0 to 10, and 10 + 500 gives 510. The
    // next would start at 2040, after the stop at 1600.
    EXPECT_EQ(Timeline(), "R1@0 R1@510 R1@1020 R1@1530");
}

TEST_F(RunnerLoopTest, MinimumCycleTimeCountsFromTheCommand)
{
    SimQueue queue(clock, 3500);
    Setup({Leaf(&a, 1, ReadCyclic)}, 0, 1000);
    runner.Run(queue);
    // The cycle counts from start to start, so the 10 ms of a request are not added. There is no
    // read at 0, because the first cycle already runs from the moment the command is carried out.
    EXPECT_EQ(Timeline(), "R1@1000 R1@2000 R1@3000");
}

TEST_F(RunnerLoopTest, MinimumCycleTimeHoldsWhileMessagesKeepArriving)
{
    SimQueue queue(clock, 2100);
    client->SetRequestMs(100);
    // A message every 100 ms wakes the loop several times in each cycle of 500 ms. If a wake-up
    // started the wait afresh, the cycle would not end; if it allowed a turn at once, reads would
    // come too early.
    for (uint32_t tick = 50; tick < 2100; tick += 100) {
        queue.At(tick, std::make_shared<Msg::Name<Scheduler>>(&runner, "n"));
    }
    Setup({Leaf(&a, 1, ReadCyclic)}, 0, 500);
    runner.Run(queue);
    EXPECT_EQ(Timeline(), "R1@500 R1@1000 R1@1500 R1@2000");
}

TEST_F(RunnerLoopTest, AMessageEndsTheBreakAndTheNextTurnFollowsIt)
{
    SimQueue queue(clock, 1500);
    runner.RegisterTags(Block(Leaf(&b, 2, 1)));
    queue.At(100, ReadMsg(&b));
    Setup({Leaf(&a, 1, ReadCyclic)}, 1000);
    runner.Run(queue);
    // The message interrupts the break that would last until 1010. After its read, from 100 to
    // 110, the next turn starts at once instead of waiting out the rest, and a full break follows:
    // 120 + 1000 = 1120.
    EXPECT_EQ(Timeline(), "R1@0 R2@100 R1@110 R1@1120");
}

TEST_F(RunnerLoopTest, AMessageArrivingDuringATurnIsServedBeforeTheNextTurn)
{
    SimQueue queue(clock, 35);
    runner.RegisterTags(Block(Leaf(&b, 2, 1)));
    bool posted = false;
    client->SetHook([&](const FakeClient::Call& call) {
        // The hook runs inside the client's request, so the message arrives in the middle of a
        // turn. The flag limits it to the first read of word 1; otherwise each turn would post
        // another.
        if (call.word == 1 && !posted) {
            posted = true;
            queue.Push(ReadMsg(&b));
        }
    });
    Setup({Leaf(&a, 1, ReadCyclic)});
    runner.Run(queue);
    // The reads start at 0, 10, 20 and 30, the last just before the stop at 35. R2 comes second:
    // messages are looked at between turns.
    EXPECT_EQ(client->Trace(), "R1 R2 R1 R1");
}

TEST_F(RunnerLoopTest, WhenNothingIsDueTheLoopWaitsForTheNextTimedEntry)
{
    SimQueue queue(clock, 4500);
    // A cycle rate of 2 makes the tag due every 2000 ms.
    Setup({Leaf(&t, 9, ReadCyclic, 2)});
    runner.Run(queue);
    EXPECT_EQ(Timeline(), "R9@0 R9@2000 R9@4000");
    std::vector<uint32_t> waits;
    for (const auto& wait : queue.Waits()) {
        waits.push_back(wait.ms);
    }
    // The first wait of 0 only checks for messages, as a turn is due. After each read 2000 - 10 =
    // 1990 ms remain, and the loop sleeps them in one wait; the last is cut short by the stop at
    // 4500.
    EXPECT_EQ(waits, (std::vector<uint32_t>{0, 1990, 1990, 1990})) << "no turns in between";
}

TEST_F(RunnerLoopTest, WithoutCyclicWorkTheLoopWaitsWithoutLimit)
{
    SimQueue queue(clock, 1000);
    Setup({Leaf(&a, 1, 1)}, 0, -1);
    runner.Run(queue);
    EXPECT_EQ(client->Count(), 0u);
    ASSERT_EQ(queue.Waits().size(), 1u);
    // UINT32_MAX stands for a wait without limit. A single wait shows that the loop does not wake
    // up by itself when it has no cyclic work.
    EXPECT_EQ(queue.Waits()[0].ms, UINT32_MAX);
}

TEST_F(RunnerLoopTest, RequestsQueuedBehindTheStopAreDrained)
{
    SimQueue queue(clock, 0);
    runner.SetActive(true);
    runner.RegisterTags(Block(Leaf(&a, 1, 1)));
    std::vector<std::shared_ptr<Msg::Read<Scheduler>>> reads;
    for (int i = 0; i < 3; ++i) {
        reads.push_back(ReadMsg(&a));
        queue.Push(reads.back());
    }
    // The stop outranks requests, so the loop ends before serving the three reads; they are
    // processed by the drain that follows. The client count below shows that they were really
    // carried out and not just answered.
    runner.Run(queue); // the stop message is there from the start
    for (const auto& read : reads) {
        EXPECT_TRUE(read->GetFuture()->Get());
    }
    EXPECT_EQ(client->Count(), 3u);
    // By now the queue is closed, so the push itself answers the message.
    auto late = ReadMsg(&a);
    queue.Push(late);
    EXPECT_FALSE(late->GetFuture()->Get()) << "a request after the end is answered false";
}

TEST_F(RunnerLoopTest, ActivationDelayBlocksTheThreadThenServesWaitingRequests)
{
    SimQueue queue(clock, 5000);
    runner.RegisterTags(Block(Leaf(&a, 1, 1)));
    // The delay of 3 is in seconds and is spent while the message is processed.
    auto activate = std::make_shared<Msg::ActivateScheduler<Scheduler>>(&runner, 3);
    auto read = ReadMsg(&a);
    queue.Push(activate);
    queue.At(100, read);
    runner.Run(queue);
    EXPECT_TRUE(activate->GetFuture()->Get());
    EXPECT_TRUE(read->GetFuture()->Get());
    // The read arrived at 100 while the thread was blocked. It is served after the activation, at
    // 3000, so it is not refused for finding the scheduler inactive.
    EXPECT_EQ(Timeline(), "R1@3000");
}

struct RetryRow
{
    bool cyclicRead;
    const char* timeline;
};

// The base is already a ::testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
struct RunnerRetryTest : RunnerLoopTest, ::testing::WithParamInterface<RetryRow>
{
};

// A write that keeps failing is retried every 100 ms until the scheduler is inactive; a cyclic
// turn runs between two attempts, so cyclic reading goes on.
TEST_P(RunnerRetryTest, FailedImplicitWritesAreRetriedBetweenCyclicTurns)
{
    SimQueue queue(clock, 2000);
    if (GetParam().cyclicRead) {
        Setup({Leaf(&b, 2, ReadCyclic)});
    }
    // Setup() activates the runner too, but it is not called in the row without cyclic reading.
    runner.SetActive(true);
    runner.RegisterTags(Block(Leaf(&a, 1, 3)));
    // With requests that take no time, the attempts fall exactly on multiples of 100 ms.
    client->SetRequestMs(0);
    client->Fail(1, 4);
    queue.Push(std::make_shared<MQ::ImplicitWriteMsg_Add<Scheduler>>(
        &runner, &queue.Real(),
        std::make_shared<kc::Core::WriteCommand>(
            kc::Core::Value::Proxy<kc::Core::DefaultStorage>::Create(&a))));
    // Lies between the attempts at 300 and 400, so the one at 300 is the last. In the row with
    // cyclic reading one more read still appears at 400, but no write.
    queue.At(350, std::make_shared<Msg::DeactivateScheduler<Scheduler>>(&runner, 0));
    runner.Run(queue);
    EXPECT_EQ(Timeline(), GetParam().timeline);
    EXPECT_EQ(errors->Count("request failed at word 1"), 1u) << "throttled by the tag history";
}

INSTANTIATE_TEST_SUITE_P(
    Retries, RunnerRetryTest,
    ::testing::Values(RetryRow{false, "W1@0 W1@100 W1@200 W1@300"},
                      RetryRow{true, "W1@0 R2@100 W1@100 R2@200 W1@200 R2@300 W1@300 R2@400"}),
    [](const auto& info) {
        return std::string(info.param.cyclicRead ? "WithCyclicReading" : "Alone");
    });

TEST_F(RunnerLoopTest, ImplicitWritesWaitWhileProcessingIsOff)
{
    SimQueue queue(clock, 1000);
    runner.SetActive(true);
    runner.RegisterTags(Block(Leaf(&a, 1, 3)));
    queue.Push(std::make_shared<MQ::ImplicitWriteMsg_TurnOffProcessing>());
    queue.Push(std::make_shared<MQ::ImplicitWriteMsg_Add<Scheduler>>(
        &runner, &queue.Real(),
        std::make_shared<kc::Core::WriteCommand>(
            kc::Core::Value::Proxy<kc::Core::DefaultStorage>::Create(&a))));
    // The write was collected at the start and is still pending here; turning processing on must
    // wake the loop by itself, as no cyclic work would do it.
    queue.At(500, std::make_shared<MQ::ImplicitWriteMsg_TurnOnProcessing>());
    runner.Run(queue);
    EXPECT_EQ(Timeline(), "W1@500");
}

// The first read meets the exception, the second is still queued and the third comes after the
// end. All three must be answered false, or their senders would wait for good.
TEST_F(RunnerLoopTest, AnEscapingExceptionEndsTheThreadAndAnswersTheRest)
{
    // The exit code tells the kinds apart: 1 for a std::exception, 2 for anything else thrown.
    const std::pair<bool, int> cases[] = {{true, 1}, {false, 2}};
    for (auto [standard, code] : cases) {
        errors->Clear();
        // A new queue for each case, because the end of the thread closes the one it ran on. The
        // stop is set far off, so it is the exception that ends the loop.
        SimQueue queue(clock, 100000);
        runner.SetActive(true);
        runner.RegisterTags(Block(Leaf(&a, 1, 1)));
        client->ThrowOnNextRequest(standard);
        auto first = ReadMsg(&a);
        auto second = ReadMsg(&a);
        queue.Push(first);
        queue.Push(second);
        EXPECT_EQ(runner.ThreadEntry(&queue), code);
        EXPECT_FALSE(first->GetFuture()->Get());
        EXPECT_FALSE(second->GetFuture()->Get());
        auto later = ReadMsg(&a);
        queue.Push(later);
        EXPECT_FALSE(later->GetFuture()->Get());
        const auto texts = errors->Texts();
        ASSERT_EQ(texts.size(), 1u);
        // Only a std::exception has a message to report, so its text "client broke" appears in the
        // first form and the second does without one.
        EXPECT_EQ(texts[0], standard ? "Encountered fatal thread error: client broke\n"
                                       "Initialize graceful shutdown of thread."
                                     : "Encountered fatal thread error. Initialize graceful "
                                       "shutdown of thread");
    }
}

} // namespace
