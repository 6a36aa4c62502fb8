// Value assigners: byte order and register twist end to end, numeric images, bit fields at every
// offset, proxies on hold, and the errors that keep a value unchanged.
#include "Fakes.h"

#include <modbus/Client.h>
#include <modbus/ErrorIds.h>
#include <modbus/ValueAssigner.h>

#include <datamodel/Data.h>

#include <support/LogCapture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Halyard::Test::Modbus;
using kc::Core::Endianness::Big;
using kc::Core::Endianness::Little;
namespace Assigner = kc::Core::Assigner;
namespace MemoryType = kc::Driver::Modbus::MemoryType;

namespace {

// Each row is checked both ways: the bytes written must equal wire, and the same bytes read back
// must restore the value. Endianness orders all four bytes, then the twist swaps the two bytes
// inside each register: 44 33 22 11 becomes 33 44 11 22.
TEST(ValueAssigner, EndiannessAndTwistPlaceA32BitValueInTwoRegisters)
{
    struct Row
    {
        int32_t bigEndian;
        bool twisted;
        Bytes wire; // registers R and R+1, high byte first
    } rows[] = {
        {1, false, {0x11, 0x22, 0x33, 0x44}},
        {1, true, {0x22, 0x11, 0x44, 0x33}},
        {0, false, {0x44, 0x33, 0x22, 0x11}},
        {0, true, {0x33, 0x44, 0x11, 0x22}},
    };
    for (const Row& row : rows) {
        auto transport = std::make_shared<FakeTcpTransport>(false, row.twisted);
        kc::Driver::Modbus::Client client(transport, row.bigEndian);
        DataModel::Data<unsigned int> value(0x11223344);
        TagImage image;
        image.Add(value, 32, 0);
        const auto item = Item(MemoryType::HoldingRegister, 0, 32, &image.List);

        transport->Answers.push_back({0xEE, 0xEE, 0, 0, 0, 6, 1, 16, 0, 0, 0, 2});
        ASSERT_EQ(TextOf(client.Write(item)), "");
        const Bytes& sent = transport->Sent.back();
        // The values start at byte 13, behind the 7-byte header, function, start address, register
        // count and byte count.
        EXPECT_EQ(Bytes(sent.begin() + 13, sent.end()), row.wire) << row.bigEndian << row.twisted;

        value.SetValue(0);
        Bytes answer{0xEE, 0xEE, 0, 0, 0, 7, 1, 3, 4};
        answer.insert(answer.end(), row.wire.begin(), row.wire.end());
        transport->Answers.push_back(answer);
        ASSERT_EQ(TextOf(client.Read(item)), "");
        EXPECT_EQ(value.GetValue(), 0x11223344u) << row.bigEndian << row.twisted;
    }
}

TEST(ValueAssigner, OneRegisterReadsItsValueWhenOrderAndTwistAgree)
{
    // The register arrives as FF FE. Big endian gives 0xFFFE, -2. Little endian with the twist
    // swaps to FE FF and takes FE as the low byte, again -2; without the twist FF is the low byte,
    // giving 0xFEFF, -257.
    for (auto [bigEndian, twisted, expected] :
         {std::tuple{1, false, -2}, std::tuple{0, true, -2}, std::tuple{0, false, -257}}) {
        auto transport = std::make_shared<FakeTcpTransport>(false, twisted);
        kc::Driver::Modbus::Client client(transport, bigEndian);
        DataModel::Data<short> value(0);
        TagImage image;
        image.Add(value, 16, 0);
        transport->Answers.push_back({0xEE, 0xEE, 0, 0, 0, 5, 1, 3, 2, 0xFF, 0xFE});
        ASSERT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 16, &image.List))), "");
        EXPECT_EQ(value.GetValue(), expected);
    }
}

TEST(ValueAssigner, NumericImagesInBothOrders)
{
    // Works on the assigner alone, without a transport, so no twist takes part and the bytes show
    // the endianness only.
    auto image = [](kc::Core::Endianness::Type order, const DataModel::DataAbs& data) {
        return Assigner::SerializeValue(order, data);
    };
    EXPECT_EQ(image(Big, DataModel::Data<float>(1.0f)), (Bytes{0x3F, 0x80, 0, 0}));
    EXPECT_EQ(image(Little, DataModel::Data<float>(1.0f)), (Bytes{0, 0, 0x80, 0x3F}));
    EXPECT_EQ(image(Big, DataModel::Data<double>(-2.0)), (Bytes{0xC0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(image(Little, DataModel::Data<std::int64_t>(-2)),
              (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(image(Big, DataModel::Data<unsigned short>(0x1234)), (Bytes{0x12, 0x34}));
    EXPECT_EQ(image(Big, DataModel::Data<signed char>(-1)), (Bytes{0xFF}));
    EXPECT_EQ(image(Little, DataModel::Data<bool>(true)), (Bytes{0x01}));
    EXPECT_EQ(image(Big, DataModel::Data<std::vector<unsigned short>>({0x0102, 0x0304})),
              (Bytes{1, 2, 3, 4}));
    // The order applies within each element; the elements keep their sequence.
    EXPECT_EQ(image(Little, DataModel::Data<std::vector<unsigned short>>({0x0102, 0x0304})),
              (Bytes{2, 1, 4, 3}));
    // An empty vector gives an empty image without an error, while a Duration, which has no
    // numeric image, throws.
    EXPECT_TRUE(image(Big, DataModel::Data<std::vector<unsigned short>>()).empty());
    EXPECT_THROW(image(Big, DataModel::Data<DataModel::Duration>()), kc::Error::Exception);
}

// The image bytes into one data object of the list, then the value stored.
template <class T>
T ReadBack(kc::Core::Endianness::Type order, const Bytes& bytes, T initial, DataModel::BitSize size,
           DataModel::BitSize position = 0)
{
    // Most callers pass an initial value that differs from the expected one, so a skipped
    // assignment shows. Size and position count bits.
    DataModel::Data<T> value(initial);
    TagImage image;
    image.Add(value, size, position);
    Assigner::AssignImage(order, image.List, bytes);
    return value.GetValue();
}

TEST(ValueAssigner, ReadsNumbersAndBools)
{
    // Five bytes for a 32-bit value: the surplus byte is ignored.
    EXPECT_EQ(ReadBack<unsigned int>(Big, {1, 2, 3, 4, 5}, 0, 32), 0x01020304u);
    EXPECT_EQ(ReadBack<unsigned int>(Little, {1, 2, 3, 4}, 0, 32), 0x04030201u);
    EXPECT_EQ(ReadBack<float>(Big, {0x3F, 0x80, 0, 0}, 0, 32), 1.0f);
    // A bool of a whole byte is true for a set bit other than bit 0 too.
    EXPECT_TRUE(ReadBack<bool>(Big, {0x80}, false, 8));
    EXPECT_FALSE(ReadBack<bool>(Big, {0x00}, true, 8));
    // Bit 1 of byte 1 is bit 9.
    EXPECT_TRUE(ReadBack<bool>(Big, {0x00, 0x02}, false, 1, 9));
    EXPECT_FALSE(ReadBack<bool>(Big, {0xFF, 0xFD}, true, 1, 9));
}

TEST(ValueAssigner, BitFieldsAtEveryOffsetReadTheirOwnBitsUnsigned)
{
    // A 4-bit field holding 0b1011 placed at each offset of a 16-bit image of ones elsewhere
    // reads 11 unsigned and 11 signed (no sign extension).
    for (int offset = 0; offset <= 12; ++offset) {
        // Bit 0 is the lowest bit of byte 0 even with Big, so the low byte goes first. At offset 6
        // the word is 0xFEFF and the bytes are FF FE: the field takes bits 6 and 7 of the first
        // byte (3) and bits 0 and 1 of the second (2), 3 + 2 * 4 = 11.
        const unsigned field = 0xB;
        const unsigned word = (0xFFFFu & ~(0xFu << offset)) | (field << offset);
        const Bytes bytes{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
        EXPECT_EQ(ReadBack<unsigned char>(Big, bytes, 0, 4, offset), 11) << offset;
        EXPECT_EQ(ReadBack<signed char>(Big, bytes, 0, 4, offset), 11) << offset;
    }
    // A lone one among zeros, then a lone zero among ones: a read that took a neighbouring bit
    // would fail both.
    for (int offset = 0; offset < 16; ++offset) {
        const unsigned word = 1u << offset;
        const Bytes bytes{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
        EXPECT_TRUE(ReadBack<bool>(Big, bytes, false, 1, offset)) << offset;
        const unsigned inverse = 0xFFFF & ~word;
        const Bytes cleared{static_cast<uint8_t>(inverse & 0xFF),
                            static_cast<uint8_t>(inverse >> 8)};
        EXPECT_FALSE(ReadBack<bool>(Big, cleared, true, 1, offset)) << offset;
    }
}

TEST(ValueAssigner, BitFieldsAtEveryOffsetWriteOnlyTheirBits)
{
    for (int offset = 0; offset < 16; ++offset) {
        DataModel::Data<bool> flag(true);
        DataModel::Data<unsigned char> nibble(0x5);
        TagImage image;
        image.Add(flag, 1, offset);
        // The image ends with the byte of its last bit: offset 9 gives two bytes, the second
        // holding 1 << 1 = 2.
        const Bytes built = Assigner::BuildImage(Big, image.List);
        ASSERT_EQ(built.size(), static_cast<std::size_t>(offset / 8 + 1));
        EXPECT_EQ(built.back(), 1u << (offset % 8)) << offset;

        TagImage field;
        field.Add(nibble, 4, offset);
        const Bytes packed = Assigner::BuildImage(Big, field.List);
        // From offset 13 on the nibble reaches bit 16 and needs a third byte, so the word is put
        // together from however many bytes there are; at offset 15 it is 0x28000.
        unsigned word = 0;
        for (std::size_t i = 0; i < packed.size(); ++i) {
            word |= unsigned(packed[i]) << (8 * i);
        }
        EXPECT_EQ(word, 0x5u << offset) << offset;
    }
}

TEST(ValueAssigner, RegisterBitIndexShiftsTheImage)
{
    // A bool at BitIdx 3 of a holding register is register bit 11 (bit 3 of the high byte);
    // with the twist it is register bit 3.
    for (auto [twisted, wire] :
         {std::pair{false, Bytes{0x08, 0x00}}, std::pair{true, Bytes{0x00, 0x08}}}) {
        auto transport = std::make_shared<FakeTcpTransport>(false, twisted);
        kc::Driver::Modbus::Client client(transport, 1);
        DataModel::Data<bool> flag(false);
        TagImage image;
        image.Add(flag, 1, 0);
        Bytes answer{0xEE, 0xEE, 0, 0, 0, 5, 1, 3, 2};
        answer.insert(answer.end(), wire.begin(), wire.end());
        transport->Answers.push_back(answer);
        // The position in the list stays 0; the register bit index 3 comes with the item. Without
        // the twist image byte 0 is the register's high byte, with it the low byte.
        ASSERT_EQ(TextOf(client.Read(Item(MemoryType::HoldingRegister, 0, 1, &image.List, 3))), "");
        EXPECT_TRUE(flag.GetValue()) << twisted;
    }
}

TEST(ValueAssigner, ShortRangesAndUnsupportedTypesAreErrorsThatStoreNothing)
{
    DataModel::Data<int> first(5);
    DataModel::Data<int> second(6);
    TagImage image;
    image.Add(first, 32, 0);
    image.Add(second, 32, 32);
    try {
        // Six bytes: the first value has its four, the second only two.
        Assigner::AssignImage(Big, image.List, {0, 0, 0, 1, 0, 0});
        FAIL() << "a 2-byte range for a 32-bit value converted";
    } catch (const kc::Error::ExceptionT2<kc::Core::E_VALUE__DATA_TOO_SHORT, unsigned, unsigned>&
                 error) {
        EXPECT_EQ(error.Arguments(), std::make_tuple(2u, 4u));
        EXPECT_STREQ(error.what(), "Value: Received data size 2, but expected 4");
    }
    // The first value could be converted to 1, yet keeps 5: nothing is stored until the values of
    // the list have converted.
    EXPECT_EQ(first.GetValue(), 5);
    EXPECT_EQ(second.GetValue(), 6);
    EXPECT_THROW(Assigner::AssignImage(Big, image.List, {}), kc::Error::Exception);

    // A vector can be serialized but not assigned from an image.
    DataModel::Data<std::vector<unsigned short>> words;
    TagImage vector;
    vector.Add(words, 16, 0);
    EXPECT_THROW(Assigner::AssignImage(Big, vector.List, {1, 2}), std::runtime_error);
}

TEST(ValueAssigner, HeldProxiesAreSkippedAndTheOthersAssigned)
{
    DataModel::Data<unsigned char> held(1);
    DataModel::Data<unsigned char> free(2);
    TagImage image;
    // The fourth argument puts the proxy on hold. Its byte, 9, still takes up its place, so the
    // other value comes from byte 1 of the image.
    image.Add(held, 8, 0, 1);
    image.Add(free, 8, 8);
    Assigner::AssignImage(Big, image.List, {9, 10});
    EXPECT_EQ(held.GetValue(), 1);
    EXPECT_EQ(free.GetValue(), 10);
}

// A block of a list read: the tags' own lists, at absolute offsets, assigned as one list.
TEST(ValueAssigner, TheListsOfABlockReadTheirPlacesAndAnErrorInOneStoresNone)
{
    using List = kc::Core::Value::DefaultProxyList;
    // Forty one-word tags from bit 1600 on, with an empty list in the middle, then a bool at bit
    // 3 of the word after them and a 32-bit value after that.
    std::vector<std::unique_ptr<DataModel::Data<unsigned short>>> words;
    // Lists 0 to 19 and 21 to 40 hold the words, 20 stays empty, 41 gets the bool and 42 the
    // 32-bit value. The vector has its full size from the start, so the pointers collected in
    // parts stay valid.
    std::vector<List> lists(43);
    for (int i = 0; i < 40; ++i) {
        words.push_back(std::make_unique<DataModel::Data<unsigned short>>(0));
        lists[i < 20 ? i : i + 1].Add(1600 + 16 * i, List::ProxyType::Create(words.back().get()));
    }
    DataModel::Data<bool> flag(false);
    DataModel::Data<unsigned int> wide(7);
    lists[41].Add(1600 + 16 * 40 + 3, List::ProxyType::Create(&flag));
    lists[42].Add(1600 + 16 * 41, List::ProxyType::Create(&wide));
    std::vector<const List*> parts;
    for (const auto& list : lists) {
        parts.push_back(&list);
    }
    Bytes image;
    for (int i = 0; i < 40; ++i) {
        // High byte i and low byte i + 100 make each word different: word 5 is 0x0569, 1385.
        image.push_back(static_cast<uint8_t>(i));
        image.push_back(static_cast<uint8_t>(i + 100));
    }
    // Byte 80 is 0x08, the bool's bit 3; the zero fills up its word, and the 32-bit value starts
    // at byte 82.
    image.insert(image.end(), {0x08, 0x00, 0x12, 0x34, 0x56, 0x78});

    // Cut short, the last value cannot convert: nothing of the block is stored.
    const Bytes shortImage(image.begin(), image.end() - 2);
    // 1600 is the bit position of the image's first byte: the 32-bit value at bit 2256 lies at
    // byte (2256 - 1600) / 8 = 82, where the cut image of 84 bytes has two left.
    EXPECT_THROW(Assigner::AssignImage(Big, parts, 1600, shortImage), kc::Error::Exception);
    EXPECT_EQ(words[0]->GetValue(), 0);
    EXPECT_EQ(words[39]->GetValue(), 0);
    EXPECT_EQ(wide.GetValue(), 7u);

    Assigner::AssignImage(Big, parts, 1600, image);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(words[i]->GetValue(), i * 256 + i + 100) << i;
    }
    EXPECT_TRUE(flag.GetValue());
    EXPECT_EQ(wide.GetValue(), 0x12345678u);
}

TEST(ValueAssigner, NaNIsStoredEveryTimeAndEqualValuesLeftAlone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal to itself, so the result is checked with isnan; with EXPECT_EQ a correct NaN
    // would fail.
    EXPECT_TRUE(std::isnan(ReadBack<float>(Big, {0x7F, 0xC0, 0, 0}, nan, 32)));
    EXPECT_EQ(ReadBack<float>(Big, {0x3F, 0x80, 0, 0}, 1.0f, 32), 1.0f);
}

TEST(ValueAssigner, TypedErrorsAreLoggedWithTheirBytes)
{
    Halyard::Test::LogCapture capture;
    ASSERT_TRUE(capture.Open());
    // The expected line is written at Debug level, so capture and level are set before the failing
    // call.
    kc::Logger::LineLogger::SetReportingLevel(kc::Logger::Log::Debug);
    DataModel::Data<DataModel::Duration> duration;
    const auto proxy = kc::Core::Value::DefaultProxyList::ProxyType::Create(&duration);
    ASSERT_EQ(proxy->GetStorageSize(), 16);
    const Bytes bytes{1, 200};
    // The exception still reaches the caller; the log line, with the bytes as decimals, comes in
    // addition.
    EXPECT_THROW(Assigner::SetData(Big, *proxy, bytes.data(), bytes.data() + 2),
                 kc::Error::Exception);
    const std::string text = capture.Text();
    EXPECT_NE(text.find("Debug[Comm]: ValueProxy: setting data {1, 200} failed\n"),
              std::string::npos)
        << text;
}

TEST(ValueAssigner, StringErrorsAreLoggedWithTheirLengthOnly)
{
    Halyard::Test::LogCapture capture;
    ASSERT_TRUE(capture.Open());
    kc::Logger::LineLogger::SetReportingLevel(kc::Logger::Log::Debug);
    DataModel::String description(DataModel::StrEncoding::Utf8, 8);
    description.GetConcept().SetTermination(DataModel::StrTermination::LengthPrefix);
    DataModel::Data<DataModel::String> secret(description);
    const auto proxy = kc::Core::Value::DefaultProxyList::ProxyType::Create(&secret);
    // The length field announces more than the image holds.
    const Bytes bytes{9, 's', 'e', 'c'};
    EXPECT_THROW(Assigner::SetData(Big, *proxy, bytes.data(), bytes.data() + bytes.size()),
                 kc::Error::Exception);
    const std::string text = capture.Text();
    EXPECT_NE(text.find("Debug[Comm]: ValueProxy: setting string data of 4 bytes failed\n"),
              std::string::npos)
        << text;
    // Not the bytes, in any form: the lines' time stamps may hold the same digits.
    EXPECT_EQ(text.find("115, 101, 99"), std::string::npos) << text;
    EXPECT_EQ(text.find("{9,"), std::string::npos) << text;
}

} // namespace
