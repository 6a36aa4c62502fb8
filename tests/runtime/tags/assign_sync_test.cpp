/*
 * Enters texts through the PlcAccess singleton and checks what reaches the value, its hold flag
 * and four fake communications. The fixture registers a record of fakes and the service, and each
 * test then reads the fakes' write calls, their hold and release commands and the flag. An entry
 * holds the serving communications, assigns the text, writes to one communication after the other
 * and releases. PlcAccess outlives the fixture, so the destructor has to unregister everything
 * again.
 */
#include <support/FakeCommunication.h>

#include <tags/AssignAndSyncWrite.h>
#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>
#include <tags/ValueFormatter.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tag {
namespace {

using Halyard::Test::FakeCommunication;
using Halyard::Test::FakeCommunicationRecord;

// Four communications; the entered value is served by communications 1 and 3 and may hold 0 to
// 100.
class AssignAndSyncWriteTest : public ::testing::Test
{
protected:
    AssignAndSyncWriteTest()
        : record(std::make_shared<FakeCommunicationRecord>()),
          service(std::make_shared<AssignAndSyncWriteHalyard>())
    {
        for (std::uint8_t i = 0; i < 4; ++i) {
            comms.push_back(record->Add(i, i));
            // Runs inside each transfer, so it sees the flag as it stands during the write and not
            // afterwards.
            comms.back()->onTransfer = [this, i](const kc::Core::DataList& list) {
                for (DataModel::DataAbs* data : list) {
                    heldDuringWrite.push_back(std::to_string(i) +
                                              (IsHoldFlagSet(data) ? " held" : " free"));
                }
            };
        }
        access.SetCommunicationRecord(record);
        access.SetNumberOfCommunications(4);
        access.SetAssignAndSyncWriteService(service);
        // 0x0A is binary 1010: bits 1 and 3 select the communications.
        value.SetCommunicationMask(0x0A);
        value.SetFlag(Value::LimitCheck, true);
        value.SetMinimum(0);
        value.SetMaximum(100);
    }
    ~AssignAndSyncWriteTest() override
    {
        access.SetNumberOfCommunications(0);
        access.SetCommunicationRecord(nullptr);
        access.SetAssignAndSyncWriteService(nullptr);
    }

    bool Enter(const std::string& text)
    {
        ValueFormatter formatter(Value::OwnedPtr::Borrow(&value), 0);
        return access.AssignAndSyncWrite(formatter, text);
    }
    // Grouped by communication, not by time; heldDuringWrite is the list that keeps the order of
    // the transfers.
    std::vector<std::string> Writes() const
    {
        std::vector<std::string> writes;
        for (std::size_t i = 0; i < comms.size(); ++i) {
            for (const auto& call : comms[i]->Calls()) {
                writes.push_back(std::to_string(i) + " " + call.what);
            }
        }
        return writes;
    }

    PlcAccess& access = PlcAccess::Instance();
    std::shared_ptr<FakeCommunicationRecord> record;
    std::shared_ptr<AssignAndSyncWriteHalyard> service;
    std::vector<std::shared_ptr<FakeCommunication>> comms;
    NumericValueImpl<int> value{5};
    std::vector<std::string> heldDuringWrite;
};

TEST_F(AssignAndSyncWriteTest, WritesStopAtTheFirstFailureAndTheGuardsAlwaysEnd)
{
    struct Case
    {
        const char* name;
        std::vector<bool> first;
        bool result;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {"both written", {}, true, {"1 write", "3 write"}},
        {"first fails", {false}, false, {"1 write"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& comm : comms) {
            comm->calls.clear();
            comm->commands.clear();
        }
        // Scripts the coming results of communication 1; with an empty list its write succeeds.
        comms[1]->results.assign(c.first.begin(), c.first.end());
        EXPECT_EQ(Enter("42"), c.result);
        // A failed write does not roll the value back: 42 stays in both cases.
        EXPECT_EQ(value.Get(), 42);
        EXPECT_EQ(Writes(), c.writes);
        // Communication 3 is held and released even when the failure of 1 keeps it from being
        // written.
        for (int i : {1, 3}) {
            EXPECT_EQ(comms[i]->CommandNames(), (std::vector<std::string>{"hold", "release"}));
        }
        EXPECT_TRUE(comms[0]->CommandNames().empty());
        EXPECT_FALSE(IsHoldFlagSet(value.GetData()));
        value.Set(5);
    }
    // Collected over both cases: two transfers from the first, one from the second.
    EXPECT_EQ(heldDuringWrite, (std::vector<std::string>{"1 held", "3 held", "1 held"}));
}

TEST_F(AssignAndSyncWriteTest, ARefusedEntryWritesNothingAndReportsFalse)
{
    EXPECT_FALSE(Enter("200"));
    EXPECT_EQ(value.Get(), 5);
    EXPECT_TRUE(Writes().empty());
    // 200 is above the maximum of 100, yet hold and release are still sent, since the hold comes
    // before the assignment.
    EXPECT_EQ(comms[1]->CommandNames(), (std::vector<std::string>{"hold", "release"}));
    EXPECT_FALSE(IsHoldFlagSet(value.GetData()));
}

TEST_F(AssignAndSyncWriteTest, ACommunicationWithNothingToWriteDoesNotStopTheOthers)
{
    // Communication 0 would refuse any write (disabled); it serves none of the values.
    comms[0]->results = {false, false};
    // Bits 0 and 2 of the mask are clear, so these failures would only show in the result if a
    // communication outside the mask were written.
    comms[2]->results = {false, false};
    EXPECT_TRUE(Enter("7"));
    EXPECT_EQ(Writes(), (std::vector<std::string>{"1 write", "3 write"}));
}

TEST_F(AssignAndSyncWriteTest, AHoldFlagSetByAnotherGuardStaysSet)
{
    ASSERT_TRUE(ExchangeHoldFlag(value.GetData(), true));
    {
        // It finds the flag already set, so its end must leave the flag alone, as must the entry
        // below.
        HolderFlagGuard guard(value);
        EXPECT_FALSE(guard.IsSetHere());
    }
    EXPECT_TRUE(Enter("9"));
    EXPECT_TRUE(IsHoldFlagSet(value.GetData()));
    ExchangeHoldFlag(value.GetData(), false);
}

// Only the guard that found the flag clear clears it, even while a later guard still lives.
TEST_F(AssignAndSyncWriteTest, TheFirstOfTwoGuardsOwnsTheHoldFlag)
{
    // Held by pointer so that the guards can end in the order of their creation; locals would end
    // in reverse.
    auto first = std::make_unique<HolderFlagGuard>(value);
    auto second = std::make_unique<HolderFlagGuard>(value);
    EXPECT_TRUE(first->IsSetHere());
    EXPECT_FALSE(second->IsSetHere());
    auto third = std::make_unique<HolderFlagGuard>(value);
    third.reset();
    EXPECT_TRUE(IsHoldFlagSet(value.GetData()));
    first.reset();
    EXPECT_FALSE(IsHoldFlagSet(value.GetData()));
    second.reset();
    EXPECT_FALSE(IsHoldFlagSet(value.GetData()));
}

TEST_F(AssignAndSyncWriteTest, TheDaemonsValueOperationAssignsTheTextItself)
{
    EXPECT_TRUE(service->AssignAndSyncWrite(&value, "64"));
    EXPECT_EQ(value.Get(), 64);
    EXPECT_FALSE(service->AssignAndSyncWrite(&value, "no number"));
    EXPECT_FALSE(service->AssignAndSyncWrite(nullptr, "1"));
    // Both writes stem from the "64"; the unreadable text and the null value return false before
    // any transfer.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"1 write", "3 write"}));
}

TEST_F(AssignAndSyncWriteTest, WithoutServiceNothingIsAssignedOrWritten)
{
    access.SetAssignAndSyncWriteService(nullptr);
    EXPECT_FALSE(Enter("42"));
    EXPECT_EQ(value.Get(), 5);
    // SyncWrite depends on the service too, even with a ready operation that skips the formatter.
    ValueOperation operation(value, "3");
    EXPECT_FALSE(access.SyncWrite(operation));
    EXPECT_TRUE(Writes().empty());
}

} // namespace
} // namespace Tag
