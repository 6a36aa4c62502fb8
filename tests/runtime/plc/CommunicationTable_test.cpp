#include <plc/CommunicationTable.h>

#include <app/RuntimeImpl.h>

#include <support/FakeCommBuilder.h>
#include <support/SystemMessageRecorder.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Halyard::Test::FakeCommBuilder;
using Plc::NoIndex;

// A row with the flags, cycle and the address record index per communication 0 to 2.
Plc::TagRow Row(uint8_t flags, uint16_t cycle, std::vector<uint32_t> addresses, uint16_t count = 1)
{
    Plc::TagRow row;
    row.bytes[0] = 48;
    row.bytes[2] = static_cast<uint8_t>(count);
    row.bytes[8] = static_cast<uint8_t>(cycle);
    row.bytes[10] = flags;
    addresses.resize(8, NoIndex);
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t b = 0; b < 4; ++b) {
            row.bytes[16 + 4 * i + b] = static_cast<uint8_t>(addresses[i] >> (8 * b));
        }
    }
    return row;
}

Plc::AddressRecord Address(bool numericActive, bool symbolicActive)
{
    Plc::AddressRecord record;
    record.numeric.active = numericActive ? 1u : 0u;
    record.symbolic.active = symbolicActive ? 3u : 2u;
    return record;
}

enum Rows : uint32_t
{
    Plain,       // read at start-up, cyclic, writable on 0; no address on 1; symbolic-only on 2
    DateTime,    // the PLC date/time tag
    StatusWords, // the status words, active only on 1
    ReadOnly,    // read access only, active on 0, a record index out of range on 1
    Inactive,    // every address inactive in the form of its communication
    Structure,   // has element descriptions, none of them
};

class CommunicationTableTest : public ::testing::Test
{
protected:
    CommunicationTableTest() : builder(3), set(runtime, builder, 3)
    {
        builder.creators[2]->numeric = false;
        for (std::uint8_t i = 0; i < 3; ++i) {
            set.SetCreator(i, builder.creators[i]);
        }
        rows = {Row(0x29, 5, {0, NoIndex, 1}), Row(0x00, 6, {0, 0, 0}, 4),
                Row(0x02, 7, {NoIndex, 2}),    Row(0x02, 8, {0, 99}),
                Row(0x2B, 9, {1, 3, 3}),       Row(0x08, 1, {0}, 0)};
        rows[Structure].elements.emplace();
        addresses = {Address(true, false), Address(false, true), Address(true, true),
                     Address(false, false)};
        areas = {"DB", "M"};
    }

    Plc::CommunicationTable Table()
    {
        return Plc::CommunicationTable(set, {StatusWords, 11, DateTime}, rows, addresses, areas);
    }

    RuntimeImpl runtime{false, false, false, false};
    FakeCommBuilder builder;
    Plc::CommunicationSet set;
    std::vector<Plc::TagRow> rows;
    std::vector<Plc::AddressRecord> addresses;
    std::vector<std::string> areas;
};

TEST_F(CommunicationTableTest, RegistrationFlagsFollowTheRowTheAddressAndItsForm)
{
    const Plc::CommunicationTable table = Table();
    const struct
    {
        uint32_t row;
        uint8_t communication;
        uint8_t flags;
    } cases[] = {
        {Plain, 0, 4 | 1 | 2},
        {Plain, 1, 2},         // no address on 1
        {Plain, 2, 4 | 1 | 2}, // symbolic form active on 2
        {DateTime, 0, 3},
        {DateTime, 1, 3},
        {DateTime, 2, 3},
        {StatusWords, 0, 2 | 8},
        {StatusWords, 1, 1 | 8},
        {ReadOnly, 0, 1},
        {ReadOnly, 1, 2}, // record index beyond the records
        {Inactive, 0, 2},
        {Inactive, 1, 2},
        {Inactive, 2, 2},
        {NoIndex, 0, 2},
        {1000, 0, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.GetRegistrationFlags(c.row, c.communication), c.flags)
            << "row " << c.row << " on " << int(c.communication);
    }
}

TEST_F(CommunicationTableTest, FirstCommunicationIsTheLowestWithAnActiveAddress)
{
    const Plc::CommunicationTable table = Table();
    EXPECT_EQ(table.FindFirstCommunication(Plain), 0);
    EXPECT_EQ(table.FindFirstCommunication(StatusWords), 1);
    EXPECT_EQ(table.FindFirstCommunication(Inactive), 255);
    EXPECT_EQ(table.FindFirstCommunication(NoIndex), 255);
    EXPECT_EQ(table.FindAddress(Plain, 1), nullptr);
    EXPECT_EQ(table.FindAddress(Plain, 2), &addresses[1]);
    EXPECT_EQ(table.FindAddress(ReadOnly, 1), nullptr);

    // Address 1 is active only in the symbolic form: communication 0 is numeric.
    rows[Plain] = Row(0, 0, {1, NoIndex, 1});
    EXPECT_EQ(Table().FindFirstCommunication(Plain), 2);
}

TEST_F(CommunicationTableTest, RowKindsCyclesAndRangeTestedAccessors)
{
    const Plc::CommunicationTable table = Table();
    EXPECT_FALSE(table.IsStructureTag(Plain));
    EXPECT_FALSE(table.IsArrayTag(Plain));
    EXPECT_TRUE(table.IsArrayTag(DateTime));
    EXPECT_TRUE(table.IsStructureTag(Structure));
    EXPECT_FALSE(table.IsArrayTag(Structure));
    EXPECT_TRUE(table.NeedsAlarmCheck(1, Structure));
    EXPECT_FALSE(table.NeedsAlarmCheck(2, Structure));
    EXPECT_FALSE(table.NeedsAlarmCheck(1, ReadOnly));
    EXPECT_FALSE(table.NeedsAlarmCheck(1, NoIndex));
    EXPECT_EQ(table.GetCycle(Plain, 0), 5);
    EXPECT_EQ(table.GetCycle(StatusWords, 0), 10); // the life-time cycle
    EXPECT_EQ(table.GetAddressAreaName(1), "M");
    EXPECT_EQ(table.GetControlWordsTagRow(), 11u);
    EXPECT_FALSE(table.IsValidTag(NoIndex));
    EXPECT_TRUE(table.IsValidAddress(3));
    EXPECT_FALSE(table.IsValidAddress(4));
    EXPECT_THROW(table.GetCycle(1000, 0), std::out_of_range);
    EXPECT_THROW(table.IsStructureTag(1000), std::out_of_range);
    try {
        table.GetAddressAreaName(7);
        ADD_FAILURE() << "area index 7 was taken";
    } catch (const std::out_of_range& error) {
        // What an integrator can act on: the index asked for and how many the project has.
        EXPECT_STREQ(error.what(), "area index 7, the project has 2 area names");
    }
    EXPECT_THROW(table.GetCommunication(3), std::out_of_range);
    EXPECT_THROW(table.UsesNumericAddresses(3), std::out_of_range);
    EXPECT_THROW(table.GetCreator(3), std::out_of_range);
    EXPECT_FALSE(table.UsesNumericAddresses(2));
}

TEST_F(CommunicationTableTest, NoCommunications)
{
    FakeCommBuilder none;
    Plc::CommunicationSet empty(runtime, none, 0);
    const Plc::CommunicationTable table(empty, {}, rows, addresses, areas);
    EXPECT_EQ(table.GetNumCommunications(), 0);
    EXPECT_EQ(table.FindFirstCommunication(Plain), 255);
    EXPECT_THROW(table.GetCommunication(0), std::out_of_range);
    EXPECT_THROW(table.UsesNumericAddresses(0), std::out_of_range);
    EXPECT_THROW(table.GetCreator(0), std::out_of_range);
}

TEST_F(CommunicationTableTest, LifeTimeCycleFallsBackToTenWithItsReason)
{
    const std::string invalid = "LifeTimeCycle is invalid (use default 10s): ";
    const auto conversion = [&](const std::string& text) {
        return invalid + "Conversion error: Conversion of '" + text + "' to numeric type failed";
    };
    const struct
    {
        std::string text;
        uint16_t seconds;
        std::string message; // empty: none
    } cases[] = {
        {"30", 30, ""},
        {"0", 0, ""},
        {"-1", 65535, ""},
        {"65535", 65535, ""},
        {"10s", 10, conversion("10s")},
        {"70000", 10, conversion("70000")},
        {"", 10, conversion("")},
        {"1.5", 10, conversion("1.5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        Halyard::Test::SystemMessageRecorder messages;
        builder.parameters[1].LifeTimeCycle = c.text;
        EXPECT_EQ(Table().GetLifeTimeCycle(1), c.seconds);
        const auto posted = messages.All();
        ASSERT_EQ(posted.size(), c.message.empty() ? 0u : 1u);
        if (!c.message.empty()) {
            EXPECT_EQ(posted[0].text, c.message);
            EXPECT_EQ(posted[0].action, SystemMessage::Action::Continue);
        }
    }

    // The builder's own error is reported the same way.
    Halyard::Test::SystemMessageRecorder messages;
    builder.parametersThrow = true;
    EXPECT_EQ(Table().GetLifeTimeCycle(0), 10);
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_EQ(messages.All()[0].text.rfind(invalid + "Communication config error: ", 0), 0u)
        << messages.All()[0].text;
}

// The status words' cycle and the control words' life-time cycle both ask: one line, not two.
TEST_F(CommunicationTableTest, AnInvalidLifeTimeCycleIsReportedOncePerCommunication)
{
    Halyard::Test::SystemMessageRecorder messages;
    builder.parameters[0].LifeTimeCycle = "";
    builder.parameters[1].LifeTimeCycle = "x";
    const Plc::CommunicationTable table = Table();
    EXPECT_EQ(table.GetCycle(StatusWords, 1), 10);
    EXPECT_EQ(table.GetLifeTimeCycle(1), 10);
    EXPECT_EQ(table.GetLifeTimeCycle(0), 10);
    EXPECT_EQ(table.GetLifeTimeCycle(0), 10);
    EXPECT_EQ(messages.All().size(), 2u);
}

} // namespace
