// Tag address bags, the printed address, tag descriptions and the driver's message texts.
#include "Fakes.h"

#include <modbus/ErrorIds.h>
#include <modbus/RequestItem.h>
#include <modbus/TagAddress.h>

#include <manager/PropertyBag.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using kc::Driver::Modbus::TagAddress;
namespace MemoryType = kc::Driver::Modbus::MemoryType;

namespace {

struct ByteOrder
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
using Bag = kc::Utility::PropertyBag<const char*, ByteOrder>;

Bag FullBag()
{
    Bag bag;
    bag["Type"] = 'R';
    bag["RemoteIP3"] = static_cast<unsigned char>(5);
    bag["UnitID"] = static_cast<unsigned char>(1);
    bag["WordIdx"] = static_cast<unsigned short>(100);
    bag["BitIdx"] = static_cast<unsigned short>(0);
    bag["Other"] = 3.5;
    return bag;
}

std::string Printed(const TagAddress& address)
{
    std::ostringstream text;
    TagAddress::Print(text, address) << ' ' << 42;
    return text.str();
}

TEST(TagAddress, ParsesAndPrints)
{
    const TagAddress address = TagAddress::Parse(FullBag());
    EXPECT_EQ(address.MemoryType, MemoryType::HoldingRegister);
    EXPECT_EQ(Printed(address),
              "MemoryType=HoldingRegister, RemoteIP3=0x5, UnitID=0x1, WordIdx=100, BitIdx=0 42");
    Bag bag = FullBag();
    bag["Type"] = 'Q';
    bag["RemoteIP3"] = static_cast<unsigned char>(255);
    bag["UnitID"] = static_cast<unsigned char>(0);
    EXPECT_EQ(Printed(TagAddress::Parse(bag)),
              "MemoryType=Invalid, RemoteIP3=0xff, UnitID=0, WordIdx=100, BitIdx=0 42");
}

TEST(TagAddress, NamesTheFirstKeyThatFails)
{
    struct Row
    {
        const char* drop;
        const char* wrongType;
        const char* text;
    } rows[] = {
        {nullptr, "UnitID", "bad_tag_address_cast: Cannot find value id 'UnitID'"},
        {"Type", nullptr, "bad_tag_address_cast: Cannot find value id 'Type'"},
        {"BitIdx", "WordIdx", "bad_tag_address_cast: Cannot find value id 'WordIdx'"},
        {"BitIdx", nullptr, "bad_tag_address_cast: Cannot find value id 'BitIdx'"},
        {nullptr, "RemoteIP3", "bad_tag_address_cast: Cannot find value id 'RemoteIP3'"},
    };
    for (const Row& row : rows) {
        Bag bag = FullBag();
        if (row.drop != nullptr) {
            bag.Erase(row.drop);
        }
        if (row.wrongType != nullptr) {
            bag[row.wrongType] = static_cast<unsigned short>(1);
            if (std::strcmp(row.wrongType, "WordIdx") == 0) {
                bag[row.wrongType] = 1;
            }
        }
        try {
            TagAddress::Parse(bag);
            ADD_FAILURE() << row.text;
        } catch (const kc::Core::TagAddress::bad_tag_address_cast& error) {
            EXPECT_STREQ(error.what(), row.text);
        }
    }
}

TEST(TagAddress, LettersNamesAndDescriptions)
{
    for (auto [letter, code, name] :
         {std::tuple{'R', 1, "HoldingRegister"}, std::tuple{'W', 2, "InputRegister"},
          std::tuple{'M', 3, "Coil"}, std::tuple{'X', 4, "DiscreteInput"}}) {
        EXPECT_EQ(MemoryType::FromLetter(letter), code);
        EXPECT_EQ(MemoryType::ToLetter(static_cast<uint8_t>(code)), letter);
        EXPECT_STREQ(MemoryType::Name(static_cast<uint8_t>(code)), name);
    }
    EXPECT_EQ(MemoryType::ToLetter(7), '\0');
    EXPECT_STREQ(MemoryType::Name(0), "Invalid");

    using Halyard::Test::Modbus::Item;
    EXPECT_EQ(DescribeTag(Item(MemoryType::HoldingRegister, 100, 16, nullptr)),
              " UI#1 R100.0 (2 B)");
    EXPECT_EQ(DescribeTag(Item(MemoryType::HoldingRegister, 100, 17, nullptr, 4)),
              " UI#1 R100.4 (3 B)");
    EXPECT_EQ(DescribeTag(Item(MemoryType::Coil, 7, 1, nullptr, 0, 3)), " UI#3 M7 (1 bit)");
    EXPECT_EQ(DescribeTag(Item(MemoryType::DiscreteInput, 7, 17, nullptr)), " UI#1 X7 (17 bit)");
}

TEST(ErrorIds, MessagesFormatTheirArgumentsAndGetTheirOwnNumbers)
{
    using namespace kc::Driver::Modbus;
    using Halyard::Test::Modbus::TextOf;
    const int first = Raise<E_ACK_HEADER_UNITID_MISMATCH_2>(uint8_t(1), uint8_t(17));
    const int second = Raise<E_SOCKET_CANNOT_CONNECT>(std::string("10.0.0.1"), uint16_t(50000),
                                                      std::string("refused"));
    EXPECT_NE(first, second);
    auto stored = kc::Error::Manager::Instance().GetErrorMessage(first);
    EXPECT_EQ(stored->GetECL(), 5);
    EXPECT_EQ(TextOf(second), "Socket: Connect to 10.0.0.1:50000 failed: refused.");
    EXPECT_EQ(TextOf(first), "Ack header modbus unit ID mismatch (req:0x1, res:0x11)");
    EXPECT_EQ(kc::Error::Manager::Instance().GetErrorMessage(Raise<E_CHECKSUMM_ERROR>())->GetECL(),
              4);
    EXPECT_EQ(TextOf(Raise<E_REQUEST_SIZE_TO_LARGE>(258, 250)),
              "Request size to large (258 > 250)");
}

} // namespace
