// Socket addresses from texts and numbers, and what the client sockets do before any peer.
#include <protocols/ClientSocketImpl.h>
#include <protocols/ClientSocketImpl_ConnectThread.h>
#include <protocols/Endpoint.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>

using kc::Protocol::Socket::ClientSocketImpl;
using kc::Protocol::Socket::ClientSocketImpl_ConnectThread;
using kc::Protocol::Socket::ConnectError;
using kc::Protocol::Socket::Endpoint;

TEST(Endpoint, FromHostText)
{
    const Endpoint endpoint("127.0.0.1", 502);
    EXPECT_TRUE(endpoint.IsValid());
    EXPECT_EQ(0x7F000001u, endpoint.GetIPv4Address());
    const sockaddr_in address = endpoint;
    EXPECT_EQ(AF_INET, address.sin_family);
    EXPECT_EQ(htons(502), address.sin_port);

    EXPECT_TRUE(Endpoint(std::string("localhost"), 1).IsValid());
    EXPECT_EQ(0x7F000001u, Endpoint("localhost", 1).GetIPv4Address());
}

TEST(Endpoint, InvalidTextsLeaveItInvalid)
{
    EXPECT_FALSE(Endpoint().IsValid());
    EXPECT_EQ(0u, Endpoint().GetIPv4Address());
    EXPECT_FALSE(Endpoint("", 502).IsValid());
    EXPECT_FALSE(Endpoint(static_cast<const char*>(nullptr), 502).IsValid());
    EXPECT_FALSE(Endpoint("no-such-host.invalid", 502).IsValid());
    // This text is a well-formed address, but its value 0 counts as no address.
    EXPECT_FALSE(Endpoint("0.0.0.0", 502).IsValid());

    Endpoint endpoint("127.0.0.1", 502);
    // A failed Set also takes away the validity the endpoint had before; the old address does not
    // stay usable.
    EXPECT_FALSE(endpoint.Set("", 502));
    EXPECT_FALSE(endpoint.IsValid());
}

TEST(Endpoint, NumbersAloneDoNotMakeItValid)
{
    // An endpoint built from a number stores the address but is not valid; in these tests validity
    // comes from a text that resolved.
    Endpoint numeric(0x7F000001u, 502);
    EXPECT_FALSE(numeric.IsValid());
    EXPECT_EQ(0x7F000001u, numeric.GetIPv4Address());

    Endpoint resolved("127.0.0.1", 1);
    EXPECT_TRUE(resolved.Set(0x0A000001u, 2));
    EXPECT_TRUE(resolved.IsValid());
    EXPECT_EQ(0x0A000001u, resolved.GetIPv4Address());
}

TEST(Endpoint, CopiesCarryAddressAndValidity)
{
    const Endpoint original("127.0.0.1", 502);
    Endpoint copy(original);
    EXPECT_TRUE(copy.IsValid());
    EXPECT_TRUE(copy.IsSameAddress(original));

    Endpoint assigned;
    assigned = original;
    EXPECT_TRUE(assigned.IsValid());
    EXPECT_TRUE(assigned.IsSameAddress(original));
    // The port is part of the comparison: the same host with 503 instead of 502 is a different
    // address.
    EXPECT_FALSE(assigned.IsSameAddress(Endpoint("127.0.0.1", 503)));
    // Self-assignment must not clear the address or the validity.
    assigned = assigned;
    EXPECT_TRUE(assigned.IsValid());
}

TEST(ConnectError, TextsOfTheCodes)
{
    struct Case
    {
        int m_Code;
        const char* m_Text;
    };
    // Runs one step past both ends of the known range, -10 to 2. The codes 3 and -11 show that an
    // unknown code is put into the text, while -8 has a fixed text without a number.
    const Case cases[] = {
        {-10, "Binding failed"},
        {-9, "Is already connecting"},
        {-8, "Unknown error"},
        {-7, "Called connect for same host"},
        {-6, "Resolving host's IP address failed"},
        {-5, "Internal error"},
        {-4, "Select error"},
        {-3, "Socket is not non-blocking"},
        {-2, "Cannot set to non-blocking mode"},
        {-1, "Socket creation failed"},
        {0, ""},
        {1, "Connection timeout"},
        {2, "Connection timeout because host not reachable"},
        {3, "Unknown error (3)"},
        {-11, "Unknown error (-11)"},
    };
    // Both classes are checked against the same table, so their texts must not drift apart.
    ClientSocketImpl client;
    ClientSocketImpl_ConnectThread background;
    for (const auto& c : cases) {
        const auto code = static_cast<ConnectError>(c.m_Code);
        EXPECT_EQ(c.m_Text, client.GetConnectError(code)) << c.m_Code;
        EXPECT_EQ(c.m_Text, background.GetConnectError(code)) << c.m_Code;
    }
}

TEST(ClientSocketImpl, RefusesInvalidEndpoints)
{
    ClientSocketImpl client;
    EXPECT_EQ(-6, client.Connect(Endpoint("", 502)));
    // An endpoint made from a number is not valid, so Connect refuses it with -6 just like a text
    // that did not resolve, although the address itself is usable.
    EXPECT_EQ(-6, client.Connect(Endpoint(0x7F000001u, 502)));
    EXPECT_FALSE(client.IsIOReady());

    ClientSocketImpl_ConnectThread background;
    EXPECT_EQ(-6, background.Connect(Endpoint("", 502)));
    EXPECT_FALSE(background.IsConnecting());
}

TEST(ClientSocketImpl, DefaultsAndEmptyRanges)
{
    ClientSocketImpl client;
    // The getters answer in microseconds and the setters take milliseconds: the default 1'000'000
    // is 1 s, and setting 250 reads back as 250'000.
    EXPECT_EQ(1'000'000u, client.GetSendTimeout());
    EXPECT_EQ(2'000'000u, client.GetRecvTimeout());
    EXPECT_EQ(5'000'000u, client.GetConnectTimeout());
    client.SetConnectTimeout(250);
    EXPECT_EQ(250'000u, client.GetConnectTimeout());
    // 5'000'000 ms is 5'000'000'000 µs, above the 32-bit limit of 4'294'967'295, so the conversion
    // must be done in a wider type.
    client.SetRecvTimeout(5'000'000);
    EXPECT_EQ(5'000'000'000u, client.GetRecvTimeout());

    unsigned char byte = 0;
    // The same pointer as begin and end makes an empty range, which is answered with -1 and not
    // with 0 bytes.
    EXPECT_EQ(-1, client.Send(&byte, &byte));
    EXPECT_EQ(-1, client.Recv(&byte, &byte));
    EXPECT_EQ(0u, client.GetLocalIPAddress());
    EXPECT_FALSE(client.IsIOReady());
}
