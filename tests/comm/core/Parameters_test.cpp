/*
 * Tests parameter handling: alignment sizes, conversion between text and typed values, the
 * extraction of the communication name, and the state tag with its callback. The conversion cases
 * pair accepted texts with refused ones, which go through ExpectFails to check the contents of the
 * exception as well. The CommunicationName cases share a property bag and look up the text of a
 * returned error number in the error manager.
 */
#include <core/CommunicationName.h>
#include <core/CommunicationState.h>
#include <core/Conversion.h>
#include <core/Settings.h>

#include <error/Manager.h>

#include <gtest/gtest.h>

#include <string>

namespace {

namespace Conv = kc::Core::Parameter::Conversion::detail;
using kc::Core::Alignment::Size;
using kc::Core::Endianness::Type;

// Only Conv::Failed is caught; another exception escapes and fails the test. FAIL returns from
// this function alone, so the caller's loop goes on to its next text.
template <class T> void ExpectFails(const std::string& text, const std::string& type)
{
    try {
        Conv::Converter<T>::ToValue(text, "Param");
        FAIL() << "accepted " << text;
    } catch (const Conv::Failed& failed) {
        EXPECT_EQ(failed.Parameter(), "Param");
        EXPECT_EQ(failed.Value(), text);
        EXPECT_EQ(failed.Type(), type);
    }
}

TEST(Alignment, BytesPerSize)
{
    EXPECT_EQ(kc::Core::Alignment::GetInByte(Size::None), 0);
    EXPECT_EQ(kc::Core::Alignment::GetInByte(Size::Byte), 1);
    EXPECT_EQ(kc::Core::Alignment::GetInByte(Size::Word), 2);
    EXPECT_EQ(kc::Core::Alignment::GetInByte(Size::DWord), 4);
    // The text conversion accepts the first of these, but it has no size in bytes and throws just
    // like the cast 9.
    for (Size bad : {Size::Siemens, static_cast<Size>(9)}) {
        try {
            kc::Core::Alignment::GetInByte(bad);
            FAIL();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "GetInByte: alignment value unknown");
        }
    }
}

TEST(Conversion, Bool)
{
    EXPECT_TRUE(Conv::Converter<bool>::ToValue("true", "p"));
    EXPECT_TRUE(Conv::Converter<bool>::ToValue("1", "p"));
    EXPECT_FALSE(Conv::Converter<bool>::ToValue("false", "p"));
    EXPECT_FALSE(Conv::Converter<bool>::ToValue("0", "p"));
    // Matching is exact: neither upper case nor a leading space is ignored.
    for (const char* bad : {"TRUE", "yes", "", " 1"}) {
        ExpectFails<bool>(bad, "bool");
    }
    EXPECT_EQ(Conv::Converter<bool>::ToString(true), "true");
    EXPECT_EQ(Conv::Converter<bool>::ToString(false), "false");
}

TEST(Conversion, AlignmentTextsAndCodesAreNotTheEnumValues)
{
    // The numeric codes run from 3 to 6 and are not byte counts either: "4" gives Word, which is 2
    // bytes.
    const std::pair<const char*, Size> accepted[] = {
        {"3", Size::Byte},    {"Byte", Size::Byte},       {"4", Size::Word},
        {"Word", Size::Word}, {"5", Size::DWord},         {"DWord", Size::DWord},
        {"6", Size::Siemens}, {"Siemens", Size::Siemens},
    };
    for (const auto& [text, value] : accepted) {
        EXPECT_EQ(Conv::Converter<Size>::ToValue(text, "p"), value) << text;
    }
    // "None" is refused here although ToString writes it, so that value does not survive a round
    // trip.
    for (const char* bad : {"0", "Bit", "1", "DBit", "2", "Nibble", "None", "word", "7"}) {
        ExpectFails<Size>(bad, "Alignment");
    }
    EXPECT_EQ(Conv::Converter<Size>::ToString(Size::DWord), "DWord");
    EXPECT_EQ(Conv::Converter<Size>::ToString(Size::None), "None");
    // An unknown value gives a text here, not an exception.
    EXPECT_EQ(Conv::Converter<Size>::ToString(static_cast<Size>(42)), "invalid");
}

TEST(Conversion, Endianness)
{
    EXPECT_EQ(Conv::Converter<Type>::ToValue("Big", "p"), Type::Big);
    // Code 1 is Big and 0 is Little; the names are case-sensitive.
    EXPECT_EQ(Conv::Converter<Type>::ToValue("1", "p"), Type::Big);
    EXPECT_EQ(Conv::Converter<Type>::ToValue("Little", "p"), Type::Little);
    EXPECT_EQ(Conv::Converter<Type>::ToValue("0", "p"), Type::Little);
    ExpectFails<Type>("big", "Endianness");
    ExpectFails<Type>("2", "Endianness");
    EXPECT_EQ(Conv::Converter<Type>::ToString(Type::Big), "Big");
    EXPECT_EQ(Conv::Converter<Type>::ToString(static_cast<Type>(5)), "invalid");
}

TEST(Conversion, LogLevel)
{
    using Level = kc::Logger::Log::Level_t;
    EXPECT_EQ(Conv::Converter<Level>::ToValue("Debug1", "p"), kc::Logger::Log::Debug1);
    ExpectFails<Level>("debug1", "LogLevel");
    EXPECT_EQ(Conv::Converter<Level>::ToString(kc::Logger::Log::Warning), "Warning");
    EXPECT_EQ(Conv::Converter<Level>::ToString(static_cast<Level>(99)), "invalid");
}

TEST(Conversion, EightBitNumbersCheckTheirRange)
{
    EXPECT_EQ(Conv::Converter<unsigned char>::ToValue("255", "p"), 255);
    EXPECT_EQ(Conv::Converter<unsigned char>::ToValue("0", "p"), 0);
    // The neighbours of the range must fail: a plain cast would turn 256 into 0 and -1 into 255.
    // "1.5" shows that trailing characters are not ignored.
    for (const char* bad : {"256", "-1", "x", "", "1.5"}) {
        ExpectFails<unsigned char>(bad, "uint8_t");
    }
    EXPECT_EQ(Conv::Converter<signed char>::ToValue("-128", "p"), -128);
    EXPECT_EQ(Conv::Converter<signed char>::ToValue("127", "p"), 127);
    for (const char* bad : {"128", "-129", "abc"}) {
        ExpectFails<signed char>(bad, "int8_t");
    }
}

class CommunicationName : public ::testing::Test
{
protected:
    // Messages are stored in a global manager; destroying it keeps them out of the next case.
    ~CommunicationName() override { kc::Error::Manager::Destroy(); }

    static std::string TextOf(int ecn)
    {
        auto message = kc::Error::Manager::Instance().GetErrorMessage(ecn);
        // A number without a message gives an empty text, so the comparison fails instead of
        // following a null pointer.
        return message ? message->GetMessageW() : std::string();
    }

    kc::Core::Parameter::detail::ConnectionProperties m_Bag;
};

TEST_F(CommunicationName, TakesTheNameOutOfTheBag)
{
    m_Bag.Set("CommunicationName", std::string("Line 1"));
    m_Bag.Set("IPAddress", std::string("10.0.0.1"));
    std::string name;
    EXPECT_EQ(kc::Core::Parameter::detail::ExtractCommunicationName(m_Bag, name), 0);
    EXPECT_EQ(name, "Line 1");
    EXPECT_FALSE(m_Bag.Contains("CommunicationName"));
    EXPECT_TRUE(m_Bag.Contains("IPAddress"));
}

TEST_F(CommunicationName, MissingOrNotTextIsAStoredMessage)
{
    std::string name = "unchanged";
    const int missing = kc::Core::Parameter::detail::ExtractCommunicationName(m_Bag, name);
    ASSERT_NE(missing, 0);
    // 0 means success, and NoECN is ruled out separately, so the number has to lead to a stored
    // message.
    ASSERT_NE(missing, kc::Error::NoECN);
    EXPECT_EQ(TextOf(missing), "Connection properties contains no parameter \"CommunicationName\"");
    EXPECT_EQ(name, "unchanged");

    // A wrong type gets the same message as a missing entry, but the entry stays in the bag.
    m_Bag.Set("CommunicationName", 17);
    const int wrongType = kc::Core::Parameter::detail::ExtractCommunicationName(m_Bag, name);
    EXPECT_EQ(TextOf(wrongType),
              "Connection properties contains no parameter \"CommunicationName\"");
    EXPECT_TRUE(m_Bag.Contains("CommunicationName"));
}

TEST_F(CommunicationName, EmptyNameIsAStoredMessage)
{
    m_Bag.Set("CommunicationName", std::string());
    std::string name;
    const int ecn = kc::Core::Parameter::detail::ExtractCommunicationName(m_Bag, name);
    ASSERT_NE(ecn, 0);
    EXPECT_EQ(TextOf(ecn), "The connection property \"CommunicationName\" is empty");
    // Unlike a wrong type, an empty name is taken out of the bag although the call fails.
    EXPECT_FALSE(m_Bag.Contains("CommunicationName"));
}

TEST(CommunicationState, LostCallbackOnlyOnTheFallingEdge)
{
    DataModel::Data<bool> value(false);
    int lost = 0;
    kc::Core::Tag::Special::CommunicationState state(value, [&lost] { ++lost; });
    // The value starts as false, so this is no edge; only true followed by false calls back, and a
    // repeated false does not.
    state.Set(false);
    EXPECT_EQ(lost, 0);
    state.Set(true);
    EXPECT_TRUE(value.GetValue());
    state.Set(false);
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(value.GetValue());
    state.Set(false);
    EXPECT_EQ(lost, 1);

    // Without a callback, the falling edge must still pass without error.
    kc::Core::Tag::Special::CommunicationState silent(value);
    silent.Set(true);
    silent.Set(false);
}

} // namespace
