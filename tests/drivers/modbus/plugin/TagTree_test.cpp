// Placement of array elements and structure members of one registration.
#include "Bags.h"

#include <TagTree.h>

#include <datamodel/Data.h>
#include <datamodel/String.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Halyard::Test;
using kc::Core::AddressedTag;
using kc::Core::Alignment::Size;
using kc::Driver::Modbus::BuildLeafRecords;
using Kind = AddressedTag::Kind;

// Writes each record as word.bit with a space between, so a whole layout compares as one string; a
// second member at bit 8 of word 0 reads "0.0 0.8".
std::string Positions(const std::vector<kc::Driver::Modbus::TagRecord>& records)
{
    std::string text;
    for (const auto& record : records) {
        const auto& address = *record.GetAddress();
        text += (text.empty() ? "" : " ") + std::to_string(address.GetWordIdx()) + "." +
                std::to_string(address.GetBitIdx());
    }
    return text;
}

// Every child gets the word 999, which turns up in none of the expected positions: the layout
// counts from the parent's word.
AddressedTag Node(Kind kind, char type, uint16_t word, std::vector<DataModel::DataAbs*> parts)
{
    std::vector<AddressedTag> children;
    for (auto* part : parts) {
        // The parts' own words are ignored after the first: the rule places them.
        children.push_back(Simple(type, 999, part));
    }
    return AddressedTag(kind, Address(type, word), children);
}

TEST(TagTreeTest, ArraysFollowTheirElementsSizes)
{
    DataModel::Data<unsigned short> w1, w2, w3;
    EXPECT_EQ(Positions(BuildLeafRecords(Node(Kind::Array, 'R', 10, {&w1, &w2, &w3}), Size::Word)),
              "10.0 11.0 12.0");

    // Held by pointer so that the addresses kept in parts stay good while the vector grows.
    std::vector<std::unique_ptr<DataModel::Data<bool>>> bits;
    std::vector<DataModel::DataAbs*> parts;
    // Seventeen bits are one more than a word holds: index 16 leaves word 5 for bit 0 of word 6.
    for (int i = 0; i < 17; ++i) {
        bits.push_back(std::make_unique<DataModel::Data<bool>>());
        parts.push_back(bits.back().get());
    }
    const auto records = BuildLeafRecords(Node(Kind::Array, 'R', 5, parts), Size::Word);
    EXPECT_EQ(records[1].GetAddress()->GetBitIdx(), 1);
    EXPECT_EQ(records[16].GetAddress()->GetWordIdx(), 6);
    EXPECT_EQ(records[16].GetAddress()->GetBitIdx(), 0);

    // In area M each bool takes an address of its own instead of a bit in a shared word.
    DataModel::Data<bool> c1, c2, c3;
    EXPECT_EQ(Positions(BuildLeafRecords(Node(Kind::Array, 'M', 100, {&c1, &c2, &c3}), Size::Word)),
              "100.0 101.0 102.0");
}

struct AlignmentRow
{
    Size alignment;
    const char* expected;
};

TEST(TagTreeTest, StructureMembersAreAlignedToTheSmallerOfAlignmentAndSize)
{
    DataModel::Data<bool> flag;
    DataModel::Data<unsigned short> word;
    // The flag uses bit 0 only. Word alignment moves the 16-bit member on to bit 16, which is 1.0;
    // Byte alignment lets it start at bit 8, which is 0.8.
    for (const auto& row :
         {AlignmentRow{Size::Word, "0.0 1.0"}, AlignmentRow{Size::Byte, "0.0 0.8"}}) {
        EXPECT_EQ(Positions(BuildLeafRecords(Node(Kind::Structure, 'R', 0, {&flag, &word}),
                                             row.alignment)),
                  row.expected);
    }
    // Here the alignment is the smaller one: 64 bits aligned to 32 start at bit 32, which is 2.0.
    // Aligned to their own size they would start at 4.0.
    DataModel::Data<uint64_t> wide;
    EXPECT_EQ(
        Positions(BuildLeafRecords(Node(Kind::Structure, 'R', 0, {&word, &wide}), Size::DWord)),
        "0.0 2.0");
}

TEST(TagTreeTest, TextMembersFollowWithoutAlignment)
{
    DataModel::Data<bool> flag;
    DataModel::Data<DataModel::String> text(FixedText(4, "ab"));
    const auto records =
        BuildLeafRecords(Node(Kind::Structure, 'R', 0, {&flag, &text}), Size::DWord);
    // The text starts at bit 1, right behind the flag, in spite of the DWord alignment.
    EXPECT_EQ(Positions(records), "0.0 0.1");
}

TEST(TagTreeTest, PositionsOutsideTheAreaAndSiemensAlignmentRefuse)
{
    DataModel::Data<unsigned short> w1, w2;
    // 65535 is the last word a 16-bit address can name, so the second element has no place.
    EXPECT_THROW(BuildLeafRecords(Node(Kind::Array, 'R', 65535, {&w1, &w2}), Size::Word),
                 std::exception);
    EXPECT_THROW(BuildLeafRecords(Node(Kind::Structure, 'R', 0, {&w1, &w2}), Size::Siemens),
                 std::exception);
    // The alignment refused for the structure above passes for an array.
    EXPECT_NO_THROW(BuildLeafRecords(Node(Kind::Array, 'R', 0, {&w1, &w2}), Size::Siemens));

    kc::Core::TagAddressBag broken = Address('R', 1);
    // A lone tag with an incomplete address is refused too, and with this exact exception type.
    broken.Erase("UnitID");
    EXPECT_THROW(BuildLeafRecords(AddressedTag(broken, &w1, 1, 0), Size::Word),
                 kc::Core::TagAddress::bad_tag_address_cast);
}

} // namespace
