/*
 * Checks the address bags that the creators for the 29 communications of all_types.ini build from
 * numeric and symbolic tag addresses. The fixture makes one creator per communication and has it
 * create its connection properties, because some address defaults come from there. Numeric
 * expectations sit in one table, and kSymbolic lists the communications that the table must leave
 * out; together they have to account for every index. The last test needs no creator and covers
 * the constructors of the symbolic address.
 */
#include "BagText.h"
#include "IniFile.h"

#include <linkpatchbay/GfxPlcAddressSymbolic.h>
#include <linkpatchbay/NumericTagAddress.h>
#include <linkpatchbay/VuzeZavoved.h>

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace LinkPatchbayTest;
using KCJ::GfxPlcAddressSymbolic;
using KCJ::NumericTagAddress;

NumericTagAddress Address(uint16_t word2, uint16_t word3, uint16_t word4, uint8_t bit,
                          const char* area)
{
    NumericTagAddress address;
    // Word1 and AddressText get fixed values that appear in no expected row, so a bag that took
    // either one up would fail the comparison.
    address.Word1 = 0x1234;
    address.Word2 = word2;
    address.Word3 = word3;
    address.Word4 = word4;
    address.Bit = bit;
    address.AreaName = area;
    address.AddressText = "ignored";
    return address;
}

// One conversion: the address given to the creator of communication Index, and the full set of
// rows its bag must hold. Several cases may share an Index.
struct NumericCase
{
    uint32_t Index; // communication of fixtures/all_types.ini
    NumericTagAddress Input;
    std::vector<Row> Expected;
};

// The bag for an area the communication does not accept, such as "d", "DB", or "T" on
// communication 10. It is still a bag, not null, and even the station is 0 instead of the
// section's default.
const std::vector<Row> kSiemensZero = {US("BitIdx", 0), US("BlockNumber", 0), US("Idx", 0),
                                       UC("MemoryAreaID", 0), UC("StationNumber", 0)};

// Station is the low byte of Word2, or the section's default when Word2 is 0xFFFF: on
// communication 7, 0x0305 gives 5 and 0xFFFF gives 2. Block follows Word3 for areas D and T, but
// is 0 for A, M and E and 1 for V, whatever Word3 holds.
std::vector<Row> Siemens(unsigned bit, unsigned block, unsigned idx, unsigned area,
                         unsigned station)
{
    return {US("BitIdx", bit), US("BlockNumber", block), US("Idx", idx), UC("MemoryAreaID", area),
            UC("StationNumber", station)};
}

// On TCP, Word2 gives the remote byte and Word3 the unit, each by its low byte: 0x0105 and 0x0207
// become 5 and 7. Word2 255 and Word3 0xFFFF select the connection's own values, 20 and 1 for
// communication 11. On serial links the remote stays 255 and Word2 gives the unit, so 0x0012 is
// 18. Type is the first letter of the area, "HR" giving 'H', or 0 for an empty area.
std::vector<Row> Modbus(unsigned bit, unsigned remote, char type, unsigned unit, unsigned word)
{
    return {US("BitIdx", bit), UC("RemoteIP3", remote), CH("Type", type), UC("UnitID", unit),
            US("WordIdx", word)};
}

// Out-of-range input clears the whole bag instead of being cut to a byte: on communication 1, a
// Word3 of 300 or a Word4 of 256 zeroes ElementID, FileID and Type alike. Communications 15 to 20
// take Type from Word3 and keep BitIndex 0 although the input bit is 7.
const std::vector<NumericCase>& NumericCases()
{
    // Built on the first call, from a running test, when kSiemensZero is already initialised.
    static const std::vector<NumericCase> cases = {
        {0, Address(0, 7, 12, 1, "N"), {UC("ElementID", 12), UC("FileID", 7), CH("Type", 'N')}},
        {0, Address(0, 7, 255, 1, "B"), {UC("ElementID", 255), UC("FileID", 7), CH("Type", 'B')}},
        {1, Address(0, 300, 4, 0, "N"), {UC("ElementID", 0), UC("FileID", 0), CH("Type", 0)}},
        {1, Address(0, 7, 256, 0, "N"), {UC("ElementID", 0), UC("FileID", 0), CH("Type", 0)}},
        {1, Address(0, 7, 4, 0, "NX"), {UC("ElementID", 0), UC("FileID", 0), CH("Type", 0)}},
        // Siemens: the default station is Parameter4 of the section.
        {7, Address(0xFFFF, 10, 4, 3, "D"), Siemens(3, 10, 4, 0x84, 2)},
        {7, Address(0x0305, 10, 4, 3, "A"), Siemens(3, 0, 4, 0x82, 5)},
        {7, Address(0xFFFF, 10, 4, 3, "d"), kSiemensZero},
        {7, Address(0xFFFF, 10, 4, 3, "DB"), kSiemensZero},
        {8, Address(5, 0, 20, 1, "M"), Siemens(1, 0, 20, 0x83, 5)},
        {8, Address(0xFFFF, 0, 8, 2, "E"), Siemens(2, 0, 8, 0x81, 4)},
        {9, Address(0xFFFF, 6, 2, 0, "T"), Siemens(0, 6, 2, 0x1D, 2)},
        {9, Address(0xFFFF, 6, 2, 0, "V"), Siemens(0, 1, 2, 0x84, 2)},
        {10, Address(0xFFFF, 10, 4, 3, "D"), kSiemensZero},
        {10, Address(0xFFFF, 6, 2, 0, "T"), kSiemensZero},
        {10, Address(0xFFFF, 9, 100, 2, "V"), Siemens(2, 1, 100, 0x84, 2)},
        // Modbus TCP to 192.168.1.20 with Parameter4 1.
        {11, Address(255, 0xFFFF, 100, 3, "H"), Modbus(3, 20, 'H', 1, 100)},
        {11, Address(0x0105, 0x0207, 7, 0, "C"), Modbus(0, 5, 'C', 7, 7)},
        // Serial Modbus: the unit comes from the second word, no remote byte.
        {12, Address(0xFFFF, 9, 40, 0, "HR"), Modbus(0, 255, 'H', 5, 40)},
        {12, Address(0x0012, 9, 40, 0, "I"), Modbus(0, 255, 'I', 18, 40)},
        {13, Address(0xFFFF, 0, 1, 15, ""), Modbus(15, 255, 0, 9, 1)},
        {14, Address(255, 0xFFFF, 2, 0, "H"), Modbus(0, 33, 'H', 17, 2)},
        {15, Address(1, 3, 40, 7, "R"), {UC("BitIndex", 0), US("Index", 40), US("Type", 3)}},
        {16, Address(1, 4, 41, 7, "R"), {UC("BitIndex", 0), US("Index", 41), US("Type", 4)}},
        {17, Address(1, 5, 42, 7, ""), {UC("BitIndex", 0), US("Index", 42), US("Type", 5)}},
        {18, Address(1, 6, 43, 7, "R"), {UC("BitIndex", 0), US("Index", 43), US("Type", 6)}},
        {19, Address(1, 7, 44, 7, "R"), {UC("BitIndex", 0), US("Index", 44), US("Type", 7)}},
        {20, Address(1, 8, 45, 7, "R"), {UC("BitIndex", 0), US("Index", 45), US("Type", 8)}},
        {21, Address(1, 2, 77, 5, "X"), {UC("BitIdx", 5), US("WordIdx", 77)}},
        {24, Address(1, 2, 300, 5, "M"), {US("IndexGroup", 300), CH("Type", 'M')}},
        {24, Address(1, 2, 300, 5, "MX"), {US("IndexGroup", 0), CH("Type", 0)}},
        {26, Address(1, 2, 11, 2, ""), {UC("BitIdx", 2), US("ByteIdx", 11)}},
        {28,
         Address(1, 2, 500, 4, "D"),
         {UC("BitIndex", 4), CH("Type", 'D'), US("WordIndex", 500)}},
        {28, Address(1, 2, 500, 4, ""), {UC("BitIndex", 0), CH("Type", 0), US("WordIndex", 0)}},
    };
    return cases;
}

// These must have no row in NumericCases; a communication added to the fixture file belongs either
// here or there, and the loops up to 29 must grow with it.
const std::set<uint32_t> kSymbolic = {2, 3, 4, 5, 6, 22, 23, 25, 27};

class TagAddressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ascending order makes the position in m_Creators equal to the communication number,
        // which the tests rely on when they index it.
        for (uint32_t index = 0; index < 29; ++index) {
            m_Creators.push_back(m_Builder.GetCreator(index));
            // The result is dropped; the call matters because it gives the creator the defaults
            // that its numeric addresses fall back on.
            m_Creators.back()->CreateConnectionProperties(m_Builder.GetParameters(index));
        }
    }

    KCJ::VuzeZavoved m_Builder{Fixture("all_types.ini")};
    std::vector<std::shared_ptr<KCJ::CreatorAbs>> m_Creators;
};

TEST_F(TagAddressTest, EveryNumericTypeBuildsItsAddressBag)
{
    std::set<uint32_t> covered;
    for (const NumericCase& c : NumericCases()) {
        SCOPED_TRACE("communication " + std::to_string(c.Index) + " area '" + c.Input.AreaName +
                     "'");
        const auto bag = m_Creators[c.Index]->CreateNumericTagAddress(c.Input);
        ASSERT_NE(bag, nullptr);
        // Sorting the expected rows lets the table list them in any order.
        EXPECT_EQ(Rows(*bag), Sorted(c.Expected));
        covered.insert(c.Index);
    }
    for (uint32_t index = 0; index < 29; ++index) {
        // Fails in both directions: for a numeric communication without a case, and for a symbolic
        // one that has a case.
        EXPECT_EQ(covered.count(index) == 1, kSymbolic.count(index) == 0) << index;
    }
}

TEST_F(TagAddressTest, EveryCreatorServesExactlyOneForm)
{
    const std::string name = "tag";
    for (uint32_t index = 0; index < 29; ++index) {
        const KCJ::CreatorAbs& creator = *m_Creators[index];
        const bool symbolic = kSymbolic.count(index) == 1;
        EXPECT_EQ(creator.IsSymbolicAddressing(), symbolic) << index;
        EXPECT_EQ(creator.IsNumericAddressing(), !symbolic) << index;
        // The flags alone are not enough: the factory for the other form must return null, and the
        // factory for the served form must return a bag.
        EXPECT_EQ(creator.CreateSymbolicTagAddress(GfxPlcAddressSymbolic(name, 1)) != nullptr,
                  symbolic)
            << index;
        EXPECT_EQ(creator.CreateNumericTagAddress(Address(1, 2, 3, 4, "D")) != nullptr, !symbolic)
            << index;
    }
}

TEST_F(TagAddressTest, SymbolicBagsReferToTheCallersNames)
{
    const std::string device = "dev", program = "prog", structure = "struct", tag = "tag";
    const GfxPlcAddressSymbolic address(device, program, structure, tag, 4);
    // These rows are compared without Sorted, so they must stand in the order that Rows returns.
    const std::vector<Row> full = {VI("ArrayIndex", 4), SR("DeviceName", "dev"),
                                   SR("ProgName", "prog"), SR("StructName", "struct"),
                                   SR("TagName", "tag")};
    const std::vector<Row> azure = {VI("ArrayIndex", 4), SR("StructName", "struct"),
                                    SR("TagName", "tag")};
    for (uint32_t index : kSymbolic) {
        SCOPED_TRACE("communication " + std::to_string(index));
        const auto bag = m_Creators[index]->CreateSymbolicTagAddress(address);
        ASSERT_NE(bag, nullptr);
        // Communication 27 leaves DeviceName and ProgName out of its bag altogether, rather than
        // giving them empty.
        EXPECT_EQ(Rows(*bag), index == 27 ? azure : full);
    }
    const auto bag = m_Creators[2]->CreateSymbolicTagAddress(address);
    // Comparing pointers, not text, proves that the name was not copied on its way into the bag.
    // The caller's strings must therefore outlive the bag.
    EXPECT_EQ(std::any_cast<boost::string_ref>((*bag)["TagName"]).data(), tag.data());
}

TEST_F(TagAddressTest, ModbusDefaultsNeedTheConnectionPropertiesFirst)
{
    // A separate creator whose CreateConnectionProperties has not run. The same Word2 and Word3
    // that give remote 20 and unit 1 in the table give 255 and 0 here.
    const auto fresh = m_Builder.GetCreator(11);
    EXPECT_EQ(Rows(*fresh->CreateNumericTagAddress(Address(255, 0xFFFF, 1, 0, "H"))),
              Sorted(Modbus(0, 255, 'H', 0, 1)));
}

TEST(GfxPlcAddressSymbolicTest, ConstructorsFillTheMissingParts)
{
    const GfxPlcAddressSymbolic tagOnly("Level", 2);
    EXPECT_TRUE(tagOnly.DeviceName().empty());
    EXPECT_TRUE(tagOnly.ProgramName().empty());
    EXPECT_TRUE(tagOnly.StructureName().empty());
    EXPECT_EQ(tagOnly.TagName(), "Level");
    EXPECT_EQ(tagOnly.ArrayIndex().Get(), 2);

    // INT_MIN stands for an absent index. INT_MAX is turned into it by both constructors that take
    // an index, while INT_MAX - 1 and -1 pass through unchanged.
    EXPECT_EQ(GfxPlcAddressSymbolic().ArrayIndex().Get(), INT_MIN);
    EXPECT_TRUE(GfxPlcAddressSymbolic().TagName().empty());
    EXPECT_EQ(GfxPlcAddressSymbolic("Level", INT_MAX).ArrayIndex().Get(), INT_MIN);
    EXPECT_EQ(GfxPlcAddressSymbolic("d", "p", "s", "t", INT_MAX).ArrayIndex().Get(), INT_MIN);
    EXPECT_EQ(GfxPlcAddressSymbolic("d", "p", "s", "t", INT_MAX - 1).ArrayIndex().Get(),
              INT_MAX - 1);
    EXPECT_EQ(GfxPlcAddressSymbolic("Level", -1).ArrayIndex().Get(), -1);
}

} // namespace
