// Block checks against published vectors, and the compute-and-verify contract of the checks.
#include <protocols/Checksum.h>
#include <protocols/Cip.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Checksum = kc::Protocol::Checksum;
namespace CIP = kc::Protocol::CIP;

namespace {

std::vector<unsigned char> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

uint16_t Crc(const std::vector<unsigned char>& data, uint16_t start = 0xFFFF)
{
    unsigned char high = 0;
    unsigned char low = 0;
    Checksum::Crc16(data.data(), data.data() + data.size(), high, low,
                    static_cast<unsigned char>(start >> 8), static_cast<unsigned char>(start));
    return static_cast<uint16_t>(high << 8 | low);
}

} // namespace

TEST(Crc16, PublishedVectors)
{
    // CRC-16/MODBUS check value, and the read request of the Modbus serial line examples
    // (sent low byte first: 76 87).
    EXPECT_EQ(0x4B37, Crc(Bytes("123456789")));
    EXPECT_EQ(0x8776, Crc({0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}));
    EXPECT_EQ(0xFFFF, Crc({}));
}

TEST(Crc16, VerifiesTheCheckBytesOfAFrame)
{
    const std::vector<unsigned char> frame = {0x11, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x76, 0x87};
    // As a receiver does: the second check byte of the frame as high, the first as low.
    unsigned char high = frame[7];
    unsigned char low = frame[6];
    EXPECT_TRUE(Checksum::Crc16(frame.data(), frame.data() + 6, high, low, 0xFF, 0xFF));

    unsigned char badHigh = frame[7];
    unsigned char badLow = 0x77;
    EXPECT_FALSE(Checksum::Crc16(frame.data(), frame.data() + 6, badHigh, badLow, 0xFF, 0xFF));
    // The references receive the computed check whatever they held.
    EXPECT_EQ(0x87, badHigh);
    EXPECT_EQ(0x76, badLow);

    unsigned char emptyHigh = 0x12;
    unsigned char emptyLow = 0x34;
    EXPECT_TRUE(Checksum::Crc16(frame.data(), frame.data(), emptyHigh, emptyLow, 0x12, 0x34));
}

TEST(Crc16, ContinuesFromTheStartValue)
{
    const auto whole = Bytes("123456789");
    const std::vector<unsigned char> head(whole.begin(), whole.begin() + 4);
    const std::vector<unsigned char> tail(whole.begin() + 4, whole.end());
    EXPECT_EQ(Crc(whole), Crc(tail, Crc(head)));
}

TEST(Lrc, PublishedVectors)
{
    // The ASCII example of the Modbus serial line guide, ":F7031389000A60": LRC 0x60.
    const std::vector<unsigned char> request = {0xF7, 0x03, 0x13, 0x89, 0x00, 0x0A};
    EXPECT_EQ(0x60, Checksum::Lrc(request.data(), request.data() + request.size()));
    const std::vector<unsigned char> read = {0x11, 0x03, 0x00, 0x6B, 0x00, 0x03};
    EXPECT_EQ(0x7E, Checksum::Lrc(read.data(), read.data() + read.size()));
    EXPECT_EQ(0x00, Checksum::Lrc(read.data(), read.data()));
    // The sum of the bytes and their LRC is 0 modulo 256.
    const std::vector<unsigned char> withCheck = {0xF7, 0x03, 0x13, 0x89, 0x00, 0x0A, 0x60};
    EXPECT_EQ(0x00, Checksum::Lrc(withCheck.data(), withCheck.data() + withCheck.size()));
}

TEST(XorAndAdd, ComputeAndVerify)
{
    struct Case
    {
        std::vector<unsigned char> m_Bytes;
        unsigned char m_Xor;
        unsigned char m_Sum;
    };
    const Case cases[] = {
        {{}, 0x00, 0x00},
        {{0xFF, 0x02}, 0xFD, 0x01},
        {{0x12, 0x34, 0x56}, 0x70, 0x9C},
    };
    for (const auto& c : cases) {
        const unsigned char* begin = c.m_Bytes.data();
        const unsigned char* end = begin + c.m_Bytes.size();
        unsigned char check = c.m_Xor;
        EXPECT_TRUE(Checksum::Xor(begin, end, check));
        check = static_cast<unsigned char>(c.m_Xor + 1);
        EXPECT_FALSE(Checksum::Xor(begin, end, check));
        EXPECT_EQ(c.m_Xor, check);

        check = c.m_Sum;
        EXPECT_TRUE(Checksum::Add(begin, end, check));
        check = static_cast<unsigned char>(c.m_Sum + 1);
        EXPECT_FALSE(Checksum::Add(begin, end, check));
        EXPECT_EQ(c.m_Sum, check);
    }
}

TEST(CipStatus, ErrorCodeTables)
{
    struct Case
    {
        unsigned char m_Status;
        uint32_t m_Code;
    };
    const Case status[] = {
        {0x00, 0xC111002A}, {0x01, 0xC1110013}, {0x0F, 0xC1110021}, {0x10, 0xC111001B},
        {0x11, 0xC1110013}, {0xF0, 0xC1110029}, {0xFF, 0xC1110021}, {0x80, 0xC1110022},
    };
    for (const auto& c : status) {
        const long code = CIP::Convert_STS_To_ErrorCode(c.m_Status);
        EXPECT_EQ(static_cast<int32_t>(c.m_Code), code) << int(c.m_Status);
        EXPECT_LT(code, 0);
    }
    EXPECT_EQ(static_cast<int32_t>(0xC111002Bu), CIP::Convert_EXT_STS_To_ErrorCode(0x00));
    EXPECT_EQ(static_cast<int32_t>(0xC111012Au), CIP::Convert_EXT_STS_To_ErrorCode(0xFF));
    EXPECT_LT(CIP::Convert_EXT_STS_To_ErrorCode(0x7F), 0);
}
