/*
 * Drives the PLC handshakes against fakes, without a real driver. A test stores a control word as
 * the PLC would and runs the task queue, which lets the service's modifier see the edge, set the
 * acknowledge in the status words and start the action through the handshake services. The fake
 * services keep the completions, so a test decides whether the action ends before or after the
 * request is withdrawn, and then checks the state name, the status bits and the status writes
 * sent. The date and time writer is a process-wide singleton with its own timing, so its tests
 * wait for it and the fixture restores its second length. The last tests use the real handshake
 * services.
 */
#include <plc/ControlStatusServices.h>
#include <plc/HandshakeServices.h>
#include <sf/SpecialFunctions.h>

#include <support/FakeClockSetter.h>
#include <support/FakeCommunication.h>
#include <support/FakeHandshakeServices.h>
#include <support/FakeTouchManager.h>
#include <support/ManualClock.h>
#include <support/ScopedTimeZone.h>
#include <support/SystemMessageRecorder.h>
#include <support/WaitFor.h>

#include <services/TaskQueue.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::FakeCommunication;
using Halyard::Test::FakeHandshakeServices;
using Halyard::Test::FakeTouchManager;
using Tag::CS::detail::ControlModifierHalyard;
using Tag::CS::detail::DateTimeWriter;

constexpr unsigned StatusWords = 7;
constexpr unsigned ControlWords = 6;

// What the driver does with a value read from the PLC: stored and notified under the word's lock.
void PlcStores(Tag::ObservedData<std::uint16_t>& data, std::uint16_t value)
{
    // The lock is held across both the store and the notification, so observers are told about
    // exactly the value stored here.
    std::lock_guard guard(data.GetLock());
    data.Value() = value;
    data.NotifyChanged();
}

// The enumerators serve as indexes for GetHandshake, so their order has to match the modifier's
// order of handshakes. The enum is unscoped so that they convert to std::size_t without a cast.
enum Operation : std::size_t
{
    ScreenChanger,
    ErrorRefresher,
    DateTimeSyncRead,
    DateTimeSyncWrite,
    DataSync,
    RecipeLoad,
    StringSync,
    FuncExecute,
};

// Communication 0 with the status words it was sent in each immediate write.
class HandshakeTest : public ::testing::Test
{
protected:
    HandshakeTest()
        : services(std::make_shared<FakeHandshakeServices>(queue)),
          service([this] { return &touch; }, &queue, services)
    {
        communication = Add(0);
    }
    // The second length is static state of the writer. Putting back 1000 keeps a test that
    // shortened it from speeding up the next one.
    ~HandshakeTest() override { DateTimeWriter::SetSecondForTest(1000); }

    std::shared_ptr<FakeCommunication> Add(std::uint8_t index)
    {
        auto added = std::make_shared<FakeCommunication>();
        service.AddWordAreas(index, StatusWords, ControlWords, kc::CommunicationProxy(added));
        const Tag::CS::Status status = service.GetStatus(index);
        // Only communication 0 is recorded. A list of seven words marks a write of the whole
        // status area, which leaves out the shorter date and time transfers. The captured Status
        // copy shares its words with the service, so the snapshot shows them as they are at the
        // moment of the transfer.
        if (index == 0) {
            added->onTransfer = [this, status](const kc::Core::DataList& list) {
                if (list.size() == StatusWords) {
                    sent.push_back({status.Read(0), status.Read(2), status.Read(3), status.Read(4),
                                    status.Read(5)});
                }
            };
        }
        return added;
    }
    // The PLC writes a control word; the modifier runs when the GUI thread runs its queue.
    void PlcWrites(unsigned word, std::uint16_t value, std::uint8_t index = 0)
    {
        // Storing only notifies; the handshake moves on inside queue.Run(). Tests that need
        // something to happen between the two call PlcStores themselves.
        PlcStores(service.GetControl(index).GetWord(word).GetObservedData(), value);
        queue.Run();
    }
    std::uint16_t StatusWord(unsigned word, std::uint8_t index = 0) const
    {
        return service.GetStatus(index).Read(word);
    }
    const Tag::CS::detail::OperationWithHandshake& Handshake(Operation operation) const
    {
        // Pair 0 belongs to communication 0, the one the fixture adds first. The static_cast is
        // unchecked and relies on the service installing a ControlModifierHalyard there.
        auto* modifier =
            static_cast<ControlModifierHalyard*>(service.GetState().GetPairs()[0]->GetModifier());
        return *modifier->GetHandshake(operation);
    }
    std::string State(Operation operation) const { return Handshake(operation).GetStateName(); }

    // Words 1 and 6 are left out: no handshake test looks at them in a sent write.
    struct Sent
    {
        std::uint16_t s0, s2, s3, s4, s5;
    };

    // queue and touch are declared before service, so they are destroyed after it and its
    // references stay valid during teardown.
    Tiller::Utility::TaskQueue queue;
    FakeTouchManager touch;
    std::shared_ptr<FakeHandshakeServices> services;
    Tag::CS::ServiceHalyard service;
    std::shared_ptr<FakeCommunication> communication;
    std::vector<Sent> sent;
};

// The state table on the screen change: Idle, Running, Done, Idle; and Running, Withdrawn, Idle.
TEST_F(HandshakeTest, TheAcknowledgeFollowsTheRequestAndTheCompletion)
{
    // A screen number without a request bit starts nothing. The change begins with the rising edge
    // of bit 12 in word 0, and the number is taken from word 1 then.
    PlcWrites(1, 5);
    EXPECT_EQ(State(ScreenChanger), "Idle");
    PlcWrites(0, 0x1000);
    EXPECT_EQ(State(ScreenChanger), "Running");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].s0 & 0x1000, 0x1000);
    ASSERT_EQ(services->screens, (std::vector<std::uint16_t>{5}));

    services->screenCompletions[0]();
    EXPECT_EQ(State(ScreenChanger), "Done");
    EXPECT_EQ(sent.size(), 1u) << "the acknowledge waits for the PLC";
    // The falling edge in state Done clears the acknowledge and causes the second status write.
    // The completion alone caused none.
    PlcWrites(0, 0x0000);
    EXPECT_EQ(State(ScreenChanger), "Idle");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].s0 & 0x1000, 0);

    // Withdrawn before the completion: the acknowledge stays until the change is done.
    PlcWrites(0, 0x1000);
    // Only the rising edge has added a write so far, which makes three. The fourth comes from the
    // completion, because in Withdrawn the completion is what clears the acknowledge.
    PlcWrites(0, 0x0000);
    EXPECT_EQ(State(ScreenChanger), "Withdrawn");
    EXPECT_EQ(StatusWord(0) & 0x1000, 0x1000);
    EXPECT_EQ(sent.size(), 3u);
    services->screenCompletions[1]();
    EXPECT_EQ(State(ScreenChanger), "Idle");
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3].s0 & 0x1000, 0);
    // A second call of the same completion changes nothing.
    services->screenCompletions[1]();
    EXPECT_EQ(sent.size(), 4u);
}

// Run 1's completion during run 2 must not let the next falling edge clear the acknowledge.
TEST_F(HandshakeTest, ALateCompletionOfAnEarlierRunIsDropped)
{
    // Rise, fall, rise with no completion in between: run 1 is withdrawn but unfinished when run 2
    // starts, so two completions are now outstanding.
    PlcWrites(0, 0x1000);
    PlcWrites(0, 0x0000);
    PlcWrites(0, 0x1000);
    ASSERT_EQ(services->screens.size(), 2u) << "a new rising edge restarts the action";
    EXPECT_EQ(Handshake(ScreenChanger).GetRun(), 2u);

    // This completion belongs to run 1 while the handshake is at run 2, so the state stays
    // Running. Had it counted, the state would be Done and the falling edge below would clear the
    // acknowledge with the second change still open.
    services->screenCompletions[0]();
    EXPECT_EQ(State(ScreenChanger), "Running");
    PlcWrites(0, 0x0000);
    EXPECT_EQ(State(ScreenChanger), "Withdrawn");
    EXPECT_EQ(StatusWord(0) & 0x1000, 0x1000);

    services->screenCompletions[1]();
    EXPECT_EQ(State(ScreenChanger), "Idle");
    EXPECT_EQ(StatusWord(0) & 0x1000, 0);
}

TEST_F(HandshakeTest, CompletionsAfterTheModifierIsGoneTouchNothing)
{
    PlcWrites(0, 0x1000);
    // A copy held by the test, so it can still be called after the word areas of index 0 have been
    // added anew.
    auto completion = services->screenCompletions[0];
    service.AddWordAreas(0, StatusWords, ControlWords, kc::CommunicationProxy());
    {
        // A second service on the same fake services, so its completion lands behind the fixture's
        // at index 1. The service is destroyed at the end of the block, and the completion in the
        // shared list outlives it.
        Tag::CS::ServiceHalyard other([this] { return &touch; }, &queue, services);
        other.AddWordAreas(0, StatusWords, ControlWords, kc::CommunicationProxy(communication));
        PlcStores(other.GetControl(0).GetWord(0).GetObservedData(), 0x1000);
        queue.Run();
    }
    ASSERT_EQ(services->screenCompletions.size(), 2u);
    EXPECT_NO_THROW(services->screenCompletions[1]());
    EXPECT_NO_THROW(completion());
}

// The reads whose completion the communication reports later, posted to the GUI thread.
TEST_F(HandshakeTest, ReadsCompleteOnTheGuiThreadWhenTheCommunicationReports)
{
    // request and ack differ for the error refresh: one of bits 5 to 7 is enough to ask, and the
    // acknowledge sets all three, 0x00E0.
    struct Case
    {
        Operation operation;
        unsigned word;
        std::uint16_t request;
        std::uint16_t ack;
        const char* started;
    };
    const Case cases[] = {
        {ErrorRefresher, 0, 0x0020, 0x00E0, "error refresh"},
        {DataSync, 0, 0x8000, 0x8000, "data sync"},
        {StringSync, 2, 0x0800, 0x0800, "strings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.started);
        // Emptied for each case so that index 0 below is the read just started and not one of an
        // earlier case.
        services->started.clear();
        services->finishes.clear();
        PlcWrites(c.word, c.request);
        ASSERT_EQ(services->started, (std::vector<std::string>{c.started}));
        EXPECT_EQ(StatusWord(c.word) & c.ack, c.ack);

        // Reporting success only posts a task. The state stays Running until queue.Run() carries
        // it out, which keeps state changes on the GUI thread.
        services->finishes[0](true);
        EXPECT_EQ(State(c.operation), "Running") << "the completion waits for the GUI thread";
        queue.Run();
        EXPECT_EQ(State(c.operation), "Done");
        PlcWrites(c.word, 0);
        EXPECT_EQ(StatusWord(c.word) & c.ack, 0);
    }
    EXPECT_EQ(services->alarmRefreshes, 1) << "only the error refresh rewrites the alarm status";
    EXPECT_TRUE(services->Failures().empty());
}

TEST_F(HandshakeTest, ErrorRefreshBitsOneAfterTheOtherRunOneRefresh)
{
    // Bits 5 to 7 count as one request. Over 0x0020, 0x0060 and 0x0040 at least one of them stays
    // set, so there is a single rising edge and a single read.
    PlcWrites(0, 0x0020);
    PlcWrites(0, 0x0060);
    PlcWrites(0, 0x0040);
    EXPECT_EQ(services->started.size(), 1u);
    // A failed read still ends the handshake, and says so.
    services->finishes[0](false);
    queue.Run();
    PlcWrites(0, 0x0000);
    EXPECT_EQ(StatusWord(0) & 0x00E0, 0);
    EXPECT_EQ(services->Failures().size(), 1u);
}

TEST_F(HandshakeTest, RecipeLoadTakesRecipeAndEntryFromControlWord5)
{
    services->definedRecipes[3] = true;
    // The low four bits hold the recipe and the upper twelve the entry: 0x0123 gives recipe 3 and
    // entry 0x012, which is 18.
    PlcWrites(5, 0x0123);
    PlcWrites(2, 0x0040);
    ASSERT_EQ(services->loads.size(), 1u);
    EXPECT_EQ(services->loads[0].recipe, 3);
    EXPECT_EQ(services->loads[0].entry, 18);
    EXPECT_EQ(StatusWord(5), 0x0123);
    EXPECT_EQ(StatusWord(2) & 0x00C0, 0x00C0);
    // Withdrawn before the load has finished, so the acknowledge in bits 6 and 7 goes only when
    // the completion runs in the next step.
    PlcWrites(2, 0x0000);
    services->loads[0].completion();
    EXPECT_EQ(StatusWord(2) & 0x00C0, 0);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().s5, 0x0123) << "the echo went out with the reset at the latest";
}

// Without a definition, and after a failed load, the acknowledge stays set: the PLC's sign of
// failure. Each posts a failure.
TEST_F(HandshakeTest, ARecipeThatCannotBeLoadedLeavesTheAcknowledgeSet)
{
    // 0x0124 names recipe 4, for which no definition is set yet. The request ends before a load is
    // started or word 5 is echoed.
    PlcWrites(5, 0x0124);
    PlcWrites(2, 0x0080);
    EXPECT_TRUE(services->loads.empty());
    EXPECT_EQ(StatusWord(5), 0) << "no echo for a recipe without definition";
    // No completion will come for the failed attempt, so the falling edge leads to Withdrawn and
    // not to Idle, and bits 6 and 7 remain.
    PlcWrites(2, 0x0000);
    EXPECT_EQ(StatusWord(2) & 0x00C0, 0x00C0);
    EXPECT_EQ(State(RecipeLoad), "Withdrawn");

    services->definedRecipes[4] = true;
    services->loadSucceeds = false;
    // A new rising edge restarts the action out of Withdrawn, so a recipe left in failure can be
    // asked for again without any reset. This time the load is attempted and fails.
    PlcWrites(2, 0x00C0);
    ASSERT_EQ(services->loads.size(), 1u);
    PlcWrites(2, 0x0000);
    EXPECT_EQ(StatusWord(2) & 0x00C0, 0x00C0);
    const auto failures = services->Failures();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("recipe 4 is not defined"), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("could not be loaded"), std::string::npos) << failures[1];
}

TEST_F(HandshakeTest, FunctionExecutionCopiesTheWordsAndZeroesThemAtTheReset)
{
    PlcWrites(3, 77);
    PlcWrites(4, 1);
    PlcWrites(5, 2);
    PlcWrites(2, 0xC000);
    // A reference, so the checks at the end also see the call added by the second request.
    auto& calls = services->functions.calls;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].number, 77);
    EXPECT_EQ(calls[0].first, 1);
    EXPECT_EQ(calls[0].second, 2);
    EXPECT_EQ(calls[0].value, 1);
    EXPECT_EQ(calls[0].caller, 8);
    EXPECT_EQ(StatusWord(3), 77);
    EXPECT_EQ(StatusWord(4), 1);
    EXPECT_EQ(StatusWord(5), 2);
    EXPECT_EQ(StatusWord(2) & 0xC000, 0xC000);

    calls[0].completion();
    // The falling edge zeroes words 3 to 5 and clears bit 15 in the same status write, which is
    // why the last entry in sent shows all of it together.
    PlcWrites(2, 0x0000);
    EXPECT_EQ(StatusWord(2) & 0xC000, 0x4000) << "bit 14 stays until the next execution";
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().s3, 0);
    EXPECT_EQ(sent.back().s4, 0);
    EXPECT_EQ(sent.back().s5, 0);
    EXPECT_EQ(sent.back().s2 & 0x8000, 0);

    // Words changing mid-handshake start nothing a second time.
    PlcWrites(2, 0x8000);
    // The request bit is already set, so neither the new number in word 3 nor storing 0x8000 again
    // makes an edge. The count of 2 is the first call plus the one started just above, whose bit
    // 14 was clear and whose value is therefore 0.
    PlcWrites(3, 78);
    PlcWrites(2, 0x8000);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].value, 0);
}

TEST_F(HandshakeTest, AFunctionCompletedInsideTheCallWaitsForTheWithdrawal)
{
    // The completion runs while the action is still being started. The handshake must take it as
    // Done and keep the acknowledge until the PLC withdraws, otherwise the PLC could miss the
    // acknowledge altogether.
    services->functions.completeAtOnce = true;
    PlcWrites(2, 0x8000);
    EXPECT_EQ(State(FuncExecute), "Done");
    EXPECT_EQ(StatusWord(2) & 0x8000, 0x8000);
    PlcWrites(2, 0x0000);
    EXPECT_EQ(State(FuncExecute), "Idle");
    EXPECT_EQ(StatusWord(2) & 0x8000, 0);
}

TEST_F(HandshakeTest, ClockReadCompletesOnlyWhenTheClockWasSet)
{
    // A fixed time zone keeps the conversion of the PLC's date words independent of the machine
    // running the test.
    Halyard::Test::ScopedTimeZone zone("UTC");
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock scoped(clock);
    Halyard::Test::FakeClockSetter setter(&clock);
    service.GetPlcDateTime(0) = std::make_unique<PlcDateTime::FourWords>();
    // The refusal posts a failure and withholds the completion, so withdrawing the request leaves
    // the handshake in Withdrawn with bit 10 still set.
    setter.refuse = true;
    PlcWrites(0, 0x0400);
    PlcWrites(0, 0x0000);
    EXPECT_EQ(State(DateTimeSyncRead), "Withdrawn");
    EXPECT_EQ(StatusWord(0) & 0x0400, 0x0400) << "a refused clock is never reported as done";
    ASSERT_EQ(services->Failures().size(), 1u);

    setter.refuse = false;
    // Replaces the recorder installed by Add, so sent no longer grows in this test. The four-word
    // list is the date and time read, and filling it here makes the read deliver its values within
    // the transfer.
    communication->onTransfer = [](const kc::Core::DataList& list) {
        if (list.size() == 4) {
            const std::uint16_t values[] = {0x0D2D, 9, 0x0309, 2024};
            for (std::size_t i = 0; i < 4; ++i) {
                static_cast<PlcDateTime::Word*>(list[i])->SetValue(values[i]);
            }
        }
    };
    PlcWrites(0, 0x0400);
    EXPECT_EQ(State(DateTimeSyncRead), "Done");
    PlcWrites(0, 0x0000);
    EXPECT_EQ(StatusWord(0) & 0x0400, 0);
    EXPECT_EQ(services->Failures().size(), 1u);
}

// The writer writes at once and then every cycle while c0 bit 11 is set; a second request while
// it runs, from any communication, gets only its handshake.
TEST_F(HandshakeTest, TheDateTimeWriterRunsWhileBit11IsSet)
{
    // Shortens the writer's second from 1000 to 10 ms, so the life-time cycle of 2 lasts 20 ms.
    DateTimeWriter::SetSecondForTest(10);
    service.GetPlcDateTime(0) = std::make_unique<PlcDateTime::TimeWord>();
    service.GetControl(0).SetLifeTimeCycle(2);
    auto second = Add(1);
    service.GetPlcDateTime(1) = std::make_unique<PlcDateTime::TimeWord>();
    // The TimeWord layout is one word long, so a write with a single-element list is a clock
    // write, while a status write carries seven.
    const auto dateTimeWrites = [](const FakeCommunication& c) {
        std::size_t n = 0;
        for (const auto& call : c.Calls()) {
            n += call.what == "write" && call.list.size() == 1 ? 1 : 0;
        }
        return n;
    };

    PlcWrites(0, 0x0800);
    EXPECT_EQ(State(DateTimeSyncWrite), "Done") << "the handshake completes once started";
    // The first write comes at once; reaching three proves that the cycle repeats.
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return dateTimeWrites(*communication) >= 3; }));
    EXPECT_TRUE(DateTimeWriter::Instance().IsRunning());

    // Communication 1 asks while the writer already serves communication 0. Its acknowledge is set
    // and cleared as usual, but no clock word goes out to it.
    PlcWrites(0, 0x0800, 1);
    PlcWrites(0, 0x0000, 1);
    EXPECT_EQ(StatusWord(0, 1) & 0x0800, 0) << "the second request's handshake ran through";
    EXPECT_EQ(dateTimeWrites(*second), 0u);

    PlcWrites(0, 0x0000);
    EXPECT_EQ(StatusWord(0) & 0x0800, 0);
    // Clearing bit 11 asks the writer to end, and it may still be finishing a cycle, so the test
    // waits before it takes the final count. The 60 ms afterwards span three cycles of 20 ms.
    ASSERT_TRUE(Halyard::Test::WaitFor([] { return !DateTimeWriter::Instance().IsRunning(); }));
    const std::size_t written = dateTimeWrites(*communication);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(dateTimeWrites(*communication), written);
    EXPECT_TRUE(services->Failures().empty());
}

TEST_F(HandshakeTest, AWriterThatCannotStartLeavesTheAcknowledgeAndCanStartLater)
{
    DateTimeWriter::SetSecondForTest(10);
    // Affects one start only, which is why the second request below succeeds.
    DateTimeWriter::FailNextStartForTest();
    PlcWrites(0, 0x0800);
    EXPECT_FALSE(DateTimeWriter::Instance().IsRunning());
    // The failed start posts a failure and gives no completion, so the state stays Running and the
    // later falling edge cannot clear bit 11.
    EXPECT_EQ(State(DateTimeSyncWrite), "Running");
    ASSERT_EQ(services->Failures().size(), 1u);
    PlcWrites(0, 0x0000);
    EXPECT_EQ(StatusWord(0) & 0x0800, 0x0800);

    PlcWrites(0, 0x0800);
    EXPECT_EQ(State(DateTimeSyncWrite), "Done");
    EXPECT_TRUE(DateTimeWriter::Instance().IsRunning());
}

// A life-time cycle of 0 writes once per second instead of spinning, and the service's end stops
// the writer in its sleep.
TEST_F(HandshakeTest, TheServiceStopsItsWriterAndACycleOf0DoesNotSpin)
{
    // A full-length second makes spinning visible: within the 100 ms watched below, a correct
    // writer is still in its first sleep.
    DateTimeWriter::SetSecondForTest(1000);
    service.GetPlcDateTime(0) = std::make_unique<PlcDateTime::TimeWord>();
    service.GetControl(0).SetLifeTimeCycle(0);
    {
        // The inner block ends the life of other while its writer is running. The check after the
        // block then shows that destroying the service stopped the writer.
        Tag::CS::ServiceHalyard other([this] { return &touch; }, &queue, services);
        auto peer = std::make_shared<FakeCommunication>();
        other.AddWordAreas(0, StatusWords, ControlWords, kc::CommunicationProxy(peer));
        other.GetControl(0).SetLifeTimeCycle(0);
        other.GetPlcDateTime(0) = std::make_unique<PlcDateTime::TimeWord>();
        PlcStores(other.GetControl(0).GetWord(0).GetObservedData(), 0x0800);
        queue.Run();
        ASSERT_TRUE(DateTimeWriter::Instance().IsRunning());
        // These are the acknowledge of bit 11 and the first clock write. The limit of 3 further
        // down leaves room for one more call, far below what a loop without sleep would produce.
        ASSERT_TRUE(Halyard::Test::WaitFor([&] { return peer->Calls().size() >= 2; }))
            << "one status write and one clock write";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto calls = peer->Calls();
        EXPECT_LE(calls.size(), 3u) << "a cycle of 0 writes once per second, it does not spin";
        for (const auto& call : calls) {
            EXPECT_NE(call.what.find("write"), std::string::npos) << call.what;
        }
    }
    EXPECT_FALSE(DateTimeWriter::Instance().IsRunning());
}

// Repeated starts and stops from the GUI thread while the writer runs (run under tsan too).
TEST_F(HandshakeTest, TheWriterStartsAndStopsRepeatedlyWithoutRaces)
{
    // A second of 1 ms and a cycle of 1 make the writer wake about every millisecond, so starts
    // and stops fall at many different points of its loop.
    DateTimeWriter::SetSecondForTest(1);
    service.GetPlcDateTime(0) = std::make_unique<PlcDateTime::TimeWord>();
    service.GetControl(0).SetLifeTimeCycle(1);
    for (int round = 0; round < 40; ++round) {
        PlcWrites(0, 0x0800);
        // Even rounds give the writer 2 ms to run, odd rounds withdraw the request straight after
        // the start. Every third round also calls Stop directly, so over six rounds both kinds
        // meet both ways of ending.
        if (round % 2 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        PlcWrites(0, 0x0000);
        if (round % 3 == 0) {
            DateTimeWriter::Instance().Stop();
        }
    }
    ASSERT_TRUE(Halyard::Test::WaitFor([] { return !DateTimeWriter::Instance().IsRunning(); }));
    // Stopping a writer that has already ended must simply return.
    DateTimeWriter::Instance().Stop();
}

TEST_F(HandshakeTest, AMissingWordStopsTheActionAfterTheAcknowledge)
{
    Tag::CS::ServiceHalyard small([this] { return &touch; }, &queue, services);
    // Three words give the indexes 0 to 2. The request bits in word 2 exist, but the parameters in
    // words 3 to 5 do not.
    small.AddWordAreas(0, 3, 3, kc::CommunicationProxy(communication));
    PlcStores(small.GetControl(0).GetWord(2).GetObservedData(),
              0x8040); // function execution and recipe load: words 3 to 5 are missing
    queue.Run();
    EXPECT_TRUE(services->functions.calls.empty());
    EXPECT_TRUE(services->loads.empty());
    // 0x80C0 is bit 15 for the function and bits 6 and 7 for the recipe load. Both are set, so the
    // acknowledge precedes reading the parameters, and one action stopping does not keep the other
    // from being acknowledged. Nothing escapes queue.Run().
    EXPECT_EQ(small.GetStatus(0).Read(2) & 0x80C0, 0x80C0);
}

// The service's own handshake services take the functions once the runner has built them, long
// after the words: a request runs what is set when the queue takes it, and a withdrawn set is
// a failure that still ends the PLC's handshake.
TEST_F(HandshakeTest, TheOwnServicesRunTheFunctionsSetAfterTheWords)
{
    Halyard::Test::SystemMessageRecorder messages;
    // Built without handshake services, so the service uses its own, which report failures as
    // system messages.
    Tag::CS::ServiceHalyard own([this] { return &touch; }, &queue);
    own.AddWordAreas(0, 7, 6, kc::CommunicationProxy(communication));
    auto functions = std::make_shared<SF::SpecialFunctions>(nullptr, &queue);
    std::vector<std::uint32_t> firsts;
    // The handler returns true and leaves the completion argument alone. That ends the call at
    // once, so the acknowledge can be cleared as soon as the PLC withdraws.
    functions->Add(12, [&](std::uint16_t, const SF::Param& first, const SF::Param&, std::uint16_t,
                           SF::Caller, SF::SpecialFunctions::Completion&) {
        firsts.push_back(first.number);
        return true;
    });
    const auto plc = [&](unsigned word, std::uint16_t value) {
        PlcStores(own.GetControl(0).GetWord(word).GetObservedData(), value);
        queue.Run();
    };
    own.SetFunctions(functions);
    plc(3, 12);
    plc(4, 5);
    plc(2, 0x8000);
    EXPECT_EQ(firsts, std::vector<std::uint32_t>{5});
    EXPECT_EQ(own.GetStatus(0).Read(2) & 0x8000, 0x8000);
    plc(2, 0);
    EXPECT_EQ(own.GetStatus(0).Read(2) & 0x8000, 0);

    // Stored without running the queue, so the functions can be withdrawn between the PLC's
    // request and its handling.
    PlcStores(own.GetControl(0).GetWord(2).GetObservedData(), 0x8000);
    own.SetFunctions(nullptr);
    queue.Run();
    EXPECT_EQ(firsts.size(), 1u) << "withdrawn before the queue's turn";
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0],
              "PLC request FuncExecute failed: function 12 cannot be executed");
    plc(2, 0);
    EXPECT_EQ(own.GetStatus(0).Read(2) & 0x8000, 0) << "the handshake ended all the same";
    own.ReleaseCommunications();
}

// Without runtime and executor the process's own services fail towards the PLC and say so.
TEST(ProcessHandshakeServicesTest, MissingNeighboursAreFailures)
{
    Halyard::Test::SystemMessageRecorder messages;
    Tiller::Utility::TaskQueue queue;
    // The two null pointers stand for no runtime and no functions. Each call below must cope with
    // that and still run the completions it was given.
    Tag::CS::detail::ProcessHandshakeServices services(nullptr, nullptr, &queue);
    EXPECT_FALSE(services.HasRecipe(3));
    EXPECT_FALSE(services.LoadRecipeEntry(3, 1, [] {}));
    // Set by the completion even though ExecuteFunction returns false. Without it the PLC's
    // acknowledge would stay set for good.
    bool functionOver = false;
    EXPECT_FALSE(services.ExecuteFunction(1, {}, {}, 0, [&] { functionOver = true; }));
    EXPECT_NO_THROW(services.RefreshAlarmStatus());
    bool completed = false;
    services.ChangeScreen(4, [&] { completed = true; });
    queue.Run();
    EXPECT_TRUE(completed) << "without screens the attempt is over at once";
    EXPECT_TRUE(functionOver) << "without functions the handshake is not left waiting";

    // The function runs in the queue's turn; a failure is posted there and the PLC's completion
    // runs either way.
    auto functions = std::make_shared<SF::SpecialFunctions>(nullptr, &queue);
    std::vector<std::uint32_t> firsts;
    // Returns true only for Caller::Plc, so the single failure message expected below, the one for
    // function 13, also proves that function 12 was called on behalf of the PLC.
    functions->Add(12, [&](std::uint16_t, const SF::Param& first, const SF::Param&, std::uint16_t,
                           SF::Caller caller, SF::SpecialFunctions::Completion&) {
        firsts.push_back(first.number);
        return caller == SF::Caller::Plc;
    });
    functions->Add(13, [](std::uint16_t, const SF::Param&, const SF::Param&, std::uint16_t,
                          SF::Caller, SF::SpecialFunctions::Completion&) { return false; });
    Tag::CS::detail::ProcessHandshakeServices withFunctions(nullptr, functions, &queue);
    int completions = 0;
    // The handler receives the low 16 bits only: 0x10005 arrives as 5.
    EXPECT_TRUE(withFunctions.ExecuteFunction(12, SF::Param::FromValue(9, 0x10005), {}, 1,
                                              [&] { ++completions; }));
    // True although function 13 will fail: the result says that the call was queued, and the
    // failure shows up only when the queue runs.
    EXPECT_TRUE(withFunctions.ExecuteFunction(13, {}, {}, 1, [&] { ++completions; }));
    EXPECT_TRUE(firsts.empty());
    queue.Run();
    EXPECT_EQ(std::vector<std::uint32_t>{5}, firsts);
    EXPECT_EQ(2, completions);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0],
              "PLC request FuncExecute failed: function 13 cannot be executed");

    // The text is passed on unchanged, and this works on the services without runtime and
    // functions too.
    services.ReportFailure("PLC request X failed");
    ASSERT_EQ(messages.Texts().size(), 2u);
    EXPECT_EQ(messages.Texts()[1], "PLC request X failed");
}

} // namespace
