// Gathering request fragments into a buffer and pointing response fragments into it.
#include <protocols/ProtocolBuffer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using kc::Protocol::ProtocolBuffer;
using kc::Protocol::ProtocolReq;
using kc::Protocol::ProtocolRsp;

namespace {

// A buffer with a fixed capacity and a reserve in front of the payload, as a derived class
// that keeps room for a header makes it.
class SizedBuffer : public ProtocolBuffer
{
public:
    SizedBuffer(unsigned reserve, unsigned capacity)
    {
        m_Reserve = reserve;
        Resize(capacity - reserve);
        m_Length = 0;
    }
};

std::string Payload(const ProtocolBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

struct Fragments
{
    const char m_Head[4] = {'a', 'b', 'c', 'd'};
    const char m_Tail[6] = {'1', '2', '3', '4', '5', '6'};
    ProtocolReq m_Second{nullptr, m_Tail, 6};
    ProtocolReq m_First{&m_Second, m_Head, 4};
};

} // namespace

TEST(ProtocolBuffer, AssignGathersEveryFragment)
{
    Fragments f;
    ProtocolBuffer buffer;
    buffer = f.m_First;
    EXPECT_EQ(10u, buffer.GetLength());
    EXPECT_EQ(10u, buffer.GetCapacity());
    EXPECT_EQ("abcd123456", Payload(buffer));

    // A shorter list reuses the storage.
    buffer = f.m_Second;
    EXPECT_EQ("123456", Payload(buffer));
    EXPECT_EQ(10u, buffer.GetCapacity());
}

TEST(ProtocolBuffer, AppendCopiesNothingWhenItDoesNotFit)
{
    Fragments f;
    SizedBuffer small(0, 8);
    EXPECT_FALSE(small += f.m_First);
    EXPECT_EQ(0u, small.GetLength());

    SizedBuffer roomy(2, 12);
    EXPECT_TRUE(roomy += f.m_First);
    EXPECT_EQ("abcd123456", Payload(roomy));
    EXPECT_FALSE(roomy += f.m_Second);
    EXPECT_EQ(10u, roomy.GetLength());
}

TEST(ProtocolBuffer, ConsumingHandsOutWholeNodesOnly)
{
    ProtocolReq bytes{nullptr, "ABCDEF", 6};
    ProtocolBuffer buffer;
    buffer = bytes;

    ProtocolRsp second{nullptr, 10, nullptr};
    ProtocolRsp first{&second, 4, nullptr};
    buffer -= first;
    ASSERT_NE(nullptr, first.m_Data);
    EXPECT_EQ(0, std::memcmp(first.m_Data, "ABCD", 4));
    EXPECT_EQ(0u, second.m_Size);
    EXPECT_EQ("EF", Payload(buffer));
}

TEST(ProtocolRsp, PointsIntoTheBufferWithoutConsuming)
{
    ProtocolReq bytes{nullptr, "ABCDEF", 6};
    ProtocolBuffer buffer;
    buffer = bytes;

    ProtocolRsp third{nullptr, 1, nullptr};
    ProtocolRsp second{nullptr, 2, nullptr};
    ProtocolRsp first{nullptr, 3, nullptr};
    first += second;
    first += third;
    first = buffer;
    EXPECT_EQ(0, std::memcmp(first.m_Data, "ABC", 3));
    EXPECT_EQ(0, std::memcmp(second.m_Data, "DE", 2));
    EXPECT_EQ(0, std::memcmp(third.m_Data, "F", 1));
    EXPECT_EQ(6u, buffer.GetLength());

    // A node that runs past the payload, and every node after it, gets size 0.
    ProtocolRsp tail{nullptr, 1, nullptr};
    ProtocolRsp longer{&tail, 5, nullptr};
    ProtocolRsp head{&longer, 2, nullptr};
    head = buffer;
    EXPECT_EQ(2u, head.m_Size);
    EXPECT_EQ(0u, longer.m_Size);
    EXPECT_EQ(0u, tail.m_Size);
}
