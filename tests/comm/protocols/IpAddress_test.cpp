// Dotted address parsing and formatting, name resolution and the this-computer test.
#include <protocols/IpAddress.h>
#include <protocols/RoundTripTime.h>

#include <gtest/gtest.h>

#include <unistd.h>

using kc::Protocol::GetIPAddress;
using kc::Protocol::IpAddress;
using kc::Protocol::IsLocalHost;

TEST(IpAddress, ParsesDottedTexts)
{
    struct Case
    {
        const char* m_Text;
        uint32_t m_Value;
    };
    const Case cases[] = {
        {"192.168.0.10", 0xC0A8000A},
        {"010.001.000.001", 0x0A010001},
        {"0.0.0.1", 0x00000001},
        {"255.255.255.254", 0xFFFFFFFE},
        {"255.255.255.255", 0xFFFFFFFF},
        {"0.0.0.0", 0},
        {"000000255.1.1.1", 0xFF010101},
        // A part above 255 is refused, not cut to its low byte.
        {"256.1.1.1", 0},
        {"1.1.1.300", 0},
        {"99999999999999999999.1.1.1", 0},
        {"192.168.0", 0},
        {"192.168.0.10.", 0},
        {"192.168.0.10.5", 0},
        {"192..168.0", 0},
        {" 192.168.0.10", 0},
        {"192.168.0.10 ", 0},
        {"192.168.0.1x", 0},
        {"a.b.c.d", 0},
        {"-1.2.3.4", 0},
        {"+1.2.3.4", 0},
        {".1.2.3", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        // The quotes make an empty text or a leading or trailing space visible in the failure
        // message.
        EXPECT_EQ(c.m_Value, IpAddress(c.m_Text).GetValue()) << '"' << c.m_Text << '"';
    }
    EXPECT_EQ(0u, IpAddress(static_cast<const char*>(nullptr)).GetValue());
}

TEST(IpAddress, ValidityAndComparison)
{
    EXPECT_TRUE(static_cast<bool>(IpAddress("192.168.0.10")));
    EXPECT_FALSE(!IpAddress("192.168.0.10"));
    // The all-ones address parses to its full value, yet counts as not valid, like 0.0.0.0.
    EXPECT_FALSE(static_cast<bool>(IpAddress("255.255.255.255")));
    EXPECT_FALSE(static_cast<bool>(IpAddress("0.0.0.0")));
    EXPECT_TRUE(!IpAddress("garbage"));
    // Compared by value: two spellings of one address are equal.
    EXPECT_TRUE(IpAddress("10.1.0.1") == IpAddress("010.001.000.001"));
    EXPECT_TRUE(IpAddress("10.1.0.1") != IpAddress("10.1.0.2"));
    // The last number of the text is the low byte.
    EXPECT_EQ(10u, IpAddress("192.168.0.10").GetValue() & 0xFF);
}

TEST(IpAddress, FormatsWithoutLeadingZeros)
{
    // Starts with old content to show that GetString replaces the text and does not append to it.
    std::string text = "left over";
    IpAddress("192.168.000.010").GetString(text);
    EXPECT_EQ("192.168.0.10", text);
    IpAddress(0xFFFFFFFFu).GetString(text);
    EXPECT_EQ("255.255.255.255", text);
    IpAddress().GetString(text);
    EXPECT_EQ("0.0.0.0", text);
}

TEST(GetIPAddress, DottedTextsAndNames)
{
    EXPECT_EQ(0xC0A8000Au, GetIPAddress("192.168.0.10").GetValue());
    EXPECT_EQ(0x7F000001u, GetIPAddress("localhost").GetValue());
    // A failed lookup gives 0 instead of an exception, so callers test the result before using it.
    EXPECT_EQ(0u, GetIPAddress("no-such-host.invalid").GetValue());
    EXPECT_EQ(0u, GetIPAddress("").GetValue());
}

TEST(IsLocalHost, NamesOfThisComputer)
{
    EXPECT_EQ(0, IsLocalHost("localhost"));
    EXPECT_EQ(0, IsLocalHost("127.0.0.1"));
    EXPECT_EQ(-1, IsLocalHost("no-such-host.invalid"));
    EXPECT_EQ(1, IsLocalHost("192.0.2.1"));

    char name[256] = {};
    // Passing one byte less keeps the last zero of the array, so a name that had to be cut is
    // still terminated.
    ASSERT_EQ(0, gethostname(name, sizeof name - 1));
    const IpAddress own = GetIPAddress(name);
    if (!own) {
        GTEST_SKIP() << "this computer's name " << name << " has no IPv4 address";
    }
    std::string dotted;
    own.GetString(dotted);
    // The address this computer's own name resolves to must be recognised as local in both forms,
    // dotted and by name, and it need not be a 127 address.
    EXPECT_EQ(0, IsLocalHost(dotted));
    EXPECT_EQ(0, IsLocalHost(name));
}

TEST(RoundTripTime, MeasuresOnlyDottedHosts)
{
    using kc::Protocol::Ethernet::IP::ICMP::RoundTripTime;
    // The name would resolve, but Measure refuses a host that is not dotted.
    RoundTripTime byName("localhost", 1);
    EXPECT_FALSE(byName.Measure());

    // With a count of 0 there is nothing to average. Measure still succeeds and both results are
    // 0.0; a NaN from a division by zero would fail these checks.
    RoundTripTime none("127.0.0.1", 0);
    EXPECT_TRUE(none.Measure());
    EXPECT_EQ(0.0, none.GetAveragedRTT());
    EXPECT_EQ(0.0, none.GetAveragedRTTError());
}
