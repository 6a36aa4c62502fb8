// String images per encoding and termination, and the errors of the string assigners with their
// parameters.
#include <modbus/ErrorIds.h>
#include <modbus/StringAssigner.h>
#include <modbus/ValueAssigner.h>

#include "Fakes.h"

#include <datamodel/Data.h>
#include <datamodel/String.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using Bytes = std::vector<unsigned char>;
using DataModel::StrEncoding::Type;
using Base = kc::Core::Assigner::detail::DynamicStringAssignerBase;
namespace Termination = DataModel::StrTermination;

DataModel::String Make(Type encoding, unsigned size, Termination::Type termination,
                       const std::string& text = "")
{
    DataModel::String value(encoding, size, text);
    value.GetConcept().SetTermination(termination);
    return value;
}

Bytes Padded(Bytes bytes, std::size_t size)
{
    bytes.resize(size, 0);
    return bytes;
}

struct ImageRow
{
    const char* name;
    Type encoding;
    unsigned size;
    Termination::Type termination;
    std::string text;
    bool bigEndian;
    Bytes image;
};

class StringImages : public ::testing::TestWithParam<ImageRow>
{
};

TEST_P(StringImages, WriteTheImageAndReadTheTextBack)
{
    const ImageRow& row = GetParam();
    const DataModel::String value = Make(row.encoding, row.size, row.termination, row.text);
    EXPECT_EQ(Base::BuildImage(value, row.bigEndian), row.image);
    EXPECT_EQ(Base::ImageBytes(value), row.image.size());
    const DataModel::String empty = Make(row.encoding, row.size, row.termination);
    const std::string back =
        Base::ReadText(empty, row.image.data(), row.image.data() + row.image.size(), row.bigEndian);
    // A text cut to fit reads back as its cut form.
    EXPECT_EQ(back, row.text.substr(0, back.size()));
    EXPECT_TRUE(row.text.compare(0, back.size(), back) == 0);
}

const std::string E_ACUTE = "\xC3\xA9";

INSTANTIATE_TEST_SUITE_P(
    Encodings, StringImages,
    ::testing::Values(ImageRow{"Utf8ZeroCharacter", Type::Utf8, 10, Termination::ZeroCharacter,
                               "AB", true, Padded({0x41, 0x42}, 11)},
                      ImageRow{"Utf8Pascal", Type::Utf8, 10, Termination::LengthPrefix, "AB", true,
                               Padded({2, 0x41, 0x42}, 11)},
                      ImageRow{"Utf8ZeroByteCutKeepsTerminator", Type::Utf8, 10,
                               Termination::ZeroByte, "ABCDEFGHIJKL", true,
                               Padded({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}, 11)},
                      ImageRow{"Utf8CutAtCharacter", Type::Utf8, 4, Termination::ZeroCharacter,
                               "ABC" + E_ACUTE, true, Padded({'A', 'B', 'C'}, 5)},
                      ImageRow{"Utf8TwoZeroBytes", Type::Utf8, 3, Termination::TwoZeroBytes, "xy",
                               false, Padded({'x', 'y'}, 5)},
                      ImageRow{"Utf8Fixed", Type::Utf8, 3, Termination::FixedSize, "xyz", false,
                               Bytes{'x', 'y', 'z'}},
                      ImageRow{"Utf16LePascalBig", Type::Utf16Le, 4, Termination::LengthPrefix,
                               "AB", true, Padded({0, 2, 0x41, 0, 0x42, 0}, 10)},
                      ImageRow{"Utf16LePascalLittle", Type::Utf16Le, 4, Termination::LengthPrefix,
                               "AB", false, Padded({2, 0, 0x41, 0, 0x42, 0}, 10)},
                      ImageRow{"Utf16BeZeroCharacter", Type::Utf16Be, 3, Termination::ZeroCharacter,
                               "A" + E_ACUTE, false, Padded({0, 0x41, 0, 0xE9}, 8)},
                      ImageRow{"Utf16LeSurrogatePairNotSplit", Type::Utf16Le, 2,
                               Termination::ZeroByte, "A\xF0\x9F\x98\x80", false,
                               Padded({0x41, 0}, 5)},
                      ImageRow{"Utf16LeZeroByte", Type::Utf16Le, 2, Termination::ZeroByte, "ok",
                               false, Padded({'o', 0, 'k', 0}, 5)},
                      ImageRow{"Iso8859_1", Type::Iso8859_1, 4, Termination::ZeroCharacter,
                               "A" + E_ACUTE, false, Padded({0x41, 0xE9}, 5)},
                      ImageRow{"Iso8859_7Pascal", Type::Iso8859_7, 4, Termination::LengthPrefix,
                               "\xCE\xA9", false, Padded({1, 0xD9}, 5)},
                      ImageRow{"Iso8859_15Euro", Type::Iso8859_15, 2, Termination::FixedSize,
                               "\xE2\x82\xAC", false, Padded({0xA4}, 2)},
                      ImageRow{"EmptyText", Type::Iso8859_2, 2, Termination::ZeroCharacter, "",
                               false, Bytes{0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringAssigner, ReadsStopAtTheFirstZeroCharacter)
{
    const Bytes bytes{0x41, 0x42, 0x00, 0x43};
    auto read = [&](Type encoding, Termination::Type termination, const Bytes& range) {
        return Base::ReadText(Make(encoding, 10, termination), range.data(),
                              range.data() + range.size(), true);
    };
    EXPECT_EQ(read(Type::Utf8, Termination::ZeroCharacter, bytes), "AB");
    EXPECT_EQ(read(Type::Utf8, Termination::FixedSize, {0x41, 0x42, 0, 0}), "AB");
    EXPECT_EQ(read(Type::Iso8859_1, Termination::FixedSize, {0x41, 0x42, 0, 0}), "AB");
    // An unpaired surrogate after the terminator is never looked at.
    EXPECT_EQ(read(Type::Utf16Le, Termination::ZeroCharacter, {0x41, 0, 0, 0, 0x00, 0xD8}), "A");
    EXPECT_EQ(read(Type::Utf16Le, Termination::ZeroCharacter, {}), "");
}

TEST(StringAssigner, AnEmptyPlcTextClearsTheDataObject)
{
    for (Type encoding : {Type::Utf8, Type::Utf16Le, Type::Utf16Be, Type::Iso8859_1}) {
        DataModel::Data<DataModel::String> data(
            Make(encoding, 4, Termination::LengthPrefix, "old"));
        Halyard::Test::Modbus::TagImage image;
        image.Add(data, 8 * 10, 0);
        kc::Core::Assigner::AssignImage(kc::Core::Endianness::Big, image.List, Bytes(10, 0));
        EXPECT_EQ(data.GetValue().GetText(), "") << encoding;
        EXPECT_EQ(data.GetValue().GetConcept().GetEncoding(), encoding);
    }
}

template <class Error> void ExpectError(const std::function<void()>& action, const char* text)
{
    try {
        action();
        FAIL() << "no error: " << text;
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), text);
    }
}

TEST(StringAssigner, ErrorsCarryTheirParameters)
{
    using kc::Error::Exception;
    auto build = [](Type encoding, unsigned size, Termination::Type termination,
                    const std::string& text) {
        return [=] { Base::BuildImage(Make(encoding, size, termination, text), true); };
    };
    auto read = [](Type encoding, unsigned size, Termination::Type termination, Bytes range) {
        return [=] {
            Base::ReadText(Make(encoding, size, termination), range.data(),
                           range.data() + range.size(), true);
        };
    };
    ExpectError<Exception>(build(Type::Utf8, 10, Termination::LengthPrefix, "ABCDEFGHIJKL"),
                           "String value: The string size (12) is too large to be communicated "
                           "(max allowd 10).");
    ExpectError<Exception>(
        build(Type::Iso8859_1, 300, Termination::LengthPrefix, std::string(256, 'a')),
        "String value: The string size (256) is too large to be communicated "
        "(max allowd 255).");
    ExpectError<Exception>(read(Type::Utf8, 10, Termination::LengthPrefix, {5, 0x41, 0x42}),
                           "String value: Received data size 3, but expected at least 1 + 5");
    ExpectError<Exception>(read(Type::Utf16Be, 10, Termination::LengthPrefix, {0, 3, 0, 0x41}),
                           "String value: Received data size 4, but expected at least 2 + 6");
    ExpectError<Exception>(read(Type::Utf8, 10, Termination::LengthPrefix, {}),
                           "String value: Buffer too small to contain the size information "
                           "(Pascal string).");
    ExpectError<Exception>(read(Type::Utf8, 2, Termination::LengthPrefix, {3, 1, 2, 3}),
                           "String value: The string size (3) is too large to be communicated "
                           "(max allowd 2).");
    ExpectError<Exception>(
        read(Type::Utf16Le, 4, Termination::ZeroCharacter, {0x00, 0xD8, 0x41, 0}),
        "String conversion failed: UTF-16-LE -> UTF-8");
    ExpectError<Exception>(read(Type::Utf16Be, 4, Termination::FixedSize, {0xDC, 0x00}),
                           "String conversion failed: UTF-16-BE -> UTF-8");
    // A character the ISO-8859 page cannot hold fails the write: nothing empty or cut is sent.
    ExpectError<Exception>(build(Type::Iso8859_1, 10, Termination::ZeroCharacter, "A\xE2\x82\xAC"),
                           "String conversion failed: UTF-8 -> ISO-8859-1");
    ExpectError<Exception>(read(Type::Iso8859_3, 4, Termination::FixedSize, {0x41, 0xA5}),
                           "String conversion failed: ISO-8859-3 -> UTF-8");
    ExpectError<Exception>(read(Type::Utf8, 4, Termination::FixedSize, {0x41, 0xFF}),
                           "String conversion failed: UTF-8 -> UTF-8");
    ExpectError<kc::Core::Assigner::PlcTerminationInvalid>(
        build(Type::Utf8, 4, Termination::Invalid, "A"), "PLC termination invalid");
    ExpectError<kc::Core::Assigner::PlcTerminationInvalid>(
        read(Type::Utf8, 4, Termination::Invalid, {0x41}), "PLC termination invalid");
    ExpectError<Base::BadTermination>(build(Type::Utf8, 4, static_cast<Termination::Type>(6), "A"),
                                      "DynamicStringAssigner: found invalid string termination");
}

TEST(StringAssigner, AFailedReadLeavesTheText)
{
    DataModel::Data<DataModel::String> data(
        Make(Type::Utf16Le, 4, Termination::ZeroCharacter, "keep"));
    Halyard::Test::Modbus::TagImage image;
    image.Add(data, 80, 0);
    const Bytes bad{0x00, 0xDC, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_THROW(kc::Core::Assigner::AssignImage(kc::Core::Endianness::Little, image.List, bad),
                 kc::Error::Exception);
    EXPECT_EQ(data.GetValue().GetText(), "keep");
}

} // namespace
