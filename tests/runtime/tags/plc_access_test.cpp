/*
 * Drives the PlcAccess singleton against fake communications that record their calls and answer as
 * the test tells them. The fixture installs a record of eight communications but sets the count to
 * three, so a value's mask, the count and the record can be told apart as limits. The tests follow
 * synchronous and asynchronous transfers, read lists, commands and the joined data sync down to
 * the calls the fakes saw. BoundedReadTest adds time limits for the reads of chosen threads, and
 * the last tests follow a driver error through the task queue to the message hub.
 */
#include <services/SystemMessageHub.h>
#include <support/FakeCommunication.h>
#include <support/SystemMessageRecorder.h>

#include <tags/AssignAndSyncWrite.h>
#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>
#include <tags/Subscriptions.h>

#include <datamodel/Data.h>
#include <error/MessageAbs.h>
#include <services/TaskQueue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Tag {
namespace {

using Halyard::Test::FakeCommunication;
using Halyard::Test::FakeCommunicationRecord;

// Three communications by default; communication index 2 has manager number 1, as after a failed
// creation of communication 1.
class PlcAccessTest : public ::testing::Test
{
protected:
    PlcAccessTest() : record(std::make_shared<FakeCommunicationRecord>())
    {
        for (std::uint8_t i = 0; i < 8; ++i) {
            // The indexes 0 to 7 get the manager numbers 0, 1, 1, 2, 3, 4, 5, 6. From index 2 on
            // the two differ, so code that mixes them up reaches the wrong communication.
            comms.push_back(record->Add(i, i < 2 ? i : i - 1));
        }
        access.SetCommunicationRecord(record);
        // Communications 3 to 7 are in the record but beyond the count; a call that reaches one of
        // them shows that the count was ignored.
        access.SetNumberOfCommunications(3);
    }
    ~PlcAccessTest() override
    {
        // PlcAccess is a singleton and outlives the fixture, so what a test set has to be taken
        // back before the next one starts.
        access.SetNumberOfCommunications(0);
        access.SetCommunicationRecord(nullptr);
        access.SetAssignAndSyncWriteService(nullptr);
    }

    // Which communications saw a transfer.
    std::vector<int> Touched() const
    {
        std::vector<int> touched;
        for (std::size_t i = 0; i < comms.size(); ++i) {
            if (!comms[i]->Calls().empty()) {
                touched.push_back(static_cast<int>(i));
            }
        }
        return touched;
    }

    PlcAccess& access = PlcAccess::Instance();
    std::shared_ptr<FakeCommunicationRecord> record;
    std::vector<std::shared_ptr<FakeCommunication>> comms;
    NumericValueImpl<int> value{0};
};

TEST_F(PlcAccessTest, AValueIsTransferredOnlyByTheCommunicationsOfItsMaskBelowTheCount)
{
    struct Case
    {
        std::uint8_t mask;
        std::vector<int> touched;
    };
    // Bit i of the mask selects communication i: 0x05 is bits 0 and 2. 0x20 is bit 5, which exists
    // in the record but is not below the count of 3, and 0xFF is cut down to 0, 1 and 2.
    const Case cases[] = {
        {0x00, {}}, {0x01, {0}}, {0x05, {0, 2}}, {0x20, {}}, {0xFF, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.mask});
        for (auto& comm : comms) {
            // The fakes live through all cases, so the calls of the previous case would otherwise
            // be counted again.
            comm->calls.clear();
        }
        value.SetCommunicationMask(c.mask);
        // Also true for the masks 0x00 and 0x20, where no communication is asked: nothing to
        // transfer is not a failure.
        EXPECT_TRUE(access.ReadValue(&value));
        EXPECT_EQ(Touched(), c.touched);
        for (int i : c.touched) {
            ASSERT_EQ(comms[i]->Calls().size(), 1u);
            EXPECT_EQ(comms[i]->Calls()[0].what, "read");
            EXPECT_EQ(comms[i]->Calls()[0].list, kc::Core::DataList{value.GetData()});
        }
    }
}

// A list of values is read with one transfer per communication that serves any of them, each
// value once; a failed communication does not keep the next from being read.
TEST_F(PlcAccessTest, AListOfValuesIsReadOncePerCommunicationAlsoAfterAFailure)
{
    NumericValueImpl<int> second{0};
    NumericValueImpl<int> internal{0};
    value.SetCommunicationMask(0x03);
    second.SetCommunicationMask(0x06);
    internal.SetCommunicationMask(0x01);
    // The flag alone keeps this value out of the transfers, although its mask names communication
    // 0.
    internal.SetFlag(Value::Internal, true);
    value.SetFlag(Value::Internal, false);
    second.SetFlag(Value::Internal, false);
    // Each entry is the result of one transfer; once the entries are used up, the fake reports
    // success again.
    comms[0]->results = {false};
    // The null and the second mention of value are skipped. Masks 0x03 and 0x06 overlap in bit 1,
    // so communication 1 gets both values in one list, while 0 and 2 get one value each.
    EXPECT_FALSE(access.ReadValues({&value, &internal, nullptr, &second, &value}));
    EXPECT_EQ(Touched(), (std::vector<int>{0, 1, 2}));
    const kc::Core::DataList expected[] = {
        {value.GetData()}, {value.GetData(), second.GetData()}, {second.GetData()}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(comms[i]->Calls().size(), 1u) << i;
        EXPECT_EQ(comms[i]->Calls()[0].list, expected[i]) << i;
    }
    EXPECT_TRUE(access.ReadValues({&value, &second}));
    EXPECT_TRUE(access.ReadValues({&internal, nullptr})) << "nothing to read";
    // One read from each of the first two calls; the list with just the internal value and a null
    // added none.
    EXPECT_EQ(comms[0]->Calls().size(), 2u);
}

TEST_F(PlcAccessTest, AFailedTransferIsNeverReportedAsSuccess)
{
    value.SetCommunicationMask(0x05);
    // Communication 0 succeeds and 2 fails: one failure among the communications of the mask
    // decides the result.
    comms[2]->results = {false};
    EXPECT_FALSE(access.WriteValue(&value));
    comms[0]->results = {false};
    EXPECT_FALSE(access.ReadValue(&value));
    EXPECT_TRUE(access.WriteValue(&value));
    // A null value on its own is a failure, unlike a null inside a list, which is skipped.
    EXPECT_FALSE(access.ReadValue(nullptr));
    EXPECT_FALSE(access.WriteValue(nullptr));

    comms[1]->results = {false};
    EXPECT_FALSE(access.PriorityWriteSync(1, {value.GetData()}));
    // Index 3 equals the count and is refused before the transfer, although the record holds such
    // a communication.
    EXPECT_FALSE(access.PriorityReadSync(3, {value.GetData()}));
    EXPECT_TRUE(comms[3]->Calls().empty());
}

TEST_F(PlcAccessTest, NothingToTransferCountsAsSuccessEvenWithoutCommunication)
{
    auto sparse = std::make_shared<FakeCommunicationRecord>();
    // The new record is empty while the count stays 3, so index 1 is in range but has no
    // communication behind it.
    access.SetCommunicationRecord(sparse);
    EXPECT_TRUE(access.PriorityWriteSync(1, {}));
    EXPECT_TRUE(access.PriorityReadSync(1, {}));
    EXPECT_FALSE(access.PriorityWriteSync(1, {value.GetData()}));
    // The range is checked before the list: index 3 fails even with nothing to write.
    EXPECT_FALSE(access.PriorityWriteSync(3, {}));
}

TEST_F(PlcAccessTest, WriteValueAndNotifyDropsPendingImplicitWritesOnlyAfterASuccessfulWrite)
{
    value.SetCommunicationMask(0x03);
    comms[1]->results = {false};
    EXPECT_FALSE(access.WriteValueAndNotify(&value));
    // The command is decided per communication: 0 took the value and is told so, while 1 failed
    // and is not, although the call as a whole reports a failure.
    EXPECT_EQ(comms[0]->CommandNames(), std::vector<std::string>{"written"});
    EXPECT_EQ(comms[0]->commands[0].list, kc::Core::DataList{value.GetData()});
    EXPECT_TRUE(comms[1]->CommandNames().empty());
    EXPECT_TRUE(access.WriteValueAndNotify(&value));
}

TEST_F(PlcAccessTest, CommunicationsAreReachedByTheirRecordedManagerNumberNeverByTheirIndex)
{
    // The finder answers with the communication index of the proxy it is given.
    EXPECT_EQ(CommunicationIndexFinder(kc::CommunicationProxy(comms[2])), 2);
    EXPECT_EQ(record->GetManagerNumber(2), 1);
    // Bit 2 means index 2, whose manager number is 1. Taking one for the other would show up as
    // communication 1 in Touched().
    value.SetCommunicationMask(0x04);
    EXPECT_TRUE(access.WriteValue(&value));
    EXPECT_EQ(Touched(), std::vector<int>{2});

    try {
        // This communication was never added to the record, so it has no index to return. The
        // finder throws rather than return a number that could be taken for a real one.
        CommunicationIndexFinder(kc::CommunicationProxy(std::make_shared<FakeCommunication>()));
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "CommunicationIndexFinder: Cannot find communication");
    }
    EXPECT_THROW(CommunicationIndexFinder(kc::CommunicationProxy()), std::logic_error);
}

TEST_F(PlcAccessTest, SubscriptionsReachTheCommunicationOfTheIndexNotOfTheManagerNumber)
{
    SubscriptionsHalyard subscriptions;
    // The subscriptions keep a count of their own; it is set to the same 3 as in PlcAccess.
    subscriptions.SetCommunicationCount(3);
    value.SetCommunicationMask(0x04);
    subscriptions.Add(&value);
    subscriptions.Commit();
    // Commit calls every communication below the count. Those without a value, 0 and 1 here, get
    // an empty list rather than no call.
    for (int i : {0, 1, 2}) {
        ASSERT_EQ(comms[i]->Calls().size(), 1u) << i;
        EXPECT_EQ(comms[i]->Calls()[0].what, "subscribe");
        EXPECT_EQ(comms[i]->Calls()[0].list.size(), i == 2 ? 1u : 0u) << i;
    }
    EXPECT_EQ(comms[2]->Calls()[0].list, kc::Core::DataList{value.GetData()});
    subscriptions.Remove(&value);
}

TEST_F(PlcAccessTest, ReadListsKeepFrontInsertionOrderAndTheirKinds)
{
    NumericValueImpl<int> v(1);
    NumericValueImpl<int> w(2);
    NumericValueImpl<int> s(3);
    v.SetCommunicationMask(0x03);
    w.SetCommunicationMask(0x03);
    s.SetCommunicationMask(0x02);
    // The value goes into the list of each communication in its mask, at the front: v first and w
    // second gives w, v.
    access.AddErrorRefreshValue(&v, true);
    access.AddErrorRefreshValue(&w, true);
    // The three calls differ just in their first argument. They leave s once in the error refresh
    // list, behind w and v although it was added last, and once in the string list. Its mask 0x02
    // keeps it out of the lists of communication 0.
    access.AddValueToReadLists(1, &s);
    access.AddValueToReadLists(12, &s);
    access.AddValueToReadLists(7, &s);
    // Null values are ignored, as the list contents below confirm.
    access.AddValueToReadLists(1, nullptr);
    access.AddErrorRefreshValue(nullptr, true);

    EXPECT_EQ(access.GetErrorRefreshList(0), (kc::Core::DataList{w.GetData(), v.GetData()}));
    EXPECT_EQ(access.GetErrorRefreshList(1),
              (kc::Core::DataList{w.GetData(), v.GetData(), s.GetData()}));
    EXPECT_EQ(access.GetStringList(1), kc::Core::DataList{s.GetData()});
    EXPECT_TRUE(access.GetStringList(0).empty());

    int answers = 0;
    // Success adds 1 and failure 100, so a total of 1 proves a single successful completion; two
    // successes would give 2.
    EXPECT_TRUE(access.StartErrorRefresh(kc::CommunicationProxy(comms[1]),
                                         [&](bool ok) { answers += ok ? 1 : 100; }));
    EXPECT_EQ(answers, 1);
    ASSERT_EQ(comms[1]->Calls().size(), 1u);
    EXPECT_EQ(comms[1]->Calls()[0].what, "read async");
    EXPECT_EQ(comms[1]->Calls()[0].list, access.GetErrorRefreshList(1));
    // An empty completion is accepted; the read is started all the same.
    EXPECT_TRUE(access.StartReadAllStrings(kc::CommunicationProxy(comms[1]), {}));
    EXPECT_EQ(comms[1]->Calls()[1].list, kc::Core::DataList{s.GetData()});
    // Communication 4 is known, but has no list.
    EXPECT_THROW(access.StartErrorRefresh(kc::CommunicationProxy(comms[4]), {}), std::out_of_range);
}

TEST_F(PlcAccessTest, AsynchronousCallsOutOfRangeNeverCallTheCompletion)
{
    int called = 0;
    // The return value is the only sign of a refusal here: a caller that waits for the completion
    // after false would wait forever.
    EXPECT_FALSE(access.PriorityReadAsync(3, {value.GetData()}, [&](bool) { ++called; }));
    EXPECT_FALSE(access.PriorityWriteAsync(3, {value.GetData()}, [&](bool) { ++called; }));
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(access.PriorityWriteAsync(2, {value.GetData()}, [&](bool) { ++called; }));
    EXPECT_EQ(called, 1);
}

TEST_F(PlcAccessTest, DataSyncCompletesOnceWithTheJoinedResult)
{
    std::vector<bool> answers;
    // The completion is held back until all three communications have answered; true, false and
    // true join to false.
    access.StartDataSync([&](bool ok) { answers.push_back(ok); });
    comms[0]->AnswerSync(true);
    comms[1]->AnswerSync(false);
    EXPECT_TRUE(answers.empty());
    comms[2]->AnswerSync(true);
    EXPECT_EQ(answers, std::vector<bool>{false});

    // A second sync starts from scratch, so the failure of the first does not carry over into its
    // result.
    access.StartDataSync([&](bool ok) { answers.push_back(ok); });
    for (int i = 0; i < 3; ++i) {
        comms[i]->AnswerSync(true);
    }
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(PlcAccessTest, DataSyncCompletesWhenACommunicationRefusesOrIsMissing)
{
    std::vector<bool> answers;
    // Refuses without calling its completion.
    comms[0]->executeResult = false;
    comms[1]->syncAnswersAtOnce = true;
    // When this returns, two of three answers are in: the refusal of 0 counts as a failed answer,
    // and 1 has answered during the call. Communication 2 supplies the third.
    access.StartDataSync([&](bool ok) { answers.push_back(ok); });
    comms[2]->AnswerSync(true);
    EXPECT_EQ(answers, std::vector<bool>{false});
    // Refuses after calling it: still once.
    comms[0]->pendingSyncs.front()(false);
    EXPECT_EQ(answers, std::vector<bool>{false});

    // The count is still 3 but no communication can be found. Each missing one counts as failed,
    // so the completion comes at once with false.
    access.SetCommunicationRecord(std::make_shared<FakeCommunicationRecord>());
    access.StartDataSync([&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));

    // With no communications there is nothing to wait for, and the sync completes at once with
    // true.
    access.SetNumberOfCommunications(0);
    access.StartDataSync([&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
}

TEST(CallbackCollectorTest, CompletionsFromManyThreadsCallTheFinalCompletionOnce)
{
    // Repeated because a race between the last two threads need not show in a single round.
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> calls{0};
        std::atomic<bool> result{false};
        auto collector = std::make_shared<CallbackCollector>(
            [&](bool ok) {
                ++calls;
                result = ok;
            },
            8);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            // Each thread holds its own shared pointer to the collector, which expects eight
            // answers; the eighth to arrive triggers the final completion.
            threads.emplace_back([collector] { collector->Add(true); });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        // A ninth answer comes too late: it must neither call the completion again nor turn the
        // result to false.
        collector->Add(false);
        EXPECT_EQ(calls.load(), 1);
        EXPECT_TRUE(result.load());
    }
}

TEST_F(PlcAccessTest, CommandsGoToTheCommunicationsOfTheMaskOrToAll)
{
    value.SetCommunicationMask(0x06);
    // Mask 0x06 is bits 1 and 2. True sends "hold" and false "release", and communication 0 gets
    // neither.
    access.SwitchValueCommand(&value, true);
    access.SwitchValueCommand(&value, false);
    EXPECT_TRUE(comms[0]->CommandNames().empty());
    EXPECT_EQ(comms[1]->CommandNames(), (std::vector<std::string>{"hold", "release"}));
    EXPECT_EQ(comms[2]->commands[0].data, value.GetData());

    // These two ignore the mask but not the count: communication 0 is reached although the value
    // does not name it, communication 3 is not.
    access.ExecuteOnAll();
    access.ExecuteOnAllOther();
    EXPECT_EQ(comms[0]->CommandNames(), (std::vector<std::string>{"all off", "all on"}));
    EXPECT_TRUE(comms[3]->CommandNames().empty());
}

// The GUI thread's synchronous reads: a communication known to be down is not asked at all, a
// silent one is waited for at most the bound, a budget bounds several reads together, and other
// threads wait for the answer as before.
class BoundedReadTest : public PlcAccessTest
{
protected:
    // Makes the test thread the one whose reads are bounded, with 1000 ms as the limit of a single
    // read.
    BoundedReadTest() { access.BoundReadsOf(std::this_thread::get_id(), 1000); }
    ~BoundedReadTest() override
    {
        // A default thread id belongs to no running thread, so this ends the bound for the
        // following tests.
        access.BoundReadsOf(std::thread::id(), 1000);
        for (std::uint8_t i = 0; i < 3; ++i) {
            // The states are local variables of the test bodies and are gone by now; PlcAccess
            // must not keep pointers to them.
            access.SetConnectionState(i, nullptr);
        }
        // The reads that were given up on are answered late: nobody waits for them any more.
        for (auto& comm : comms) {
            for (auto& completion : comm->pendingReads) {
                if (completion) {
                    completion(true);
                }
            }
        }
    }
    static long long MsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    }
    // The names tell the two ways of reading apart: a bounded read is an asynchronous one that is
    // waited for and shows as "read async", an unbounded one shows as "read".
    std::vector<std::string> Names(std::size_t i) const
    {
        std::vector<std::string> names;
        for (const auto& call : comms[i]->Calls()) {
            names.push_back(call.what);
        }
        return names;
    }
    kc::Core::DataList list{value.GetData()};
};

TEST_F(BoundedReadTest, ACommunicationKnownToBeDownIsNotAskedAndAConnectedOneIs)
{
    DataModel::Data<bool> state(false);
    access.SetConnectionState(1, &state);
    EXPECT_FALSE(access.PriorityReadSync(1, list));
    EXPECT_TRUE(comms[1]->Calls().empty());
    // The state is looked at on each read, so a change takes effect without registering it again.
    state.SetValue(true);
    EXPECT_TRUE(access.PriorityReadSync(1, list));
    EXPECT_EQ(Names(1), std::vector<std::string>{"read async"});
}

// A connected PLC that has not answered since its connection came up (a silent one) is only
// asked: nothing waits for it. Once it has answered, its reads are waited for again.
TEST_F(BoundedReadTest, AConnectedCommunicationThatNeverAnsweredIsAskedWithoutAWait)
{
    DataModel::Data<bool> state(true);
    access.SetConnectionState(0, &state);
    // The fake keeps the completion instead of calling it, so a read that waited here would last
    // the full 1000 ms.
    comms[0]->keepReadCompletions = true;
    comms[0]->answered = false;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(access.PriorityReadSync(0, list));
    EXPECT_LT(MsSince(start), 500) << "the bound is 1000 ms";
    // Asked for all the same, with nobody waiting for the answer.
    EXPECT_EQ(Names(0), std::vector<std::string>{"read async"});
    ASSERT_EQ(comms[0]->pendingReads.size(), 1u);
    comms[0]->pendingReads.clear();

    comms[0]->answered = true;
    comms[0]->keepReadCompletions = false;
    EXPECT_TRUE(access.PriorityReadSync(0, list));
    // Without a connection state nothing tells whether the PLC is up: the bound applies.
    access.SetConnectionState(0, nullptr);
    comms[0]->answered = false;
    // The fake answers at once again, so true shows that the answer was waited for although the
    // PLC counts as not having answered yet.
    EXPECT_TRUE(access.PriorityReadSync(0, list));
}

TEST_F(BoundedReadTest, ASilentCommunicationIsWaitedForAtMostTheBound)
{
    access.BoundReadsOf(std::this_thread::get_id(), 200);
    comms[0]->keepReadCompletions = true;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(access.PriorityReadSync(0, list));
    const auto took = MsSince(start);
    // The lower limit proves that the read did wait for its 200 ms, the upper one that it did not
    // fall back to the 1000 ms of the fixture.
    EXPECT_GE(took, 150);
    EXPECT_LT(took, 900);
    // The read stays asked for: its values arrive when the PLC answers.
    ASSERT_EQ(comms[0]->pendingReads.size(), 1u);
    // The read that passed this completion has long returned, so the completion must not depend on
    // anything that ended with that call.
    comms[0]->pendingReads.front()(true);
    comms[0]->pendingReads.clear();
    // An answer in time is the read's result.
    comms[0]->keepReadCompletions = false;
    // A negative answer in time is passed on as the result; it is not mistaken for a timeout, and
    // the next read succeeds.
    comms[0]->results = {false};
    EXPECT_FALSE(access.PriorityReadSync(0, list));
    EXPECT_TRUE(access.PriorityReadSync(0, list));
}

TEST_F(BoundedReadTest, ABudgetBoundsAllReadsMadeWhileItLives)
{
    comms[0]->keepReadCompletions = true;
    comms[1]->keepReadCompletions = true;
    const auto start = std::chrono::steady_clock::now();
    {
        const PlcAccess::ReadBudget budget(std::chrono::milliseconds(300));
        // This read can use up the whole 300 ms, which leaves nothing for the two after it. All
        // three together take about 300 ms instead of 3000.
        EXPECT_FALSE(access.PriorityReadSync(0, list));
        EXPECT_FALSE(access.PriorityReadSync(1, list));
        // Nothing left: the read is still asked for, without a wait.
        EXPECT_FALSE(access.PriorityReadSync(0, list));
    }
    EXPECT_LT(MsSince(start), 900) << "each read on its own would have waited 1000 ms";
    // The first and the third read, both still unanswered: a spent budget shortens the wait but
    // does not drop the request.
    EXPECT_EQ(comms[0]->pendingReads.size(), 2u);
    EXPECT_EQ(Names(0), (std::vector<std::string>{"read async", "read async"}));
}

TEST_F(BoundedReadTest, OtherThreadsWaitForTheAnswer)
{
    DataModel::Data<bool> down(false);
    access.SetConnectionState(0, &down);
    bool result = false;
    // Only the test thread was named to BoundReadsOf, so this thread asks although the state says
    // down, and it gets the fake's answer.
    std::thread other([&] { result = access.PriorityReadSync(0, list); });
    other.join();
    EXPECT_TRUE(result) << "the state only spares the GUI thread its wait";
    EXPECT_EQ(Names(0), std::vector<std::string>{"read"});
}

// A worker that opens the scope (a printout reading its page) is spared as the GUI thread is,
// and only while the scope lives.
TEST_F(BoundedReadTest, AnotherThreadInABoundedScopeIsBoundedAsTheGuiThread)
{
    DataModel::Data<bool> down(false);
    access.SetConnectionState(0, &down);
    comms[1]->keepReadCompletions = true;
    // The results start as the opposite of what is expected, so a read that never stored its
    // result fails the test.
    bool downResult = true, silentResult = true, afterScope = false;
    long long took = 0;
    std::thread worker([&] {
        {
            // Bounds the thread that creates it until the end of the block; the fixture's bound
            // covers the test thread, not this worker.
            const PlcAccess::BoundedReads bounded;
            downResult = access.PriorityReadSync(0, list);
            const auto start = std::chrono::steady_clock::now();
            const PlcAccess::ReadBudget budget(std::chrono::milliseconds(200));
            silentResult = access.PriorityReadSync(1, list);
            took = MsSince(start);
        }
        comms[1]->keepReadCompletions = false;
        // Communication 0 is still marked as down, but outside the scope that no longer matters.
        // This is the single "read" found below, since the read inside the scope asked nothing.
        afterScope = access.PriorityReadSync(0, list);
    });
    worker.join();
    EXPECT_FALSE(downResult);
    EXPECT_FALSE(silentResult);
    EXPECT_LT(took, 900) << "the read waited past its budget";
    EXPECT_TRUE(afterScope) << "past the scope the worker waits for the answer again";
    EXPECT_EQ(Names(0), std::vector<std::string>{"read"});
    EXPECT_EQ(Names(1), std::vector<std::string>{"read async"});
}

// A read in a scope with a stop gives up as soon as the stop says so, well before its bound; a
// scope inside it without a stop of its own keeps it.
TEST_F(BoundedReadTest, AStoppedScopeEndsAWaitingReadAtOnce)
{
    comms[0]->keepReadCompletions = true;
    std::atomic<bool> stop{false};
    bool result = true;
    long long took = 0;
    std::thread worker([&] {
        const PlcAccess::BoundedReads outer([&] { return stop.load(); });
        const PlcAccess::BoundedReads inner;
        const auto start = std::chrono::steady_clock::now();
        result = access.PriorityReadSync(0, list);
        took = MsSince(start);
    });
    // Gives the worker time to enter its wait, so that the stop has to end a read already under
    // way, some 900 ms before its bound.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.store(true);
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_LT(took, 900) << "the read waited for its bound of 1000 ms";
    EXPECT_EQ(Names(0), std::vector<std::string>{"read async"});
}

// Carries one text under the default language, which is what the reporter is expected to pick up.
class TextMessage final : public kc::Error::MessageAbs
{
public:
    explicit TextMessage(const std::string& text)
        : MessageAbs(static_cast<kc::Error::ECL>(2), kc::Error::NoECN)
    {
        AddMessage(kc::Error::Language::Default, text);
    }
};

TEST(ErrorReporterTest, ADriverErrorBecomesCommunicationDisturbedOnTheGuiThread)
{
    Halyard::Test::SystemMessageRecorder messages;
    ErrorReporter reporter;
    std::thread driver([&] {
        // Called on the driver thread, this only posts to the task queue, so no message is
        // recorded until the test thread runs it. The null message after it leaves no trace: two
        // calls, one message.
        reporter.Notify(std::make_shared<TextMessage>("Connection refused"));
        reporter.Notify(nullptr);
    });
    driver.join();
    EXPECT_TRUE(messages.All().empty());
    // The reporter is given no queue; it posts to the process-wide one, so that is the one to run.
    Tiller::Utility::TaskQueue::Instance().Run();
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_EQ(messages.All()[0].number, 20);
    EXPECT_EQ(messages.All()[0].text, "Communication disturbed: 'Connection refused' !");
}

TEST(ErrorReporterTest, ADaemonForwardsTheErrorToItsWebServerProcesses)
{
    Halyard::Test::SystemMessageRecorder messages;
    std::vector<std::string> forwarded;
    // The forwarder receives the number and the driver's bare text, not the finished sentence
    // shown locally, together with the informational flag, which is 0 for an error.
    SystemMessage::Hub::Instance().SetForwarder(
        [&](int number, const std::string& text, bool informational, SystemMessage::Action) {
            forwarded.push_back(std::to_string(number) + " " + text + " " +
                                std::to_string(informational));
        });
    ErrorReporter reporter;
    reporter.Notify(std::make_shared<TextMessage>("Connection refused"));
    EXPECT_TRUE(forwarded.empty()) << "forwarded from the GUI thread's queue";
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(forwarded, std::vector<std::string>{"20 Connection refused 0"});
    // Forwarding comes in addition to the local message and does not replace it.
    EXPECT_EQ(messages.All().size(), 1u);
}

} // namespace
} // namespace Tag
