// The scheduler's active object with its real thread: requests from other threads, thread id,
// drain on destruction, suspension and the dead-scheduler path.
#include "Fixture.h"

#include <core/scheduler/ImplicitWriteObserver.h>
#include <core/scheduler/SchedulerAO.h>

#include <support/ManualClock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace Halyard::Test;
using AO = kc::Scheduler::SchedulerAO<Scheduler>;
using Observer = kc::Scheduler::ImplicitWriteObserver<AO>;

// Waits for a condition that another thread makes true; fails after a generous limit.
template <class Condition> bool Eventually(Condition condition)
{
    // The limit runs on the real steady clock, not on the fixture's ManualClock, so a test whose
    // fake time stands still can't wait forever.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is checked before the limit, so one that already holds returns true without
    // sleeping, and it is tried at least once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Fixture with a running scheduler thread on a fake client and a manual clock. The scheduler is
// declared after the clock, the error collector and the client, so it would be destroyed before
// them even without TearDown.
struct SchedulerThreadTest : ::testing::Test
{
    ManualClock clock;
    ScopedClock scoped{clock};
    ScopedErrorCollector errors;
    kc::Error::Proxy proxy;
    std::shared_ptr<FakeClient> client = std::make_shared<FakeClient>();
    std::shared_ptr<AO> ao = std::make_shared<AO>(std::make_shared<AO::RunnerType>(client, proxy));
    Word a, b, missing;

    void SetUp() override
    {
        // The modes decide what the tests can ask for: a has bits 1 and 2 and can be read and
        // written, b has only bit 1, so a write to it must fail. The numbers 1 and 2 in front are
        // what the client's trace shows, as in "R1 W1".
        ao->RegisterTag(Block(Leaf(&a, 1, 1 | 2)));
        ao->RegisterTag(Block(Leaf(&b, 2, 1)));
        ao->RegistrationFinished();
    }
    void TearDown() override
    {
        // The tests for destruction and for the dead scheduler drop the pointer themselves, so it
        // can be empty here.
        if (ao) {
            ao.reset();
        }
    }
    Observer MakeObserver(DataModel::DataAbs* data)
    {
        // The tests call OnChanged on this observer by hand, which lets them choose the thread on
        // which a change appears.
        return Observer(kc::Core::Value::Proxy<kc::Core::DefaultStorage>::Create(data), ao);
    }
};

TEST_F(SchedulerThreadTest, RequestsRunOnTheSchedulerThreadWhileActive)
{
    EXPECT_NE(ao->IOThreadId(), 0u);
    EXPECT_NE(ao->IOThreadId(), Platform::CurrentThreadId());
    EXPECT_FALSE(ao->Read({&a}, {})->Get()) << "the scheduler starts inactive";
    EXPECT_TRUE(ao->Activate(0)->Get());

    std::atomic<Platform::ThreadId> completionThread{0};
    // The completion runs on the scheduler thread, so the id it stores goes through an atomic. It
    // must have run by the time Get returns, because the id is compared right after that without
    // further waiting.
    auto future = ao->Read({&a, &b}, [&](bool ok) {
        EXPECT_TRUE(ok);
        completionThread = Platform::CurrentThreadId();
    });
    EXPECT_TRUE(future->Get());
    EXPECT_EQ(completionThread.load(), ao->IOThreadId());
    EXPECT_TRUE(ao->Write({&a}, {})->Get());
    // Tag b is registered without bit 2, so the write is refused even though the scheduler is
    // active.
    EXPECT_FALSE(ao->Write({&b}, {})->Get());
    EXPECT_TRUE(ao->ReadAllRegisteredTags({})->Get());
    for (const auto& call : client->Calls()) {
        EXPECT_EQ(call.thread, ao->IOThreadId());
    }

    // Mode 3 is the 1 | 2 given at registration. An object that was never registered gives an
    // empty result, not a mode of zero.
    EXPECT_EQ(ao->GetIOMode(&a), kc::Core::IO::Mode(3));
    EXPECT_FALSE(ao->GetIOMode(&missing));
    bool called = false;
    // This request is refused through its future alone: the completion stays uncalled, so a caller
    // can't rely on the completion to learn of the refusal.
    EXPECT_FALSE(ao->ActivateBackgroundConnect([&](bool) { called = true; })->Get());
    EXPECT_FALSE(called);

    EXPECT_TRUE(ao->Deactivate(0)->Get());
    EXPECT_FALSE(ao->Read({&a}, {})->Get());
}

// Change observers run under a data object's lock and must not wait for the scheduler thread to
// learn its id, also before registration has finished.
TEST_F(SchedulerThreadTest, TheSchedulerThreadIsKnownBeforeRegistrationFinishes)
{
    // The second scheduler gets no tags and never finishes registration, so its destruction at the
    // end of the test must also work in that state.
    auto fresh = std::make_shared<AO>(std::make_shared<AO::RunnerType>(client, proxy));
    // The id is taken before any request is sent, so it can't have been learnt from an answer of
    // the thread.
    const Platform::ThreadId known = fresh->IOThreadId();
    EXPECT_NE(known, 0u);
    EXPECT_EQ(known, fresh->GetIOThreadID()) << "the id of the thread that serves the requests";
}

TEST_F(SchedulerThreadTest, ActivationDelayPassesOnTheSchedulerThread)
{
    // Both requests are queued before either is waited for. The read must stay behind the pending
    // activation and succeed after it, instead of failing as it does on an inactive scheduler.
    auto activated = ao->Activate(3);
    auto read = ao->Read({&a}, {});
    EXPECT_TRUE(activated->Get());
    EXPECT_TRUE(read->Get());
    ASSERT_EQ(client->Count(), 1u);
    // The delay is given in seconds and the tick counts milliseconds: a delay of 3 puts the read
    // at tick 3000 or later.
    EXPECT_GE(client->Calls()[0].tick, 3000u);
}

TEST_F(SchedulerThreadTest, SubscriptionsAnswerThroughTheirCompletion)
{
    // A success adds 1 and a failure 100, so the sum tells the outcomes apart. Subscribing a and
    // swapping it for b give 2, and unsubscribing the unknown object gives 100, together 102. The
    // calls themselves return true even for the one that fails later, because they only report
    // that the request was taken.
    std::atomic<int> results{0};
    EXPECT_TRUE(ao->Subscribe({&a}, [&](bool ok) { results += ok ? 1 : 100; }));
    EXPECT_TRUE(ao->ChangeSubscription({&b}, {&a}, [&](bool ok) { results += ok ? 1 : 100; }));
    EXPECT_TRUE(ao->Unsubscribe({&missing}, [&](bool ok) { results += ok ? 1 : 100; }));
    EXPECT_TRUE(ao->UnsubscribeAll());
    EXPECT_TRUE(Eventually([&] { return results.load() == 102; }));
}

TEST_F(SchedulerThreadTest, OnlyChangesFromOtherThreadsBecomeImplicitWrites)
{
    EXPECT_TRUE(ao->Activate(0)->Get());
    auto observer = MakeObserver(&a);
    // The hook runs on the scheduler thread while it serves the read. The change it reports must
    // be dropped, or each value read would be sent straight back to the device.
    client->SetHook([&](const FakeClient::Call& call) {
        if (call.op == 'R') {
            observer.OnChanged(); // a value assigned by a read
        }
    });
    EXPECT_TRUE(ao->Read({&a}, {})->Get());
    // The same call from the test thread counts as a change by the program and must become the
    // write W1. It returns no future, hence the polling below.
    observer.OnChanged();
    EXPECT_TRUE(Eventually([&] { return client->Trace() == "R1 W1"; })) << client->Trace();
    observer.SetEnabled(false);
    observer.OnChanged();
    // Waiting for this read gives a write wrongly queued by the disabled observer the chance to
    // show up in the trace before it is compared.
    EXPECT_TRUE(ao->Read({&b}, {})->Get());
    EXPECT_EQ(client->Trace(), "R1 W1 R2");
}

// A tag served by two communications: what the second one reads into the shared object must
// not go out to the first one's PLC, nor what a thread copying PLC values stores.
TEST_F(SchedulerThreadTest, ValuesReadByAnotherCommunicationAreNotWritten)
{
    EXPECT_TRUE(ao->Activate(0)->Get());
    auto otherClient = std::make_shared<FakeClient>();
    auto other = std::make_shared<AO>(std::make_shared<AO::RunnerType>(otherClient, proxy));
    // Both schedulers register the same object a, so the observer that belongs to ao also sees
    // what other reads into it.
    other->RegisterTag(Block(Leaf(&a, 1, 1 | 2)));
    other->RegistrationFinished();
    EXPECT_TRUE(other->Activate(0)->Get());
    auto observer = MakeObserver(&a);
    // This change arrives on the thread of other, not on that of ao. Ignoring only ao's own thread
    // would let it through as a write.
    otherClient->SetHook([&](const FakeClient::Call& call) {
        if (call.op == 'R') {
            observer.OnChanged();
        }
    });
    EXPECT_TRUE(other->Read({&a}, {})->Get());
    {
        // While this scope lives, changes made on the test thread count as PLC values, so the
        // OnChanged inside it must not queue a write.
        kc::Scheduler::PlcValueScope copying;
        observer.OnChanged();
    }
    EXPECT_TRUE(ao->Read({&b}, {})->Get());
    EXPECT_EQ(client->Trace(), "R2");
    observer.OnChanged(); // the scope has ended: an operator's change is written again
    EXPECT_TRUE(Eventually([&] { return client->Trace() == "R2 W1"; })) << client->Trace();
    // The hook refers to the local observer, so the thread that calls it is ended before the
    // observer is destroyed.
    other.reset();
}

TEST_F(SchedulerThreadTest, DestructionProcessesEveryQueuedRequest)
{
    EXPECT_TRUE(ao->Activate(0)->Get());
    // With the thread suspended, the 100 reads pile up behind it. Nothing resumes it, so the
    // destructor has to get past the suspension by itself.
    EXPECT_TRUE(ao->Suspend());
    std::atomic<int> done{0};
    for (int i = 0; i < 100; ++i) {
        ao->Read({&a}, [&](bool ok) { done += ok ? 1 : 0; });
    }
    ao.reset();
    // The count is checked without waiting: the reset may return only when all 100 reads are
    // served and their completions have run.
    EXPECT_EQ(done.load(), 100);
    EXPECT_EQ(client->Count(), 100u);
}

TEST_F(SchedulerThreadTest, ASuspendedThreadServesNothingUntilResumedAsOftenAsSuspended)
{
    EXPECT_TRUE(ao->Activate(0)->Get());
    EXPECT_TRUE(ao->Suspend());
    EXPECT_TRUE(ao->Suspend());
    std::atomic<bool> read{false};
    // Get blocks until the read is served, so it needs a thread of its own while the test thread
    // resumes the scheduler.
    std::thread reader([&] { read = ao->Read({&a}, {})->Get(); });
    // Suspensions are counted: after two of them, one Resume still leaves the thread suspended.
    EXPECT_TRUE(ao->Resume());
    // The pause gives a thread that was resumed too early time to serve the read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(read.load());
    EXPECT_EQ(client->Count(), 0u);
    EXPECT_TRUE(ao->Resume());
    reader.join();
    EXPECT_TRUE(read.load());
}

TEST_F(SchedulerThreadTest, ADeadSchedulerAnswersEveryRequestAtOnce)
{
    EXPECT_TRUE(ao->Activate(0)->Get());
    // The exception from the client ends the scheduler thread. The read that met it is still
    // answered, with false, and the error is published once.
    client->ThrowOnNextRequest(true);
    EXPECT_FALSE(ao->Read({&a}, {})->Get());
    EXPECT_EQ(errors->Count("Encountered fatal thread error: client broke"), 1u);

    // Here a failure adds 1 and a success 100, so 2 means that the read and the subscription both
    // failed. The subscription is not waited for, so its completion must have run before Subscribe
    // returned.
    std::atomic<int> completions{0};
    EXPECT_FALSE(ao->Read({&a}, [&](bool ok) { completions += ok ? 100 : 1; })->Get());
    EXPECT_FALSE(ao->Write({&a}, {})->Get());
    ao->Subscribe({&a}, [&](bool ok) { completions += ok ? 100 : 1; });
    EXPECT_EQ(completions.load(), 2);
    EXPECT_FALSE(ao->GetIOMode(&a));
    EXPECT_FALSE(ao->Activate(0)->Get());
    // Calls without an answer must also return normally once the thread has gone.
    ao->RegisterTag(Block(Leaf(&missing, 3, 1)));
    ao->SetName("after");
    ao.reset(); // returns: no waiting for a thread that has gone
    EXPECT_EQ(client->Count(), 0u) << "the request that broke the thread never reached the device";
}

} // namespace
