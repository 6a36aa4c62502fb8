/*
 * Checks how registrations are grouped into a plan, how a raw record is decoded and how long debug
 * texts are split. The fixture holds one row of each kind on two communications, and its Build()
 * turns a list of registrations into a plan whose simple, array and structure parts the tests
 * inspect. Records refer back to the fixture's rows, so those must stay in place while a plan is
 * in use. The last two tests need no fixture.
 */
#include "PlcFixture.h"

#include <plc/DebugOutput.h>
#include <plc/TagRegistrationPlan.h>

#include <support/DebuggerRecorder.h>

#include <datamodel/Data.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Halyard::Test::MakeRow;
using Halyard::Test::MakeStructureRow;
using Halyard::Test::Member;
using Halyard::Test::NumericAddress;
using Halyard::Test::Registration;
using Plc::NoIndex;

// The values index fixture.rows, so their order must match the rows set in the fixture's
// constructor.
enum Rows : std::uint32_t
{
    Simple,    // read at start-up, active address on communication 1 only
    Array,     // three elements
    Structure, // five members
};

class TagRegistrationPlanTest : public ::testing::Test
{
protected:
    TagRegistrationPlanTest() : fixture(2)
    {
        // Address 0 is inactive and address 1 active. The simple row lists {0, 1}, one per
        // communication, so its first active address is on communication 1.
        fixture.addresses = {NumericAddress(10, 0, false), NumericAddress(20)};
        fixture.rows = {
            MakeRow(1, {0, 1}, 0x01), MakeRow(3, {1, 1}, 0x02),
            MakeStructureRow({Member(1, 1), Member(1, 2), Member(1, 3), Member(1, 4), Member(1, 5)},
                             {1})};
    }

    Plc::TagRegistrationPlan Build(const std::vector<Plc::TagRegistration>& registrations)
    {
        Plc::TagRegistrationPlan plan;
        Plc::TagRegistrationPlan::Build(fixture.Table(), plan, registrations);
        return plan;
    }

    static std::vector<std::int32_t> Elements(const std::vector<Plc::PlanRecord>& records)
    {
        std::vector<std::int32_t> indices;
        for (const Plc::PlanRecord& record : records) {
            indices.push_back(record.GetElementIndex());
        }
        return indices;
    }

    Halyard::Test::PlcFixture fixture;
    DataModel::Data<std::uint16_t> a{0}, b{0}, c{0}, d{0};
};

TEST_F(TagRegistrationPlanTest, GroupsRegistrationsByKindAndSortsElements)
{
    const Plc::TagRegistrationPlan plan = Build({
        Registration(Array, 3, &a),
        Registration(Simple, -1, &b),
        Registration(NoIndex, 0, &d), // no row: skipped, but it takes number 2
        Registration(Array, 1, &b),
        Registration(Array, 2, &c),
        Registration(Simple, -1, &c),
    });

    ASSERT_EQ(plan.Arrays().size(), 1u);
    const Plc::ArrayPlanEntry& array = plan.Arrays().find(Array)->second;
    EXPECT_EQ(array.row, Array);
    // The build leaves all eight bits set, although the table has just two communications.
    EXPECT_EQ(array.communicationMask, 0xFF);
    EXPECT_EQ(Elements(array.records), (std::vector<std::int32_t>{1, 2, 3}));
    // Sorting by element does not renumber: element 1 was the fourth registration and keeps
    // sequence 3, element 3 was the first and keeps 0.
    EXPECT_EQ(array.records[0].sequence, 3u);
    EXPECT_EQ(array.records[0].GetData(), &b);
    EXPECT_EQ(array.records[2].sequence, 0u);

    // Both registrations of the simple row are kept, next to each other.
    ASSERT_EQ(plan.Simple().size(), 2u);
    const auto [first, last] = plan.Simple().equal_range(Simple);
    ASSERT_EQ(std::distance(first, last), 2);
    std::vector<std::uint32_t> sequences;
    for (auto it = first; it != last; ++it) {
        sequences.push_back(it->second.sequence);
        EXPECT_EQ(it->second.tagRow, &fixture.rows[Simple]);
        // Read at start-up; the reference communication is the first with an active address.
        EXPECT_EQ(it->second.startupFlags, 7u);
        EXPECT_EQ(it->second.firstCommunication, 1u);
    }
    // Sorted so that the check does not depend on the order of records with an equal key.
    std::sort(sequences.begin(), sequences.end());
    EXPECT_EQ(sequences, (std::vector<std::uint32_t>{1, 5}));
    EXPECT_EQ(array.records[0].startupFlags, 6u);
    // Two simple records and one array entry; counting the three array elements singly would give
    // 5.
    EXPECT_EQ(plan.TagCount(), 3u);
}

TEST_F(TagRegistrationPlanTest, StructureMembersWithoutRegistrationGetFillers)
{
    const Plc::TagRegistrationPlan plan =
        Build({Registration(Structure, 3, &a), Registration(Structure, 0, &b)});

    ASSERT_EQ(plan.Structures().size(), 1u);
    const std::vector<Plc::PlanRecord>& records = plan.Structures().at(Structure).records;
    ASSERT_EQ(Elements(records), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    // Just members 0 and 3 are registered, so the other three of the five must be filled in to
    // keep position and element index equal.
    for (const std::size_t member : {1u, 2u, 4u}) {
        SCOPED_TRACE(member);
        EXPECT_TRUE(records[member].IsFiller());
        EXPECT_EQ(records[member].GetData(), nullptr);
        EXPECT_EQ(records[member].firstCommunication, 0u);
        // The filler carries its member's description.
        EXPECT_EQ(records[member].element.NameId(0), member + 1);
    }
    EXPECT_EQ(records[0].sequence, 1u);
    EXPECT_EQ(records[0].GetData(), &b);
    EXPECT_EQ(records[3].sequence, 0u);
    EXPECT_EQ(records[3].element.NameId(1), 4u);
}

TEST_F(TagRegistrationPlanTest, AMemberBeyondTheStructureFailsTheBuild)
{
    // The five members have indexes 0 to 4, so 5 is the first one past the end. The -1 that a
    // simple tag carries as its element is no valid member either.
    for (const std::int32_t member : {5, -1}) {
        SCOPED_TRACE(member);
        Plc::TagRegistrationPlan plan;
        EXPECT_THROW(Plc::TagRegistrationPlan::Build(fixture.Table(), plan,
                                                     {Registration(Structure, member, &a)}),
                     std::out_of_range);
    }
}

TEST(TagRecordTest, GivesTheFieldsOfTheRegistration)
{
    // Little-endian layout: bytes 0 to 3 give 1, byte 4 the kind 12, byte 5 the flags, bytes 6 and
    // 7 (0x34, 0x12) give 0x1234, bytes 8 to 11 the row 7, four 0xFF bytes the signed element -1,
    // and the last four bytes 9.
    const std::array<std::uint8_t, 20> record = {1, 0, 0,    0,    12,   0x04, 0x34, 0x12, 7, 0,
                                                 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9,    0,    0, 0};
    DataModel::Data<std::uint8_t> data{0};
    const Plc::TagRegistration registration =
        Plc::TagRegistration::FromRecord(record, nullptr, &data);
    EXPECT_EQ(registration.field0, 1u);
    EXPECT_EQ(registration.kind, 12u);
    EXPECT_EQ(registration.flags, 0x04u);
    EXPECT_EQ(registration.field6, 0x1234u);
    EXPECT_EQ(registration.row, 7u);
    EXPECT_EQ(registration.element, -1);
    EXPECT_EQ(registration.field16, 9u);
    EXPECT_EQ(registration.data, &data);
}

TEST(DebugOutputTest, LongTextsReachTheDebuggerInPiecesOf4092)
{
    const struct
    {
        std::size_t length;
        std::vector<std::size_t> pieces;
    } cases[] = {
        {10000, {4092, 4092, 1816}},
        {4092, {4092}},
        {4093, {4092, 1}},
        {0, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text;
        for (std::size_t i = 0; i < c.length; ++i) {
            // 4092 is not a multiple of 26, so the second piece starts with 'k' instead of 'a' and
            // full pieces in the wrong order would change the joined text.
            text.push_back(static_cast<char>('a' + i % 26));
        }
        // A new recorder for each length keeps the pieces of earlier cases out of the count.
        Halyard::Test::DebuggerRecorder recorder;
        Plc::DebugOutput::Write(text);
        std::vector<std::size_t> lengths;
        std::string joined;
        for (const std::string& piece : recorder.pieces) {
            lengths.push_back(piece.size());
            joined += piece;
        }
        EXPECT_EQ(lengths, c.pieces);
        EXPECT_EQ(joined, text);
    }
}

} // namespace
