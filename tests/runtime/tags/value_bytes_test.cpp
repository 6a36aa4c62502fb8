/*
 * Checks how EncodeValue turns tag values into bytes and DecodeValue stores bytes in them, and
 * what happens to the value, its observers and the caller's buffer when either refuses.
 * ObservedValue pairs a value with an observer that counts announced changes, and ByteFormCases
 * supplies the table of values and bytes that several tests loop over. DecodeResult tells a stored
 * change from equal content, a held value, a wrong size and bytes that are no text; observers are
 * told only of the stored change. Further tests cover string encodings and cutting, and the
 * duration errors that arrive as exceptions.
 */
#include <tags/AlarmValue.h>
#include <tags/AssignAndSyncWrite.h>
#include <tags/DurationValue.h>
#include <tags/NumericValue.h>
#include <tags/S7Time.h>
#include <tags/StringValue.h>
#include <tags/ValueBytes.h>

#include <datamodel/ChangeObserverAbs.h>
#include <datamodel/StrEncoding.h>

#include <error/Manager.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tag::Rpc {
namespace {

using DataModel::StrEncoding::Iso8859_1;
using DataModel::StrEncoding::Utf16Be;
using DataModel::StrEncoding::Utf16Le;
using DataModel::StrEncoding::Utf8;

class CountingChangeObserver : public DataModel::ChangeObserverAbs
{
public:
    void OnChanged(DataModel::DataAbs&) override { ++changes; }
    int changes = 0;
};

// Counts into an int of the test, because the observer itself is handed over to the value in an
// OwnedPtr. The int has to exist for as long as updates can arrive.
class CountingDataObserver : public DataObserverAbs
{
public:
    explicit CountingDataObserver(int& updates) : m_Updates(updates) {}
    void Update(DataModel::DataAbs*) override { ++m_Updates; }
    void SuspendRefresh(DataModel::DataAbs*) override {}
    void ResumeRefresh(DataModel::DataAbs*) override {}

private:
    int& m_Updates;
};

// A value of the tag model whose data object counts the changes it announces.
struct ObservedValue
{
    // Takes ownership of the value. The observer's default initializer runs before this body, so
    // it exists by the time it is attached.
    explicit ObservedValue(Value* made) : value(made)
    {
        value->GetData()->AttachObserver(observer);
    }

    // Passes the bytes as a half-open range; an empty vector gives an empty range, not an error.
    DecodeResult Decode(const Bytes& bytes)
    {
        return DecodeValue(*value->GetData(), bytes.data(), bytes.data() + bytes.size());
    }
    Bytes Encode() const
    {
        Bytes bytes;
        EXPECT_TRUE(EncodeValue(*value->GetData(), bytes));
        return bytes;
    }

    std::unique_ptr<Value> value;
    std::shared_ptr<CountingChangeObserver> observer = std::make_shared<CountingChangeObserver>();
};

// Takes the first vector by value, so the bytes of the shared case stay as they are.
Bytes Join(Bytes bytes, const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

// The two functions make a new object on each call and the caller owns it, so no test sees a value
// that another has changed.
struct ByteFormCase
{
    const char* name;
    // A value with the content of the bytes, and one of the same type with another content.
    std::function<Value*()> holding;
    // Has to differ from holding, or the decode would answer Unchanged where the tests expect
    // Changed.
    std::function<Value*()> other;
    Bytes bytes;
    // Strings take fewer bytes than their buffer; every other type exactly its size.
    bool shorterApplies = false;
};

// Built once on first use and then shared read-only between the tests. A new entry is picked up by
// every test that loops over the table.
const std::vector<ByteFormCase>& ByteFormCases()
{
    // Numbers go low byte first: int16 -2 is 0xFFFE and becomes FE FF, float 1.5 is 0x3FC00000 and
    // becomes 00 00 C0 3F. The duration is a word of decimal digits counting steps of 10 ms: 1230
    // ms is 123 steps, 0x0123, sent as 23 01. Strings are filled up with zero bytes to their
    // buffer.
    static const std::vector<ByteFormCase> cases = {
        {"bool true",
         [] { return new NumericValueImpl<bool>(true); },
         [] { return new NumericValueImpl<bool>(false); },
         {0x01}},
        {"bool false",
         [] { return new NumericValueImpl<bool>(false); },
         [] { return new NumericValueImpl<bool>(true); },
         {0x00}},
        {"alarm bit",
         [] { return new AlarmValue(true); },
         [] { return new AlarmValue(false); },
         {0x01}},
        {"int8 -2",
         [] { return new NumericValueImpl<signed char>(-2); },
         [] { return new NumericValueImpl<signed char>(0); },
         {0xFE}},
        {"uint8 0xAB",
         [] { return new NumericValueImpl<unsigned char>(0xAB); },
         [] { return new NumericValueImpl<unsigned char>(0); },
         {0xAB}},
        {"int16 -2",
         [] { return new NumericValueImpl<short>(-2); },
         [] { return new NumericValueImpl<short>(0); },
         {0xFE, 0xFF}},
        {"uint16 0x1234",
         [] { return new NumericValueImpl<unsigned short>(0x1234); },
         [] { return new NumericValueImpl<unsigned short>(0); },
         {0x34, 0x12}},
        {"int32 -2",
         [] { return new NumericValueImpl<int>(-2); },
         [] { return new NumericValueImpl<int>(0); },
         {0xFE, 0xFF, 0xFF, 0xFF}},
        {"uint32 0x01020304",
         [] { return new NumericValueImpl<unsigned int>(0x01020304); },
         [] { return new NumericValueImpl<unsigned int>(0); },
         {0x04, 0x03, 0x02, 0x01}},
        {"int64 -2",
         [] { return new NumericValueImpl<std::int64_t>(-2); },
         [] { return new NumericValueImpl<std::int64_t>(0); },
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"uint64 0x0102030405060708",
         [] { return new NumericValueImpl<std::uint64_t>(0x0102030405060708ull); },
         [] { return new NumericValueImpl<std::uint64_t>(0); },
         {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {"float 1.5",
         [] { return new NumericValueImpl<float>(1.5f); },
         [] { return new NumericValueImpl<float>(0.0f); },
         {0x00, 0x00, 0xC0, 0x3F}},
        {"double -2.5",
         [] { return new NumericValueImpl<double>(-2.5); },
         [] { return new NumericValueImpl<double>(0.0); },
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0}},
        {"duration 1230 ms",
         [] { return new DurationValue(0, 1230); },
         [] { return new DurationValue(0, 0); },
         {0x23, 0x01}},
        {"string abc in a buffer of 8",
         [] { return new StringValue("abc", 8); },
         [] { return new StringValue("xyz", 8); },
         {'a', 'b', 'c', 0, 0, 0, 0, 0},
         true},
        {"string filling its buffer",
         [] { return new StringValue("abcdefgh", 8); },
         [] { return new StringValue(8, Utf8); },
         {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'},
         true},
    };
    return cases;
}

TEST(ValueBytesTest, EveryTypeEncodesInItsByteForm)
{
    for (const auto& c : ByteFormCases()) {
        SCOPED_TRACE(c.name);
        const ObservedValue value(c.holding());
        EXPECT_EQ(value.Encode(), c.bytes);
    }
}

TEST(ValueBytesTest, TheExactBytesAreStoredAndAnnouncedOnce)
{
    for (const auto& c : ByteFormCases()) {
        SCOPED_TRACE(c.name);
        ObservedValue target(c.other());
        // A fresh object with the wanted content gives the text to compare with, so the table
        // needs no text of its own.
        const std::unique_ptr<Value> expected(c.holding());
        EXPECT_EQ(target.Decode(c.bytes), DecodeResult::Changed);
        EXPECT_EQ(target.value->ToText(), expected->ToText());
        EXPECT_EQ(target.observer->changes, 1);
        EXPECT_EQ(target.Encode(), c.bytes);

        // The same bytes again store nothing new, so the count must stay at 1.
        EXPECT_EQ(target.Decode(c.bytes), DecodeResult::Unchanged);
        EXPECT_EQ(target.observer->changes, 1);
    }
}

// A truncated or padded entry must not turn the value into 0 (or anything else).
TEST(ValueBytesTest, RangesOfAnotherSizeLeaveTheValueAlone)
{
    for (const auto& c : ByteFormCases()) {
        SCOPED_TRACE(c.name);
        // The value already holds the content of the bytes. A decoder that ignored the surplus
        // byte would answer Unchanged, which the check for DoesNotFit catches.
        ObservedValue target(c.holding());
        const std::string before = target.value->ToText();
        // Both a zero and a non-zero surplus byte are tried, since a zero could pass for padding.
        // A string of 8 refuses a ninth byte even when it is zero.
        std::vector<Bytes> refused = {Join(c.bytes, {0x00}), Join(c.bytes, {0x01})};
        // Too few bytes are an error for fixed-size types only; for a string they are a shorter
        // text. For one-byte types both entries are the empty range.
        if (!c.shorterApplies) {
            refused.push_back({});
            refused.push_back(Bytes(c.bytes.begin(), c.bytes.end() - 1));
        }
        for (const Bytes& bytes : refused) {
            EXPECT_EQ(target.Decode(bytes), DecodeResult::DoesNotFit) << bytes.size() << " bytes";
            EXPECT_EQ(target.value->ToText(), before);
        }
        EXPECT_EQ(target.observer->changes, 0);
    }
}

// The hold flag comes before the store: bytes that would otherwise change the value are turned
// away with Held.
TEST(ValueBytesTest, AHeldDataObjectIsUnchangedAndNobodyIsTold)
{
    for (const auto& c : ByteFormCases()) {
        SCOPED_TRACE(c.name);
        ObservedValue target(c.other());
        const std::string before = target.value->ToText();
        ASSERT_TRUE(ExchangeHoldFlag(target.value->GetData(), true));
        EXPECT_EQ(target.Decode(c.bytes), DecodeResult::Held);
        EXPECT_EQ(target.value->ToText(), before);
        EXPECT_EQ(target.observer->changes, 0);

        // Releasing the flag does not apply the bytes turned away before. The same decode now
        // answers Changed, so the old content was still there.
        ExchangeHoldFlag(target.value->GetData(), false);
        EXPECT_EQ(target.Decode(c.bytes), DecodeResult::Changed);
    }
}

TEST(ValueBytesTest, TheTagModelsOwnObserversAreToldOnlyOfAStoredChange)
{
    NumericValueImpl<int> value(0);
    int updates = 0;
    // This observer list belongs to the tag model and is separate from the one AttachObserver
    // fills, so it needs its own check.
    value.GetObservedData().AddObserver(
        OwnedPtr<DataObserverAbs>(new CountingDataObserver(updates)));
    const Bytes seven = {0x07, 0x00, 0x00, 0x00};

    ExchangeHoldFlag(value.GetData(), true);
    EXPECT_EQ(DecodeValue(*value.GetData(), seven.data(), seven.data() + 4), DecodeResult::Held);
    EXPECT_EQ(updates, 0);
    ExchangeHoldFlag(value.GetData(), false);
    // Three of the four bytes, with the hold released, so that the size alone is the reason for
    // the refusal.
    EXPECT_EQ(DecodeValue(*value.GetData(), seven.data(), seven.data() + 3),
              DecodeResult::DoesNotFit);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(DecodeValue(*value.GetData(), seven.data(), seven.data() + 4), DecodeResult::Changed);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(value.Get(), 7);
}

TEST(ValueBytesTest, AnyNonZeroByteIsTrue)
{
    // The byte is reduced to true or false and not kept: 0x7F goes in and 0x01 comes out.
    for (const std::uint8_t byte : {0x01, 0x7F, 0x80, 0xFF}) {
        ObservedValue target(new NumericValueImpl<bool>(false));
        EXPECT_EQ(target.Decode({byte}), DecodeResult::Changed) << int{byte};
        EXPECT_TRUE(target.value->AsBool());
        EXPECT_EQ(target.Encode(), Bytes{0x01});
    }
}

// A data object of the communication stack without the tag model's hold flag and observers.
TEST(ValueBytesTest, APlainDataObjectIsAssignedThroughItsOwnLockAndObservers)
{
    DataModel::Data<unsigned short> data(0);
    const auto observer = std::make_shared<CountingChangeObserver>();
    data.AttachObserver(observer);
    const Bytes bytes = {0x34, 0x12};
    EXPECT_EQ(DecodeValue(data, bytes.data(), bytes.data() + 2), DecodeResult::Changed);
    EXPECT_EQ(data.GetValue(), 0x1234);
    // The second decode finds equal content, so the two calls together announce one change.
    EXPECT_EQ(DecodeValue(data, bytes.data(), bytes.data() + 2), DecodeResult::Unchanged);
    EXPECT_EQ(observer->changes, 1);
}

TEST(ValueBytesTest, WordVectorsEncodeButAreNeverAssigned)
{
    DataModel::Data<std::vector<unsigned short>> data(std::vector<unsigned short>{0x1234, 0xABCD});
    // The old byte shows that encoding replaces the content of the buffer: the result is four
    // bytes without 0x55.
    Bytes bytes = {0x55};
    EXPECT_TRUE(EncodeValue(data, bytes));
    EXPECT_EQ(bytes, (Bytes{0x34, 0x12, 0xCD, 0xAB}));
    // Caught by hand because the message is checked too, not just the type.
    try {
        DecodeValue(data, bytes.data(), bytes.data() + bytes.size());
        ADD_FAILURE() << "assigned";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Assign std::vector not supported");
    }
    EXPECT_EQ(data.GetValue(), (std::vector<unsigned short>{0x1234, 0xABCD}));
}

class StringBytesTest : public ::testing::Test
{
protected:
    // Makes a string value whose buffer is size units of the encoding and stores the text, given
    // as UTF-8. Size and encoding are swapped between the two constructors used here.
    static std::unique_ptr<ObservedValue> Make(int encoding, std::uint16_t size,
                                               const std::string& text)
    {
        auto value = std::make_unique<ObservedValue>(new StringValue(size, encoding));
        // The cast holds because the object was created as a StringValue just above.
        static_cast<StringValue&>(*value->value)
            .GetObservedData()
            .Store(
                DataModel::String(static_cast<DataModel::StrEncoding::Type>(encoding), size, text));
        // Storing the text may itself count as a change; from here on the counter shows only what
        // the test does.
        value->observer->changes = 0;
        return value;
    }
};

// The buffer in the string's own encoding, so that a text the PLC can hold always fits.
TEST_F(StringBytesTest, TextsTravelInTheirOwnEncodingPaddedToTheBuffer)
{
    // The size counts units, not bytes: 3 in UTF-16 is a buffer of 6 bytes. The letter é is C3 A9
    // in UTF-8, E9 00 in UTF-16LE and 00 E9 in UTF-16BE. In "AB" the last zero byte is half of the
    // B, so padding must be taken off in whole units.
    const struct
    {
        const char* name;
        int encoding;
        std::uint16_t size;
        std::string text;
        Bytes bytes;
    } cases[] = {
        {"UTF-8", Utf8, 4, "a\xC3\xA9", {'a', 0xC3, 0xA9, 0}},
        {"UTF-16LE", Utf16Le, 3, "a\xC3\xA9", {'a', 0, 0xE9, 0, 0, 0}},
        {"UTF-16LE ending in a zero byte", Utf16Le, 2, "AB", {'A', 0, 'B', 0}},
        {"UTF-16BE", Utf16Be, 2, "a\xC3\xA9", {0, 'a', 0, 0xE9}},
        {"ISO-8859-1", Iso8859_1, 3, "a\xC3\xA4\xC3\xB6", {'a', 0xE4, 0xF6}},
        {"empty", Utf8, 3, "", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = Make(c.encoding, c.size, c.text);
        EXPECT_EQ(source->Encode(), c.bytes);

        // Starts with a text that none of the cases uses, so that even the empty one is a change.
        const auto target = Make(c.encoding, c.size, "x");
        EXPECT_EQ(target->Decode(c.bytes), DecodeResult::Changed);
        EXPECT_EQ(target->value->ToText(), c.text);
        EXPECT_EQ(target->observer->changes, 1);
    }
}

TEST_F(StringBytesTest, FewerBytesThanTheBufferAreTheWholeText)
{
    // The old text fills the buffer, so a decoder that overwrote only the first bytes would leave
    // a visible rest. The zero ends the text, and an empty range clears it.
    const auto target = Make(Utf8, 8, "previous");
    const Bytes bytes = {'a', 'b', 'c', 0};
    EXPECT_EQ(target->Decode(bytes), DecodeResult::Changed);
    EXPECT_EQ(target->value->ToText(), "abc");
    EXPECT_EQ(target->Decode({}), DecodeResult::Changed);
    EXPECT_EQ(target->value->ToText(), "");
}

TEST_F(StringBytesTest, ATextLongerThanTheBufferIsCutBeforeTheCharacterThatDoesNotFit)
{
    // é takes the fourth and fifth byte; a grinning face two UTF-16 units.
    EXPECT_EQ(Make(Utf8, 4, "abc\xC3\xA9")->Encode(), (Bytes{'a', 'b', 'c', 0}));
    // After the a one unit is left, but the face needs a surrogate pair. The unit stays zero
    // instead of holding half a character.
    EXPECT_EQ(Make(Utf16Le, 2, "a\xF0\x9F\x98\x80")->Encode(), (Bytes{'a', 0, 0, 0}));
    EXPECT_EQ(Make(Utf16Be, 2, "a\xF0\x9F\x98\x80")->Encode(), (Bytes{0, 'a', 0, 0}));
    EXPECT_EQ(Make(Iso8859_1, 2, "abc")->Encode(), (Bytes{'a', 'b'}));
}

TEST_F(StringBytesTest, BytesThatAreNoTextOfTheEncodingAreRefused)
{
    // The ranges all fit the buffer of 4 units, so the size is not what gets them refused. 0xFF
    // never occurs in UTF-8, three bytes are no whole number of UTF-16 units, and 3D D8 is the
    // high surrogate 0xD83D with no low one after it.
    const struct
    {
        const char* name;
        int encoding;
        Bytes bytes;
    } cases[] = {
        {"UTF-8 with a stray byte", Utf8, {'a', 0xFF, 'b'}},
        {"UTF-16LE of an odd length", Utf16Le, {'a', 0, 'b'}},
        {"UTF-16LE lone surrogate", Utf16Le, {0x3D, 0xD8, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = Make(c.encoding, 4, "keep");
        EXPECT_EQ(target->Decode(c.bytes), DecodeResult::NotConvertible);
        EXPECT_EQ(target->value->ToText(), "keep");
        EXPECT_EQ(target->observer->changes, 0);
    }
}

TEST_F(StringBytesTest, ATextTheEncodingCannotHoldIsNotEncoded)
{
    const auto source = Make(Iso8859_1, 4, "\xE2\x82\xAC"); // the euro sign
    // The marker byte must survive: a failed encode leaves the caller's buffer as it was, and the
    // missing character is not replaced by another.
    Bytes bytes = {0x55};
    EXPECT_FALSE(EncodeValue(*source->value->GetData(), bytes));
    EXPECT_EQ(bytes, Bytes{0x55});
}

// Removes the error manager before and after each test, so that nothing the thrown errors leave in
// it reaches the next test.
class DurationBytesTest : public ::testing::Test
{
protected:
    void SetUp() override { kc::Error::Manager::Destroy(); }
    void TearDown() override { kc::Error::Manager::Destroy(); }
};

TEST_F(DurationBytesTest, AnotherFormatIsNeitherEncodedNorAssigned)
{
    // The same 1230 ms encodes well with 0 as the first argument, so it is the format that is
    // refused here, not the duration.
    DurationValue value(1, 1230);
    Bytes bytes = {0x55};
    EXPECT_THROW(EncodeValue(*value.GetData(), bytes),
                 kc::Error::ExceptionT0<kc::Core::E_DURATION_NOT_SUPPORTED>);
    EXPECT_EQ(bytes, Bytes{0x55});

    // The word is 0x0100, whose digits are all decimal, so this refusal also comes from the format
    // alone.
    const Bytes word = {0x00, 0x01};
    EXPECT_THROW(DecodeValue(*value.GetData(), word.data(), word.data() + 2),
                 kc::Error::ExceptionT0<kc::Core::E_DURATION_NOT_SUPPORTED>);
    EXPECT_EQ(value.Get(), 1230);
}

TEST_F(DurationBytesTest, TheTimeWordsErrorsPassAndChangeNothing)
{
    // 15 ms is no multiple of the 10 ms step, so the time word cannot hold it. The error is
    // thrown, not rounded away, and the buffer keeps its marker.
    DurationValue value(0, 15);
    Bytes bytes = {0x55};
    EXPECT_THROW(
        EncodeValue(*value.GetData(), bytes),
        kc::Error::ExceptionT0<kc::Driver::SiemensS7::E_DURATION_NO_SUITABLE_REPRESENATION>);
    EXPECT_EQ(bytes, Bytes{0x55});

    // Low byte first this is 0x00A0, and A is no decimal digit. The exception has to come before
    // the store, so the value keeps its 15 ms.
    const Bytes badDigit = {0xA0, 0x00};
    EXPECT_THROW(
        DecodeValue(*value.GetData(), badDigit.data(), badDigit.data() + 2),
        kc::Error::ExceptionT0<kc::Driver::SiemensS7::E_DURATION_CONVERT_BCD_TO_DEC_FAILED>);
    EXPECT_EQ(value.Get(), 15);
}

} // namespace
} // namespace Tag::Rpc
