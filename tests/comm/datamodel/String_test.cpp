/*
 * Checks String, a text paired with a description of encoding, termination and size, and the
 * buffer sizes computed from it. The size belongs to the description and does not follow the
 * length of the text. Assignment replaces the text and leaves the description alone, while copy
 * construction and swap carry the description along. A parameterized suite checks the size
 * arithmetic for each listed encoding, and single tests cover construction, copying, resizing and
 * refused encodings. The last test covers the image size of Duration, which depends on its format.
 */
#include <datamodel/Duration.h>
#include <datamodel/String.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

using DataModel::String;
using DataModel::detail::BadEncoding;
namespace Enc = DataModel::StrEncoding;

namespace {

struct EncodingCase
{
    Enc::Type encoding;
    // Bytes that one unit of the size takes in the buffer.
    unsigned int unitBytes;
    // Bytes of text storage to set aside per unit; it differs from unitBytes for every encoding
    // but UTF-8.
    unsigned int reserveFactor;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// EncodingCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << "encoding " << static_cast<int>(c.encoding);
}

class StringEncodingTest : public ::testing::TestWithParam<EncodingCase>
{
};

TEST_P(StringEncodingTest, SizesFollowTheEncoding)
{
    const EncodingCase c = GetParam();
    const String value(c.encoding, 10);
    const auto& description = value.GetConcept();
    EXPECT_EQ(description.GetEncoding(), c.encoding);
    EXPECT_EQ(description.GetTermination(), DataModel::StrTermination::Invalid);
    EXPECT_EQ(description.GetSize(), 10u);
    EXPECT_EQ(description.GetUnitBytes(), c.unitBytes);
    EXPECT_EQ(description.GetBufferBytes(), 10 * c.unitBytes);
    EXPECT_EQ(description.GetReserveBytes(), 10 * c.reserveFactor);
    // The result is in bits: 10 units times 8 bits gives the factor 80. UTF-16 with 2 bytes per
    // unit has a buffer of 20 bytes, so 160 bits, and reserves 40 bytes.
    EXPECT_EQ(DataModel::detail::GetBufferSize(value), static_cast<int>(80 * c.unitBytes));
    // A lower bound, since std::string may allocate more than was requested. Reserving must not
    // change the length, so the text is still empty.
    EXPECT_GE(value.GetText().capacity(), 10 * c.reserveFactor);
    EXPECT_TRUE(value.GetText().empty());
}

INSTANTIATE_TEST_SUITE_P(
    AllEncodings, StringEncodingTest,
    ::testing::Values(EncodingCase{Enc::Utf8, 1, 1}, EncodingCase{Enc::Utf16Le, 2, 4},
                      EncodingCase{Enc::Utf16Be, 2, 4}, EncodingCase{Enc::Iso8859_1, 1, 2},
                      EncodingCase{Enc::Iso8859_2, 1, 2}, EncodingCase{Enc::Iso8859_3, 1, 2},
                      EncodingCase{Enc::Iso8859_4, 1, 2}, EncodingCase{Enc::Iso8859_5, 1, 2},
                      EncodingCase{Enc::Iso8859_7, 1, 2}, EncodingCase{Enc::Iso8859_9, 1, 2},
                      EncodingCase{Enc::Iso8859_10, 1, 2}, EncodingCase{Enc::Iso8859_13, 1, 2},
                      EncodingCase{Enc::Iso8859_14, 1, 2}, EncodingCase{Enc::Iso8859_15, 1, 2},
                      EncodingCase{Enc::Iso8859_16, 1, 2}));

TEST(DataModelString, Utf16LeOfSizeTenIs160Bits)
{
    const String value(Enc::Utf16Le, 10);
    EXPECT_EQ(value.GetConcept().GetBufferBytes(), 20u);
    EXPECT_EQ(DataModel::detail::GetBufferSize(value), 160);
    EXPECT_EQ(value.GetConcept().GetReserveBytes(), 40u);
}

TEST(DataModelString, ConstructorsWithoutSizeAreUtf8OfSizeZero)
{
    const String empty;
    const String text("abc");
    // With a text as second argument the encoding is kept but no size is set.
    const String latin(Enc::Iso8859_15, std::string("abc"));
    EXPECT_EQ(empty.GetText(), "");
    EXPECT_EQ(text.GetText(), "abc");
    EXPECT_EQ(text.GetConcept().GetEncoding(), Enc::Utf8);
    EXPECT_EQ(latin.GetConcept().GetEncoding(), Enc::Iso8859_15);
    for (const String* s : {&empty, &text, &latin}) {
        EXPECT_EQ(s->GetConcept().GetSize(), 0u);
        EXPECT_EQ(s->GetConcept().GetTermination(), DataModel::StrTermination::Invalid);
        // Without a size the buffer is 0 bits, even for the two strings that hold three
        // characters.
        EXPECT_EQ(DataModel::detail::GetBufferSize(*s), 0);
    }
}

TEST(DataModelString, SizedConstructorsTakeTheTextButNotTheOtherDescription)
{
    const String source(Enc::Utf16Le, 30, std::string("h\xC3\xA9llo"));
    // The text is taken over byte for byte: the two-byte UTF-8 sequence stays as it is although
    // the new description names a single-byte encoding. Encoding and size come from the arguments,
    // not from the source.
    const String fromOther(Enc::Iso8859_2, 5, source);
    EXPECT_EQ(fromOther.GetText(), "h\xC3\xA9llo");
    EXPECT_EQ(fromOther.GetConcept().GetEncoding(), Enc::Iso8859_2);
    EXPECT_EQ(fromOther.GetConcept().GetSize(), 5u);

    const char raw[] = {'a', '\0', 'b', 'c', 'd'};
    // The 4 is the described size, the 3 the number of bytes to read. The count is needed because
    // the array has no terminator and contains a zero, which must be kept as part of the text.
    const String fromBytes(Enc::Utf8, 4, raw, 3);
    EXPECT_EQ(fromBytes.GetText(), std::string("a\0b", 3));
}

TEST(DataModelString, TextLongerThanTheSizeIsKeptWhole)
{
    const std::string longText(100, 'x');
    const String value(Enc::Iso8859_1, 4, longText);
    EXPECT_EQ(value.GetText(), longText);
    // 4 units of 1 byte make 32 bits, whatever the 100 characters of text take. The description
    // does not cut the text.
    EXPECT_EQ(DataModel::detail::GetBufferSize(value), 32);
}

TEST(DataModelString, AssignmentKeepsTheTargetDescription)
{
    String target(Enc::Utf16Be, 8);
    // A termination other than the default Invalid, so that a description taken over from the
    // source would be noticed below.
    target.GetConcept().SetTermination(DataModel::StrTermination::LengthPrefix);
    const String source(Enc::Utf8, 5, std::string("new"));

    target = source;
    EXPECT_EQ(target.GetText(), "new");
    EXPECT_EQ(target.GetConcept().GetEncoding(), Enc::Utf16Be);
    EXPECT_EQ(target.GetConcept().GetSize(), 8u);
    EXPECT_EQ(target.GetConcept().GetTermination(), DataModel::StrTermination::LengthPrefix);

    target = std::string("plain");
    EXPECT_EQ(target.GetText(), "plain");
    target = "literal";
    EXPECT_EQ(target.GetText(), "literal");
    target = 'z';
    EXPECT_EQ(target.GetText(), "z");
    // The cast selects the const char* assignment; a null pointer there leaves an empty text
    // instead of being read.
    target = static_cast<const char*>(nullptr);
    EXPECT_EQ(target.GetText(), "");
    EXPECT_EQ(target.GetConcept().GetEncoding(), Enc::Utf16Be);
    EXPECT_EQ(target.GetConcept().GetSize(), 8u);
}

TEST(DataModelString, CopyOwnsItsDescription)
{
    // Held by pointer so that the original can be destroyed before the copy is read.
    auto original = std::make_unique<String>(Enc::Iso8859_7, 12, std::string("alpha"));
    original->GetConcept().SetTermination(DataModel::StrTermination::ZeroByte);
    const String copy(*original);
    EXPECT_NE(&copy.GetConcept(), &original->GetConcept());

    // Changing and then destroying the original would show up in the copy if the two shared one
    // description.
    original->GetConcept().SetTermination(DataModel::StrTermination::FixedSize);
    original.reset();

    EXPECT_EQ(copy.GetText(), "alpha");
    EXPECT_EQ(copy.GetConcept().GetEncoding(), Enc::Iso8859_7);
    EXPECT_EQ(copy.GetConcept().GetSize(), 12u);
    EXPECT_EQ(copy.GetConcept().GetTermination(), DataModel::StrTermination::ZeroByte);
}

TEST(DataModelString, CloneIsTheSameKindWithItsOwnState)
{
    auto description = DataModel::detail::StringModelFactory::Create(
        Enc::Utf16Le, DataModel::StrTermination::TwoZeroBytes, 7);
    // The clone is taken before the termination changes and must keep the earlier value.
    auto clone = description->Clone();
    description->SetTermination(DataModel::StrTermination::FixedSize);
    EXPECT_EQ(clone->GetEncoding(), Enc::Utf16Le);
    EXPECT_EQ(clone->GetSize(), 7u);
    EXPECT_EQ(clone->GetTermination(), DataModel::StrTermination::TwoZeroBytes);
    // 7 units at 4 bytes each for UTF-16.
    EXPECT_EQ(clone->GetReserveBytes(), 28u);
}

TEST(DataModelString, ResizePadsWithZeroAndCuts)
{
    String value(Enc::Utf8, 8, std::string("abc"));
    value.Resize(5);
    // The expected value is built with an explicit length, because the literal alone would end at
    // its first zero and hide the padding.
    EXPECT_EQ(value.GetText(), std::string("abc\0\0", 5));
    value.Resize(1);
    EXPECT_EQ(value.GetText(), "a");
}

TEST(DataModelString, SwapExchangesTextsAndDescriptions)
{
    String a(Enc::Utf16Le, 3, std::string("one"));
    String b(Enc::Iso8859_16, 9, std::string("two"));
    // Unlike assignment, swap moves the descriptions together with the texts.
    a.swap(b);
    EXPECT_EQ(a.GetText(), "two");
    EXPECT_EQ(a.GetConcept().GetEncoding(), Enc::Iso8859_16);
    EXPECT_EQ(a.GetConcept().GetSize(), 9u);
    EXPECT_EQ(b.GetText(), "one");
    EXPECT_EQ(b.GetConcept().GetEncoding(), Enc::Utf16Le);
}

// Each constructor that takes an encoding has to refuse it, and so does the factory. The unsigned
// literals select the constructors that take a size.
TEST(DataModelString, EncodingOutsideTheRangeIsRefused)
{
    for (const int bad : {15, -1, 1000}) {
        const auto encoding = static_cast<Enc::Type>(bad);
        EXPECT_THROW(String(encoding, std::string("x")), BadEncoding) << bad;
        EXPECT_THROW(String(encoding, 4u), BadEncoding) << bad;
        EXPECT_THROW(String(encoding, 4u, std::string("x")), BadEncoding) << bad;
        EXPECT_THROW(String(encoding, 4u, "x", 1u), BadEncoding) << bad;
        EXPECT_THROW(DataModel::detail::StringModelFactory::Create(
                         encoding, DataModel::StrTermination::Invalid, 1),
                     BadEncoding)
            << bad;
    }
    // Caught by hand because the message is checked as well. Catching std::logic_error also shows
    // that callers need not know BadEncoding.
    try {
        String(static_cast<Enc::Type>(15), 1u);
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "The encoding is not supported");
    }
}

TEST(DataModelDuration, OnlyFormatZeroHasAnImage)
{
    const DataModel::Duration plain(0, 5000);
    // The member counts bytes, the free function bits: 2 bytes are 16 bits.
    EXPECT_EQ(plain.GetBufferSize(), 2u);
    EXPECT_EQ(DataModel::detail::GetBufferSize(plain), 16);

    // Construction accepts format 1; only the request for a size throws.
    const DataModel::Duration other(1, 5000);
    try {
        (void)DataModel::detail::GetBufferSize(other);
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "duration format not supported");
    }
}

} // namespace
