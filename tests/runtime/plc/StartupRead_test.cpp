/*
 * Runs the communications starter against fake communications and follows its start-up read from
 * the first request to the system value that reports the end. ArrayOf prepares rows, data and
 * registrations, and Start turns them into a table and a plan and starts the starter, so they are
 * called in that order. From then on the test thread has to run the queue itself, in RunQueueUntil
 * or in a loop of its own. The fakes record their calls and answer as their results say, while
 * retry pauses pass when a test advances the manual clock.
 */
#include "PlcFixture.h"

#include <plc/StartupRead.h>

#include <support/FakeCommunication.h>
#include <support/ManualClock.h>
#include <support/SystemMessageRecorder.h>

#include <services/ShutdownHooks.h>
#include <services/TaskQueue.h>
#include <tags/NumericValue.h>
#include <tags/SlaveSyncer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::FakeCommunication;
using Halyard::Test::MakeRow;
using Halyard::Test::NumericAddress;
using Halyard::Test::Registration;
using Plc::NoIndex;

// count communications answered by fakes; the test thread plays the GUI thread and runs the
// queue, the pauses run on a manual clock.
class StartupReadTest : public ::testing::Test
{
protected:
    // The syncer's function looks a communication up when it is called, so it may be set up before
    // the vector is filled. An index beyond the vector gives an empty proxy.
    explicit StartupReadTest(std::uint8_t count = 3, bool commOff = false)
        : runtime(commOff, false, false, false), builder(count), set(runtime, builder, count),
          syncer([this](std::uint8_t i) {
              return i < communications.size() ? kc::CommunicationProxy(communications[i])
                                               : kc::CommunicationProxy();
          })
    {
        for (std::uint8_t i = 0; i < count; ++i) {
            communications.push_back(std::make_shared<FakeCommunication>());
            set.SetCreator(i, std::make_shared<Halyard::Test::AddressingCreator>());
            // Project number and manager number are the same here, since no creation fails.
            set.SetCommunication(i, i, kc::CommunicationProxy(communications.back()));
            systemValues.push_back(Tag::Value::Create(std::uint32_t{0}));
            runtime.AddSystemValue(112 + i, systemValues.back().Get());
        }
        // Rows name these by index: {0, NoIndex, 1} means register 100 on communication 0, nothing
        // on 1 and register 200 on 2.
        addresses = {NumericAddress(100), NumericAddress(200)};
    }
    // Ends the worker while the fakes, the queue and the clock it may be using still exist.
    ~StartupReadTest() override { Tiller::Utility::ShutdownHooks::Instance().RunAll(); }

    // Builds a new table from the present rows and drops the one before, so a reference from an
    // earlier call is no longer valid.
    const Plc::CommunicationTable& Table()
    {
        table = std::make_unique<Plc::CommunicationTable>(set, Plc::SpecialTagRows{}, rows,
                                                          addresses, areas);
        return *table;
    }
    // An array row of n elements, read at start-up on communication 0.
    void ArrayOf(std::size_t n, std::vector<std::uint32_t> rowAddresses = {0})
    {
        rows = {MakeRow(static_cast<std::uint16_t>(n), std::move(rowAddresses))};
        for (std::size_t k = 0; k < n; ++k) {
            // Element k starts with the value k. The deque keeps the addresses of its elements
            // while it grows, and the registrations and the tests' comparisons depend on these
            // pointers.
            data.emplace_back(static_cast<int>(k));
            registrations.push_back(Registration(0, static_cast<std::int32_t>(k), &data.back()));
        }
    }
    void Start(std::vector<std::uint8_t> tagMasks)
    {
        // Masks, plan and table are kept as members because the starter goes on working after this
        // method returns.
        masks = std::move(tagMasks);
        plan = Plc::TagRegistrationPlan();
        // Table() has to run first: it creates the table that the starter is given below.
        Plc::TagRegistrationPlan::Build(Table(), plan, registrations);
        starter = std::make_unique<Plc::CommunicationsStarter>(
            *table, plan, masks,
            Plc::CommunicationsStarter::Options{
                [this](const Plc::CommunicationTable&) { ++startupCommands; }, &queue, &syncer});
        starter->Start();
    }
    // Runs the GUI thread's queue until the condition holds (false after ten seconds).
    template <typename Condition> bool RunQueueUntil(Condition condition)
    {
        // Real time, not the manual clock: that one stands still unless a test moves it, and the
        // limit would not be reached.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            queue.Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Counts the objects of every recorded call, writes included, so the sizes are those of reads
    // just where a communication was not written to.
    std::vector<std::size_t> ReadSizes(std::uint8_t i) const
    {
        std::vector<std::size_t> sizes;
        for (const auto& call : communications[i]->Calls()) {
            sizes.push_back(call.list.size());
        }
        return sizes;
    }
    std::uint32_t Synchronised(std::uint8_t i) const { return systemValues[i]->AsUInt32(); }

    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock scopedClock{clock};
    Halyard::Test::SystemMessageRecorder messages;
    RuntimeImpl runtime;
    Halyard::Test::FakeCommBuilder builder;
    Plc::CommunicationSet set;
    std::vector<std::shared_ptr<FakeCommunication>> communications;
    std::vector<Tag::Value::OwnedPtr> systemValues;
    std::vector<Plc::TagRow> rows;
    std::vector<Plc::AddressRecord> addresses;
    std::vector<std::string> areas{"R"};
    std::unique_ptr<Plc::CommunicationTable> table;
    std::deque<DataModel::Data<int>> data;
    std::vector<Plc::TagRegistration> registrations;
    Plc::TagRegistrationPlan plan;
    std::vector<std::uint8_t> masks;
    Tiller::Utility::TaskQueue queue;
    kc::Feature::detail::SlaveSyncer syncer;
    // Destroyed before the queue, the syncer, the plan and the masks, which are declared above it
    // and which it was given.
    std::unique_ptr<Plc::CommunicationsStarter> starter;
    int startupCommands = 0;
};

// The communication groups one list into blocks that never overlap; chunks of it would.
TEST_F(StartupReadTest, ManyObjectsAreReadAsOneListFirst)
{
    ArrayOf(250);
    // One mask for the row, not one for each of its 250 elements; bit 0 stands for communication
    // 0.
    Start({0x01});
    ASSERT_TRUE(RunQueueUntil([&] { return Synchronised(0) == 1; }));
    EXPECT_EQ(ReadSizes(0), (std::vector<std::size_t>{250}));
    EXPECT_EQ(startupCommands, 1);
    // Nothing to read or sync on the others: done at once.
    EXPECT_EQ(Synchronised(1), 1u);
    EXPECT_EQ(Synchronised(2), 1u);
}

// After a failed whole read the passes go in chunks of a hundred: a success restarts at the start
// of what is pending; the failed chunk waits for the next pass, 100 ms later on the process clock.
TEST_F(StartupReadTest, AfterAFailedWholeReadAFailingChunkIsRetriedAloneAfterThePause)
{
    ArrayOf(250);
    // One result for each call in turn: the whole list fails, 0 to 99 succeeds, 100 to 199 fails,
    // 200 to 249 succeeds, 100 to 199 fails again. The sixth call has no entry here and succeeds.
    communications[0]->results = {false, true, false, true, false};
    Start({0x01});
    ASSERT_TRUE(RunQueueUntil([&] { return communications[0]->Calls().size() == 1; }));
    const auto pause = [&] {
        // No further pass while the clock stands.
        const std::size_t before = communications[0]->Calls().size();
        // About 60 ms of real time with the queue running, enough for a pass that ignores the
        // manual clock to show itself.
        for (int i = 0; i < 30; ++i) {
            queue.Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(communications[0]->Calls().size(), before);
        EXPECT_EQ(Synchronised(0), 0u);
    };
    pause();
    // One step of the clock brings four more calls, as the chunks of a pass follow each other
    // without a pause.
    clock.AdvanceMs(100);
    ASSERT_TRUE(RunQueueUntil([&] { return communications[0]->Calls().size() == 5; }));
    const auto calls = communications[0]->Calls();
    EXPECT_EQ(calls[0].list.size(), 250u);
    EXPECT_EQ(calls[1].list.front(), &data[0]);
    EXPECT_EQ(calls[2].list.front(), &data[100]);
    EXPECT_EQ(calls[3].list.front(), &data[200]);
    EXPECT_EQ(calls[3].list.size(), 50u);
    // The success of the last 50 objects sent the pass back to the start of what was pending,
    // which is the failed chunk. Its second failure ends the pass, since nothing else is left.
    EXPECT_EQ(calls[4].list.front(), &data[100]);

    pause();
    clock.AdvanceMs(1000);
    ASSERT_TRUE(RunQueueUntil([&] { return Synchronised(0) == 1; }));
    // The succeeded chunks are not read again after the pause; the last call is the failed hundred
    // alone.
    EXPECT_EQ(ReadSizes(0), (std::vector<std::size_t>{250, 100, 100, 50, 100, 100}));
    EXPECT_EQ(communications[0]->Calls()[5].list.front(), &data[100]);
}

// Mask 5: registered on communications 0 and 2, master 0, read there and copied to slave 2.
TEST_F(StartupReadTest, SharedTagsAreReadFromTheMasterAndCopiedToTheSlave)
{
    // Address 0 serves the master and address 1 the slave; the middle entry leaves communication 1
    // out, matching bits 0 and 2 of the mask.
    ArrayOf(2, {0, NoIndex, 1});
    Start({0x05});
    ASSERT_TRUE(RunQueueUntil([&] { return Synchronised(2) == 1; }));
    // The slave: the read that holds its thread, the write, the read back.
    const auto calls = communications[2]->Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].what, "write async");
    // The write names the same data objects that the master's read filled, so its values reach the
    // slave without a copy in between.
    EXPECT_EQ(calls[1].list, (kc::Core::DataList{&data[0], &data[1]}));
    // The start-up read of communication 0, then the sync run's own read of the master.
    EXPECT_EQ(ReadSizes(0), (std::vector<std::size_t>{2, 2}));
}

TEST_F(StartupReadTest, AFailedMasterReadWritesNothingToTheSlave)
{
    ArrayOf(2, {0, NoIndex, 1});
    // The start-up read succeeds and the sync run's own read of the master fails.
    communications[0]->results = {true, false};
    Start({0x05});
    ASSERT_TRUE(RunQueueUntil([&] { return communications[0]->Calls().size() == 2; }));
    // That something does not happen can't be waited for, so the queue runs for a while to give a
    // wrong write the chance to appear.
    for (int i = 0; i < 30; ++i) {
        queue.Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(communications[2]->Calls().empty());
    EXPECT_EQ(Synchronised(2), 0u);
    // The master counts as done after its own read; the failed sync holds back the slave's value
    // alone.
    EXPECT_EQ(Synchronised(0), 1u);
}

TEST_F(StartupReadTest, ADisabledCommunicationIsNotReadButStillSynced)
{
    ArrayOf(3);
    communications[0]->enabled = false;
    Start({0x01});
    // The value still becomes 1, so whoever waits for it is not held up by a communication that is
    // switched off.
    ASSERT_TRUE(RunQueueUntil([&] { return Synchronised(0) == 1; }));
    EXPECT_TRUE(communications[0]->Calls().empty());
}

TEST_F(StartupReadTest, MasksThatDoNotMatchTheTagsCollectNothing)
{
    ArrayOf(3);
    // No mask for one row: the lists stay empty and one error is reported, yet the end is still
    // announced.
    Start({});
    ASSERT_TRUE(RunQueueUntil([&] { return Synchronised(0) == 1; }));
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{Plc::CommunicationsStarter::CollectError}));
    EXPECT_TRUE(communications[0]->Calls().empty());
}

// The PLC never answers: the stop hook aborts the wait and joins the worker.
TEST_F(StartupReadTest, TheStopHookEndsAWorkerThatWaitsForAnAnswer)
{
    ArrayOf(3);
    // The fake keeps the completions instead of calling them, which leaves the worker waiting.
    communications[0]->keepReadCompletions = true;
    Start({0x01});
    // The stop is worth testing once the request is out, so the test first waits for the recorded
    // call.
    ASSERT_TRUE(RunQueueUntil([&] { return communications[0]->Calls().size() == 1; }));
    Tiller::Utility::ShutdownHooks::Instance().RunAll();
    EXPECT_EQ(Synchronised(0), 0u);
    // The late answer finds the worker gone.
    communications[0]->pendingReads.front()(true);
    EXPECT_EQ(Synchronised(0), 0u);
}

TEST_F(StartupReadTest, TheStarterStopsItsWorkerWhenTheProjectGoes)
{
    ArrayOf(3);
    communications[0]->keepReadCompletions = true;
    Start({0x01});
    ASSERT_TRUE(RunQueueUntil([&] { return communications[0]->Calls().size() == 1; }));
    // Here the destructor has to end the wait, without the hooks being run first.
    starter.reset();
    communications[0]->pendingReads.front()(true);
    // Gives a completion that was wrongly passed on the time to come through the queue and set the
    // value.
    for (int i = 0; i < 50; ++i) {
        queue.Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(Synchronised(0), 0u);
}

class CommOffStartupReadTest : public StartupReadTest
{
protected:
    CommOffStartupReadTest() : StartupReadTest(3, true) {}
};

TEST_F(CommOffStartupReadTest, NothingIsReadButTheSyncListsAreFilled)
{
    ArrayOf(2, {0, NoIndex, 1});
    Start({0x05});
    // With commOff there is no end to wait for, as the values stay 0; a fixed time takes its
    // place.
    for (int i = 0; i < 20; ++i) {
        queue.Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The start-up commands are still given once, since they are what switches the communications
    // off.
    EXPECT_EQ(startupCommands, 1);
    for (std::uint8_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(communications[i]->Calls().empty()) << int{i};
        EXPECT_EQ(Synchronised(i), 0u) << int{i};
    }
    // The pair from master 0 is listed under its slave, 2, and the master itself has nothing to
    // copy.
    EXPECT_FALSE(syncer.HasNothingToSync(2));
    EXPECT_TRUE(syncer.HasNothingToSync(0));
}

class OneCommunicationStartupReadTest : public StartupReadTest
{
protected:
    OneCommunicationStartupReadTest() : StartupReadTest(1) {}
};

// With a single communication the read finishes as usual, and the syncer is not run at all.
TEST_F(OneCommunicationStartupReadTest, OneCommunicationHasNoSlaves)
{
    ArrayOf(2);
    Start({0x01});
    ASSERT_TRUE(RunQueueUntil([&] { return Synchronised(0) == 1; }));
    EXPECT_TRUE(syncer.HasNothingToSync(0));
    EXPECT_EQ(syncer.GetRunCount(), 0u);
}

} // namespace
