/*
 * Drives the control and status word service in both modes against a fake communication, a fake
 * touch manager and a task queue that the tests run by hand. Status travels outwards: a setter on
 * the service changes words that the test reads back from a pair's status area. Control travels
 * inwards: the test stores a value in an observed control word and announces it, and the reaction
 * comes when the queue runs. The order in which pairs are added matters, because a setter walks
 * them in that order and stops at a pair that lacks its word.
 */
#include <plc/ControlStatusServices.h>

#include <support/FakeClockSetter.h>
#include <support/FakeCommunication.h>
#include <support/FakeTouchManager.h>
#include <support/ManualClock.h>
#include <support/ScopedTimeZone.h>
#include <support/SystemMessageRecorder.h>

#include <services/TaskQueue.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Halyard::Test::FakeCommunication;
using Halyard::Test::FakeTouchManager;
using Tag::CS::InvalidSlotIndex;

// Seven status words reach up to word 6, which holds the user bits. The tests write control words
// 0 and 2, so six are enough.
constexpr unsigned StatusWords = 7;
constexpr unsigned ControlWords = 6;

// A service of either mode whose modifiers run on the test's own task queue.
template <typename Service> class ServiceFixture : public ::testing::Test
{
protected:
    ServiceFixture() : service([this] { return &touch; }, &queue) {}

    std::shared_ptr<FakeCommunication> Add(std::uint8_t index, unsigned status = StatusWords,
                                           unsigned control = ControlWords)
    {
        auto communication = std::make_shared<FakeCommunication>();
        service.AddWordAreas(index, status, control, kc::CommunicationProxy(communication));
        return communication;
    }
    // The PLC writes a control word; the modifier runs when the GUI thread runs its queue.
    void PlcWrites(std::uint8_t index, unsigned word, std::uint16_t value)
    {
        // The value must be in place before NotifyChanged, and the queue runs last because the
        // reaction waits there as a task.
        auto& data = service.GetControl(index).GetWord(word).GetObservedData();
        data.Value() = value;
        data.NotifyChanged();
        queue.Run();
    }
    std::uint16_t StatusWord(std::uint8_t index, unsigned word) const
    {
        return service.GetStatus(index).Read(word);
    }

    // The service is declared last, so it is made after the queue and touch manager it refers to
    // and destroyed before them.
    Tiller::Utility::TaskQueue queue;
    FakeTouchManager touch;
    Service service;
};

using HalyardServiceTest = ServiceFixture<Tag::CS::ServiceHalyard>;
using HwsServiceTest = ServiceFixture<Tag::CS::ServiceHWS>;

TEST_F(HalyardServiceTest, IndicesWithoutPairAreRefused)
{
    Add(0);
    Add(2);
    EXPECT_EQ(service.GetControl(2).GetWordCount(), ControlWords);
    // 1 is a gap between the used indices, 3 lies just past the last one and 255 is the largest
    // index the type can hold.
    for (const std::uint8_t index : {1, 3, 255}) {
        EXPECT_THROW(service.GetControl(index), InvalidSlotIndex) << int{index};
        EXPECT_THROW(service.GetStatus(index), InvalidSlotIndex) << int{index};
        EXPECT_THROW(service.GetPlcDateTime(index), InvalidSlotIndex) << int{index};
        // The accessors throw for a missing pair, whereas the two date/time transfers report it as
        // false.
        EXPECT_FALSE(service.ReadPlcDateTime(index)) << int{index};
        EXPECT_FALSE(service.WritePlcDateTime(index)) << int{index};
    }
    try {
        service.GetControl(1);
    } catch (const InvalidSlotIndex& error) {
        EXPECT_STREQ(error.what(), "ControlStatus/DateTime: Slot has invalid index");
    }
}

TEST_F(HalyardServiceTest, TheFirstPairMayStandAtAnyIndex)
{
    Add(5);
    // The table is indexed by slot and holds the position of the pair, or -1 for none. One pair at
    // index 5 therefore needs six entries, the last of which is 0.
    EXPECT_EQ(service.GetState().GetTable(), (std::vector<std::int32_t>{-1, -1, -1, -1, -1, 0}));
    // A second pair for an index replaces its entry; the first keeps its words.
    Add(5, 3, 3);
    EXPECT_EQ(service.GetState().GetTable()[5], 1);
    EXPECT_EQ(service.GetState().GetPairs().size(), 2u);
    EXPECT_EQ(service.GetStatus(5).GetWordCount(), 3u);
}

// Every status operation reaches its bit in every pair.
TEST_F(HalyardServiceTest, StatusOperationsReachEveryPair)
{
    struct Case
    {
        void (Tag::CS::ServiceAbs::*operation)(bool);
        unsigned word;
        std::uint16_t bits;
    };
    const Case cases[] = {
        {&Tag::CS::ServiceAbs::SetWord0Bit1, 0, 0x0002},
        {&Tag::CS::ServiceAbs::SetWord0Bit2, 0, 0x0004},
        {&Tag::CS::ServiceAbs::SetWord0Bit4, 0, 0x0010},
        {&Tag::CS::ServiceAbs::SetTouchLocked, 2, 0x0002},
        {&Tag::CS::ServiceAbs::SetPrinting, 2, 0x0004},
        {&Tag::CS::ServiceAbs::SetLogging, 2, 0x0010},
        {&Tag::CS::ServiceAbs::SetWord2Bit5, 2, 0x0020},
    };
    Add(0);
    Add(3);
    for (const Case& c : cases) {
        // Four of the cases share word 2, so results are compared with the word's earlier value,
        // which also shows that the neighbouring bits are left alone.
        const std::uint16_t before = StatusWord(0, c.word);
        (service.*c.operation)(true);
        EXPECT_EQ(StatusWord(0, c.word), before | c.bits);
        EXPECT_EQ(StatusWord(3, c.word), before | c.bits);
        (service.*c.operation)(false);
        EXPECT_EQ(StatusWord(3, c.word), before & ~c.bits);
    }
    service.SetCurrentScreen(42);
    service.SetUserBit(3, true);
    service.SetUserBit(9, true);
    EXPECT_EQ(StatusWord(3, 1), 42);
    // User bit 3 gives 1 << 3 = 0x0008. Bit 9 is out of range and ignored; had it been accepted,
    // the word would read 0x0208.
    EXPECT_EQ(StatusWord(0, 6), 0x0008);
    EXPECT_EQ(StatusWord(3, 6), 0x0008);
}

TEST_F(HalyardServiceTest, APairWithoutTheWordEndsTheWalk)
{
    // Two status words are words 0 and 1, so the calls below, which need words 6 and 2, already
    // stop at this pair and the complete pair behind it stays untouched.
    Add(0, 2, ControlWords);
    Add(1);
    service.SetUserBit(0, true);
    service.SetTouchLocked(true);
    EXPECT_EQ(StatusWord(1, 6), 0);
    EXPECT_EQ(StatusWord(1, 2), 0);
}

TEST_F(HalyardServiceTest, TheEmptyDateTimePairStandsLastAndStopsNothingBeforeIt)
{
    Add(0);
    Add(1);
    // This pair has no word 2, so the walk ends here. Added earlier, it would cut off the pairs
    // behind it.
    Add(2, 0, 0);
    service.SetTouchLocked(true);
    EXPECT_EQ(StatusWord(0, 2), 0x0002);
    EXPECT_EQ(StatusWord(1, 2), 0x0002);
    EXPECT_EQ(service.GetStatus(2).GetWordCount(), 0u);
    // The pair before the empty one still polls: its PLC's touch lock request is seen.
    auto& request = service.GetControl(1).GetWord(2).GetObservedData();
    // No NotifyChanged follows, so the request in bit 1 has to be found by the poll in
    // RunOperations.
    request.Value() = 0x0003;
    service.RunOperations();
    EXPECT_EQ(touch.lockCount, 1u);
}

TEST_F(HalyardServiceTest, RecipeBusyWritesTheStatusWordsOfEveryCommunicationAtOnce)
{
    auto first = Add(0);
    auto second = Add(1);
    service.SetRecipeBusy(true);
    // 0x00C0 covers bits 6 and 7 of word 2, which are set and cleared together.
    EXPECT_EQ(StatusWord(0, 2) & 0x00C0, 0x00C0);
    for (const auto& communication : {first, second}) {
        const auto calls = communication->Calls();
        // A single call carries all seven words: the area goes out as a block, not word by word.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].what, "write");
        EXPECT_EQ(calls[0].list.size(), StatusWords);
    }
    // The list points to the area's own data object, so no copy of the word is involved.
    EXPECT_EQ(first->Calls()[0].list[2], service.GetStatus(0).GetWord(2).GetData());
    service.SetRecipeBusy(false);
    EXPECT_EQ(StatusWord(1, 2) & 0x00C0, 0);
}

TEST_F(HalyardServiceTest, ThePlcClockGoesThroughThePairsDateTimeObject)
{
    Halyard::Test::ScopedTimeZone zone("UTC");
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock scoped(clock);
    Halyard::Test::FakeClockSetter setter(&clock);
    clock.SetRealtimeNs(1709991931LL * 1'000'000'000); // 2024-03-09 13:45:31
    auto communication = Add(0);
    // Without a date/time tag both directions succeed and move nothing.
    EXPECT_TRUE(service.WritePlcDateTime(0));
    EXPECT_TRUE(service.ReadPlcDateTime(0));

    // GetPlcDateTime returns the owning pointer by reference, so assigning to it replaces the
    // pair's date/time object.
    service.GetPlcDateTime(0) = std::make_unique<PlcDateTime::FourWords>();
    ASSERT_TRUE(service.WritePlcDateTime(0));
    auto calls = communication->Calls();
    ASSERT_EQ(calls.back().what, "write");
    ASSERT_EQ(calls.back().list.size(), 4u);
    // The last of the four words holds the full year.
    EXPECT_EQ(static_cast<PlcDateTime::Word*>(calls.back().list[3])->GetValue(), 2024);

    ASSERT_TRUE(service.ReadPlcDateTime(0));
    EXPECT_EQ(setter.requests.size(), 1u);
    // A failed read sets no clock.
    communication->results = {false};
    EXPECT_FALSE(service.ReadPlcDateTime(0));
    // The count is still 1: the result of the transfer decides whether the clock is set.
    EXPECT_EQ(setter.requests.size(), 1u);
}

TEST_F(HalyardServiceTest, ReleasedCommunicationsAreNotReachedAnyMore)
{
    auto communication = Add(0);
    // Without a date/time tag a write succeeds and moves nothing, so a real object is needed for
    // the false result below to show the missing communication.
    service.GetPlcDateTime(0) = std::make_unique<PlcDateTime::TimeWord>();
    service.ReleaseCommunications();
    service.SetRecipeBusy(true);
    EXPECT_FALSE(service.WritePlcDateTime(0));
    EXPECT_TRUE(communication->Calls().empty());
    // The words in the pair still change after the release; what stops is the transfer.
    EXPECT_EQ(StatusWord(0, 2) & 0x00C0, 0x00C0);
}

TEST_F(HalyardServiceTest, ControlWord2Bit1LocksTheTouchOnItsEdges)
{
    Add(0);
    PlcWrites(0, 2, 0x0002);
    EXPECT_TRUE(touch.locked);
    // The word changes from 0x0002 to 0x0003 but bit 1 stays set, so there is no edge. A second
    // lock here would be left over after the single release below.
    PlcWrites(0, 2, 0x0003);
    EXPECT_EQ(touch.lockCount, 1u);
    PlcWrites(0, 2, 0x0000);
    EXPECT_FALSE(touch.locked);
    EXPECT_EQ(touch.lockCount, 0u);
}

TEST_F(HalyardServiceTest, NothingEscapesTheObserverOrTheOperations)
{
    // The getter throws whenever the service asks for the touch manager, so the exception arises
    // inside the service's own work.
    Tag::CS::ServiceHalyard throwing([]() -> TouchManager* { throw std::runtime_error("gone"); },
                                     &queue);
    throwing.AddWordAreas(0, StatusWords, ControlWords, kc::CommunicationProxy());
    auto& data = throwing.GetControl(0).GetWord(2).GetObservedData();
    data.Value() = 0x0002;
    data.NotifyChanged();
    EXPECT_NO_THROW(queue.Run());
    EXPECT_NO_THROW(throwing.RunOperations());
}

TEST_F(HalyardServiceTest, AreasOutliveTheServiceWithoutItsObserver)
{
    Add(0);
    {
        auto other = std::make_unique<Tag::CS::ServiceHalyard>([this] { return &touch; }, &queue);
        other->AddWordAreas(0, StatusWords, ControlWords, kc::CommunicationProxy());
        // The copy is taken while the service lives and used after it is gone, so its words must
        // not depend on the service.
        const Tag::CS::Control copy = other->GetControl(0);
        other.reset();
        auto& data = copy.GetWord(2).GetObservedData();
        EXPECT_EQ(data.GetObserverCount(), 0u);
        data.Value() = 0x0002;
        data.NotifyChanged();
        // The queue outlives the service, so a task queued by a leftover observer would run
        // against a destroyed object.
        queue.Run();
    }
    EXPECT_FALSE(touch.locked);
}

TEST_F(HwsServiceTest, OnlyTheTouchLockIsServed)
{
    auto communication = Add(0);
    PlcWrites(0, 2, 0x0002);
    EXPECT_TRUE(touch.locked);
    PlcWrites(0, 0, 0xFFFF);
    // 0xFFFD is every bit except bit 1, so the lock is released although the rest of the word is
    // set.
    PlcWrites(0, 2, 0xFFFD);
    EXPECT_FALSE(touch.locked);

    service.SetTouchLocked(true);
    service.SetUserBit(0, true);
    service.SetCurrentScreen(5);
    service.SetRecipeBusy(true);
    // A date/time object is in place, so the two false results come from the mode and not from a
    // missing tag.
    service.GetPlcDateTime(0) = std::make_unique<PlcDateTime::TimeWord>();
    EXPECT_FALSE(service.ReadPlcDateTime(0));
    EXPECT_FALSE(service.WritePlcDateTime(0));
    EXPECT_EQ(StatusWord(0, 0), 0x0001);
    for (unsigned word = 1; word < StatusWords; ++word) {
        EXPECT_EQ(StatusWord(0, word), 0) << word;
    }
    EXPECT_TRUE(communication->Calls().empty());
}

} // namespace
