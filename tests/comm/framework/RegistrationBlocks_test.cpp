// Merging the leaves of one registration into blocks of neighbouring addresses, and the records
// of one list read into requests.
#include "Fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace Halyard::Test;
using Area = FakeAddress::Area;

// One tag of a layout. The unit comes last with a default, so most rows can leave it out; the size
// decides which data type Leaves() creates.
struct LeafSpec
{
    Area area;
    uint16_t word;
    uint16_t bit;
    uint16_t cycleRate;
    int bits; // 1, 16 or 32
    uint8_t unit = 1;
};

// "word.bit:size[offsets]" for each block, e.g. "100.0:32[1600,1616]".
std::string Describe(const std::vector<Record>& blocks)
{
    // Entry offsets are absolute bit positions, not relative to the block: register word 100 gives
    // 100 * 16 = 1600, whereas a coil counts one bit per word, so coil 10 gives 10.
    std::ostringstream text;
    for (const auto& block : blocks) {
        // Nothing has been written before the first block, so the position is not above zero and
        // the text starts without a space.
        text << (text.tellp() > 0 ? " " : "") << block.GetAddress()->word << "."
             << block.GetAddress()->bit << ":" << block.GetSize() << "[";
        const char* separator = "";
        for (const auto& entry : block.GetValue()->GetEntries()) {
            text << separator << entry.first;
            separator = ",";
        }
        text << "]";
    }
    return text.str();
}

// One row of a table test: the leaves as registered and the text Describe() must give. The name
// becomes part of the test name, so it may hold only letters, digits and underscores and must be
// unique within its suite.
struct Layout
{
    const char* name;
    std::vector<LeafSpec> leaves;
    const char* blocks;
};

class RegistrationBlocks : public ::testing::TestWithParam<Layout>
{
protected:
    // Owns the data objects the value lists point to. The vector holds pointers, so its growth
    // does not move the objects, and they live until the test ends.
    std::vector<std::unique_ptr<DataModel::DataAbs>> m_Data;

    // Builds one record per spec in the given order, each with its own address object and value
    // list. A size other than 1 or 16 gets a 32-bit value.
    std::vector<Record> Leaves(const std::vector<LeafSpec>& specs)
    {
        std::vector<Record> leaves;
        for (const auto& spec : specs) {
            if (spec.bits == 1) {
                m_Data.push_back(std::make_unique<DataModel::Data<bool>>());
            } else if (spec.bits == 16) {
                m_Data.push_back(std::make_unique<Word>());
            } else {
                m_Data.push_back(std::make_unique<DataModel::Data<unsigned int>>());
            }
            FakeAddress address;
            address.area = spec.area;
            address.word = spec.word;
            address.bit = spec.bit;
            address.unit = spec.unit;
            // The access bits are 5 for all leaves, so the rows of a table differ only in address,
            // cycle rate, size and order.
            leaves.emplace_back(spec.cycleRate, 5, std::make_shared<const FakeAddress>(address),
                                std::make_shared<ValueList>(m_Data.back().get()));
        }
        return leaves;
    }
};

TEST_P(RegistrationBlocks, MergesAsExpected)
{
    auto leaves = Leaves(GetParam().leaves);
    // Merges in place: the vector holds the leaves before the call and the blocks after it.
    kc::Core::Blocks::MergeIntoBlocks(leaves);
    EXPECT_EQ(Describe(leaves), GetParam().blocks);
}

// Consecutive 16-bit holding registers with cycle rate 1, which lie without gaps and so join until
// the size limit is reached.
std::vector<LeafSpec> Array(uint16_t first, uint16_t count)
{
    std::vector<LeafSpec> leaves;
    for (uint16_t i = 0; i < count; ++i) {
        // The sum of two uint16_t is an int, and braces do not allow narrowing it back, hence the
        // cast.
        leaves.push_back({Area::HoldingRegister, static_cast<uint16_t>(first + i), 0, 1, 16});
    }
    return leaves;
}

constexpr Area HR = Area::HoldingRegister;
constexpr Area C = Area::Coil;

// Gap1025: the second leaf starts at 65 * 16 + 1 = 1041 and the first ends at 16, so 1025 bits lie
// between and they stay apart. Gap900: 57 * 16 + 4 = 916 leaves 900 bits, and the joined block is
// 916 + 16 = 932 bits long. Overlapping: bits 48 to 80 already cover the register at 64, so the
// size stays 32. RegisterBetweenCoils: the register at word 5 comes between the coils in the merge
// order, so they do not join here.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RegistrationBlocks,
    ::testing::Values(
        Layout{"TenRegisters", Array(100, 10),
               "100.0:160[1600,1616,1632,1648,1664,1680,1696,1712,1728,1744]"},
        Layout{"SingleLeaf", {{HR, 7, 0, 0, 32}}, "7.0:32[112]"},
        Layout{"Gap1025", {{HR, 0, 0, 0, 16}, {HR, 65, 1, 0, 16}}, "0.0:16[0] 65.1:16[1041]"},
        Layout{"Gap900", {{HR, 0, 0, 0, 16}, {HR, 57, 4, 0, 16}}, "0.0:932[0,916]"},
        Layout{"OtherCycleRate",
               {{HR, 11, 0, 2, 16}, {HR, 10, 0, 1, 16}},
               "10.0:16[160] 11.0:16[176]"},
        Layout{"CoilsOneBitApart", {{C, 10, 0, 0, 1}, {C, 11, 0, 0, 1}}, "10.0:2[10,11]"},
        Layout{"RegisterBetweenCoils",
               {{C, 5, 0, 0, 1}, {HR, 5, 0, 0, 16}, {C, 6, 0, 0, 1}},
               "5.0:1[5] 5.0:16[80] 6.0:1[6]"},
        Layout{"SameWordOtherArea",
               {{HR, 3, 0, 0, 16}, {Area::InputRegister, 3, 0, 0, 16}},
               "3.0:16[48] 3.0:16[48]"},
        Layout{"OtherUnit", {{HR, 3, 0, 0, 16, 1}, {HR, 4, 0, 0, 16, 2}}, "3.0:16[48] 4.0:16[64]"},
        Layout{"Overlapping", {{HR, 3, 0, 0, 32}, {HR, 4, 0, 0, 16}}, "3.0:32[48,64]"},
        Layout{"BitsInOneWord",
               {{HR, 5, 1, 0, 1}, {HR, 5, 0, 0, 1}, {HR, 5, 2, 0, 1}},
               "5.0:3[80,81,82]"}),
    [](const auto& info) { return info.param.name; });

// A list read groups the registered records (each already its own block) of many tags.
class ReadBlocks : public RegistrationBlocks
{
protected:
    // Merges each leaf alone, in a vector of one, so neighbours are not joined yet; the grouping
    // under test then starts from separate records, as after separate registrations.
    std::vector<Record> Registered(const std::vector<LeafSpec>& specs)
    {
        std::vector<Record> records;
        for (auto leaf : Leaves(specs)) {
            std::vector<Record> one{leaf};
            kc::Core::Blocks::MergeIntoBlocks(one);
            records.push_back(one.front());
        }
        return records;
    }
    // One request as it was visited. The block is kept as a record, but the members point into the
    // vector of records given to ReadOf(), which must outlive the request and must not be changed
    // meanwhile.
    struct Request
    {
        Record block;
        std::vector<const Record*> members;
    };
    using Block = kc::Core::Blocks::ReadBlock<Record>;
    // Takes the addresses of the vector's elements, so the list is valid only as long as that
    // vector lives and does not reallocate.
    static std::vector<const Record*> ListOf(const std::vector<Record>& records)
    {
        std::vector<const Record*> list;
        for (const auto& record : records) {
            list.push_back(&record);
        }
        return list;
    }
    // The bounds a block tells without a record of its own are those of its record's list.
    static void ExpectBoundsOfItsRecord(const Block& block)
    {
        const auto& list = *block.AsRecord().GetValue();
        // A block can tell its offset, size and count from its members alone, before a merged
        // record is built. If these differed from the built record's list, the size limit and the
        // request sent would not agree.
        EXPECT_EQ(block.GetOffset(), list.GetOffset());
        EXPECT_EQ(block.GetSize(), list.GetSize());
        EXPECT_EQ(block.GetSize(), block.AsRecord().GetSize());
        EXPECT_EQ(block.ValueCount(), list.Count());
        EXPECT_EQ(block.AsRecord().GetAddress(), block.Lowest().GetAddress());
    }
    // The requests of a list read of the records, in the order they go out.
    static std::vector<Request> ReadOf(const std::vector<Record>& records)
    {
        auto list = ListOf(records);
        std::vector<Request> requests;
        // The result must be true for an empty list too: nothing is visited and so nothing fails.
        EXPECT_TRUE(kc::Core::Blocks::ForEachReadBlock(list, [&](const Block& block) {
            ExpectBoundsOfItsRecord(block);
            // The members are copied into a vector of their own, because the block is only looked
            // at during the visit.
            requests.push_back(
                {block.AsRecord(), {block.Members().begin(), block.Members().end()}});
            return true;
        }));
        return requests;
    }
    // Drops the members, so that Describe() can print read requests in the same form as registered
    // blocks.
    static std::vector<Record> Blocks(const std::vector<Request>& read)
    {
        std::vector<Record> blocks;
        for (const auto& request : read) {
            blocks.push_back(request.block);
        }
        return blocks;
    }
};

TEST_P(ReadBlocks, GroupsAsExpected)
{
    const auto records = Registered(GetParam().leaves);
    EXPECT_EQ(Describe(Blocks(ReadOf(records))), GetParam().blocks);
}

// The rules differ from merging at registration. Cycle rates 1 and 2 join, since a list read has
// no cycle. The coils at 5 and 6 meet although a register is listed between them. In
// ATagInsideAnotherDoesNotEndTheGroup the long tag covers bits 48 to 80 and the short one ends at
// 64; the end must stay at 80, so the register at 80 joins and the size is 96 - 48 = 48.
// BitsOfOneWord reads bits 0 to 2, including the bit 1 that no tag asked for.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ReadBlocks,
    ::testing::Values(
        Layout{"TenTagsOnAdjacentRegisters", Array(100, 10),
               "100.0:160[1600,1616,1632,1648,1664,1680,1696,1712,1728,1744]"},
        Layout{"OrderOfTheListDoesNotMatter",
               {{HR, 12, 0, 0, 16}, {HR, 10, 0, 0, 16}, {HR, 11, 0, 0, 16}},
               "10.0:48[160,176,192]"},
        Layout{
            "CycleRatesPlayNoPart", {{HR, 11, 0, 2, 16}, {HR, 10, 0, 1, 16}}, "10.0:32[160,176]"},
        Layout{"Gap1025", {{HR, 0, 0, 0, 16}, {HR, 65, 1, 0, 16}}, "0.0:16[0] 65.1:16[1041]"},
        Layout{"Gap900", {{HR, 0, 0, 0, 16}, {HR, 57, 4, 0, 16}}, "0.0:932[0,916]"},
        Layout{"CoilsAroundARegisterStillMeet",
               {{C, 5, 0, 0, 1}, {HR, 5, 0, 0, 16}, {C, 6, 0, 0, 1}},
               "5.0:2[5,6] 5.0:16[80]"},
        Layout{"SameWordOtherArea",
               {{HR, 3, 0, 0, 16}, {Area::InputRegister, 3, 0, 0, 16}},
               "3.0:16[48] 3.0:16[48]"},
        Layout{"OtherUnit", {{HR, 3, 0, 0, 16, 1}, {HR, 4, 0, 0, 16, 2}}, "3.0:16[48] 4.0:16[64]"},
        Layout{"OverlappingTags", {{HR, 3, 0, 0, 32}, {HR, 3, 0, 0, 16}}, "3.0:32[48,48]"},
        Layout{"ATagInsideAnotherDoesNotEndTheGroup",
               {{HR, 3, 0, 0, 32}, {HR, 3, 0, 0, 16}, {HR, 5, 0, 0, 16}},
               "3.0:48[48,48,80]"},
        Layout{"BitsOfOneWord", {{HR, 5, 2, 0, 1}, {HR, 5, 0, 0, 1}}, "5.0:3[80,82]"},
        // Two groups in a row, the second lower in its unit: its bounds are its own.
        Layout{"TwoGroupsTheSecondLower",
               {{HR, 900, 0, 0, 16, 1},
                {HR, 901, 0, 0, 16, 1},
                {HR, 100, 0, 0, 16, 2},
                {HR, 101, 0, 0, 16, 2}},
               "900.0:32[14400,14416] 100.0:32[1600,1616]"}),
    [](const auto& info) { return info.param.name; });

// A plain TEST_F on a parameterised fixture: there is no parameter here, so GetParam() must not be
// called.
TEST_F(ReadBlocks, BlocksStayWithinTheLimitAndALoneTagKeepsItsRecord)
{
    // 70 registers need 70 * 16 = 1120 bits, over the limit of 1024. The first request takes 64 of
    // them, words 100 to 163, and the second starts at 164 with the remaining 6.
    const auto records = Registered(Array(100, 70));
    const auto read = ReadOf(records);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].block.GetAddress()->word, 100);
    EXPECT_EQ(read[0].block.GetSize(), 1024);
    EXPECT_EQ(read[0].members.size(), 64u);
    EXPECT_EQ(read[1].block.GetAddress()->word, 164);
    EXPECT_EQ(read[1].block.GetSize(), 6 * 16);
    EXPECT_EQ(read[1].members.size(), 6u);
    // A lone tag goes out as it was registered: the same value list, so its error history holds.
    const auto lone = Registered({{HR, 9000, 0, 0, 16}});
    const auto single = ReadOf(lone);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].block.GetValue(), lone[0].GetValue());
    // An empty list gives no request at all, not an empty one.
    EXPECT_TRUE(ReadOf({}).empty());
}

TEST_F(ReadBlocks, TagsAtOnePlaceGoInTheSameOrderWhateverTheListsOrder)
{
    // Two of the tags are alike in address and size, so neither can decide their order; it must
    // come from something that belongs to the tag itself and not from its place in the list.
    const auto records = Registered({{HR, 3, 0, 0, 16}, {HR, 3, 0, 0, 16}, {HR, 3, 0, 0, 32}});
    const std::vector<Record> reversed(records.rbegin(), records.rend());
    const auto forward = ReadOf(records);
    const auto backward = ReadOf(reversed);
    ASSERT_EQ(forward.size(), 1u);
    ASSERT_EQ(backward.size(), 1u);
    ASSERT_EQ(forward[0].members.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Equal value lists identify the same tag: the records were copied for the reversed list,
        // so the records' own addresses would differ.
        EXPECT_EQ(forward[0].members[i]->GetValue(), backward[0].members[i]->GetValue()) << i;
    }
}

TEST_F(ReadBlocks, AVisitThatFailsEndsTheRead)
{
    // Three requests: two far apart groups and a lone tag in another unit.
    auto specs = Array(100, 3);
    specs.push_back({HR, 900, 0, 0, 16});
    specs.push_back({HR, 901, 0, 0, 16});
    specs.push_back({HR, 5, 0, 0, 16, 2});
    const auto records = Registered(specs);
    auto list = ListOf(records);
    int visits = 0;
    // The visitor returns true on visit 1 and false on visit 2. That ends the loop, makes the
    // whole call false and leaves the third request unvisited.
    EXPECT_FALSE(
        kc::Core::Blocks::ForEachReadBlock(list, [&](const Block&) { return ++visits < 2; }));
    EXPECT_EQ(visits, 2);
    visits = 0;
    // The same list is used again after the stopped read and still gives all three requests, so
    // stopping halfway leaves it whole.
    EXPECT_TRUE(
        kc::Core::Blocks::ForEachReadBlock(list, [&](const Block&) { return ++visits > 0; }));
    EXPECT_EQ(visits, 3);
}

// The limit applies at registration as well: 100 registers become 64 (1024 bits) and 36 (576
// bits), the second block starting at word 100 + 64 = 164.
TEST(RegistrationBlocksLimit, AHundredRegistersSplitAtTheLimit)
{
    std::vector<std::unique_ptr<Word>> data;
    std::vector<Record> leaves;
    for (uint16_t i = 0; i < 100; ++i) {
        // The data objects are kept apart from the leaves, because the leaves only point to them.
        data.push_back(std::make_unique<Word>());
        leaves.push_back(Leaf(data.back().get(), static_cast<uint16_t>(100 + i), 5, 1));
    }
    kc::Core::Blocks::MergeIntoBlocks(leaves);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0].GetAddress()->word, 100);
    EXPECT_EQ(leaves[0].GetSize(), 1024);
    EXPECT_EQ(leaves[0].GetValue()->Count(), 64u);
    EXPECT_EQ(leaves[1].GetAddress()->word, 164);
    EXPECT_EQ(leaves[1].GetSize(), 36 * 16);
    // Merging nothing must leave the vector empty and not touch a first element.
    std::vector<Record> none;
    kc::Core::Blocks::MergeIntoBlocks(none);
    EXPECT_TRUE(none.empty());
}

TEST(RegistrationBlocksLimit, BitPositionsAndDistances)
{
    FakeAddress coil;
    coil.area = Area::Coil;
    coil.word = 0xFFFF;
    coil.bit = 1;
    // A coil has one bit per word number, so a bit of 1 names no position; it gives Far, which
    // keeps such an address from being a neighbour.
    EXPECT_EQ(kc::Core::Blocks::BitPosition(coil), kc::Core::Blocks::Far);
    FakeAddress reg;
    reg.word = 0xFFFF;
    reg.bit = 15;
    // The highest register position is 65535 * 16 + 15 = 1048575. It does not fit 16 bits, so
    // positions need a wider type than the word number.
    EXPECT_EQ(kc::Core::Blocks::BitPosition(reg), 0xFFFF * 16 + 15);
    FakeAddress before = reg;
    before.word = 10;
    before.bit = 4;
    FakeAddress after = reg;
    after.word = 9;
    after.bit = 0;
    // The distance is signed and runs from the first address to the second: 9 * 16 + 0 = 144 less
    // 10 * 16 + 4 = 164 gives -20.
    EXPECT_EQ(kc::Core::Blocks::Distance(before, after), -20);
    // Another part of the device's IP address means another device, so the distance is Far however
    // close the words are.
    after.ip3 = 9;
    EXPECT_EQ(kc::Core::Blocks::Distance(before, after), kc::Core::Blocks::Far);
}

} // namespace
