#include <h2h/Marshal.h>

#include <gtest/gtest.h>

#include <boost/numeric/conversion/cast.hpp>

#include <functional>
#include <string>
#include <vector>

using namespace H2H::detail;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs write over a buffer of the given room; the bytes written, or the text of what it threw.
struct Written
{
    Bytes bytes;
    std::size_t left = 0;
    std::string error;
};

Written Write(std::size_t room, const std::function<void(WriteStream&)>& write)
{
    Bytes buffer(room, 0xEE);
    WriteStream stream(buffer.data(), buffer.size());
    Written result;
    try {
        write(stream);
    } catch (const std::exception& error) {
        result.error = error.what();
    }
    result.left = stream.left;
    buffer.resize(room - stream.left);
    result.bytes = buffer;
    return result;
}

const std::string Overflow =
    "Marshalling: buffer overflow in writing to stream, i.e. too much data";
const std::string Underflow =
    "Demarshalling: buffer underflow in reading from stream, i.e. too less data";
const std::string Mismatch = "Demarshalling: expected integral constant not found";

struct WriteCase
{
    const char* name;
    std::size_t room;
    std::function<void(WriteStream&)> write;
    Bytes expected; // when no error
    std::string error;
};

class MarshalWrite : public testing::TestWithParam<WriteCase>
{
};

TEST_P(MarshalWrite, WritesLittleEndianOrRefusesShortRoom)
{
    const WriteCase& c = GetParam();
    const Written written = Write(c.room, c.write);
    EXPECT_EQ(written.error, c.error);
    if (c.error.empty()) {
        EXPECT_EQ(written.bytes, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarshalWrite,
    testing::Values(
        WriteCase{"NotificationHeader",
                  12,
                  [](WriteStream& s) {
                      MarshallHeader({6, 0xFFFFFFFF, 20}, s);
                  },
                  {0x42, 0xD8, 0x01, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0x14, 0x00, 0x00, 0x00},
                  ""},
        WriteCase{"OneBytePayloadMessage",
                  13,
                  [](WriteStream& s) {
                      MarshallHeader({1, 7, 1}, s);
                      MarshallWriteUInt8(s, 0xAB);
                  },
                  {0x42, 0xD8, 0x01, 0x01, 0x07, 0, 0, 0, 0x01, 0, 0, 0, 0xAB},
                  ""},
        WriteCase{"UInt16WithTwoBytesRoom",
                  2,
                  [](WriteStream& s) { MarshallWriteUInt16(s, 0x1234); },
                  {0x34, 0x12},
                  ""},
        WriteCase{"UInt16WithOneByteRoom",
                  1,
                  [](WriteStream& s) { MarshallWriteUInt16(s, 0x1234); },
                  {},
                  Overflow},
        WriteCase{"UInt32From",
                  4,
                  [](WriteStream& s) {
                      const std::uint32_t value = 0x01020304;
                      MarshallWriteUInt32From(s, &value);
                  },
                  {0x04, 0x03, 0x02, 0x01},
                  ""},
        WriteCase{"EmptyText", 2, [](WriteStream& s) { MarshallWriteText(s, ""); }, {0, 0}, ""},
        WriteCase{"TextLongerThanRoom",
                  4,
                  [](WriteStream& s) { MarshallWriteText(s, "abc"); },
                  {},
                  Overflow},
        WriteCase{"Text65536",
                  70000,
                  [](WriteStream& s) { MarshallWriteText(s, std::string(65536, 'x')); },
                  {},
                  "bad numeric conversion: positive overflow"},
        WriteCase{"ByteString",
                  5,
                  [](WriteStream& s) {
                      const std::uint8_t bytes[] = {9, 8, 7};
                      MarshallWriteUInt16(s, 3);
                      MarshallWriteBytes(s, bytes, bytes + 3);
                  },
                  {3, 0, 9, 8, 7},
                  ""}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(MarshalText, LongestTextRoundTrips)
{
    const std::string text(65535, 'q');
    const Written written = Write(65537, [&](WriteStream& s) { MarshallWriteText(s, text); });
    ASSERT_EQ(written.error, "");
    EXPECT_EQ(written.left, 0u);
    ReadStream in(written.bytes.data(), written.bytes.size());
    std::string read;
    MarshallReadText(in, read);
    EXPECT_EQ(read, text);
    EXPECT_EQ(in.left, 0u);
}

TEST(MarshalText, TooLongTextWritesNothing)
{
    const Written written =
        Write(70000, [](WriteStream& s) { MarshallWriteText(s, std::string(65536, 'x')); });
    EXPECT_EQ(written.left, 70000u);
}

struct ReadCase
{
    const char* name;
    Bytes input;
    std::function<std::string(ReadStream&)> read; // what was read, as text
    std::string expected;
    std::size_t left;
};

class MarshalRead : public testing::TestWithParam<ReadCase>
{
};

TEST_P(MarshalRead, ReadsOrReportsUnderflow)
{
    const ReadCase& c = GetParam();
    ReadStream stream(c.input.data(), c.input.size());
    std::string result;
    try {
        result = c.read(stream);
    } catch (const std::exception& error) {
        result = error.what();
    }
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(stream.left, c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarshalRead,
    testing::Values(ReadCase{"UInt32",
                             {4, 3, 2, 1},
                             [](ReadStream& s) {
                                 std::uint32_t v = 0;
                                 MarshallReadUInt32(s, v);
                                 return std::to_string(v);
                             },
                             std::to_string(0x01020304),
                             0},
                    ReadCase{"UInt32WithThreeBytesLeavesDestination",
                             {1, 2, 3},
                             [](ReadStream& s) {
                                 std::uint32_t v = 0xCAFE;
                                 try {
                                     MarshallReadUInt32(s, v);
                                 } catch (const MarshallReadBufferUnderflow& error) {
                                     return std::string(error.what()) + " " + std::to_string(v);
                                 }
                                 return std::string("read");
                             },
                             Underflow + " " + std::to_string(0xCAFE),
                             3},
                    ReadCase{"TextLength10WithFourLeft",
                             {10, 0, 'a', 'b', 'c', 'd'},
                             [](ReadStream& s) {
                                 std::string text;
                                 MarshallReadText(s, text);
                                 return text;
                             },
                             Underflow,
                             4},
                    ReadCase{"EmptyText",
                             {0, 0, 'z'},
                             [](ReadStream& s) {
                                 std::string text;
                                 MarshallReadText(s, text);
                                 return "[" + text + "]";
                             },
                             "[]",
                             1},
                    ReadCase{"CountZeroByteString",
                             {0, 0, 5},
                             [](ReadStream& s) {
                                 std::vector<std::uint8_t> bytes;
                                 MarshallReadString(s, bytes);
                                 return std::to_string(bytes.size());
                             },
                             "0",
                             1},
                    ReadCase{"ByteString",
                             {2, 0, 0xAA, 0xBB},
                             [](ReadStream& s) {
                                 std::vector<std::uint8_t> bytes;
                                 MarshallReadString(s, bytes);
                                 return std::to_string(bytes.at(0)) + "," +
                                        std::to_string(bytes.at(1));
                             },
                             "170,187",
                             0},
                    ReadCase{"Header",
                             {0x42, 0xD8, 1, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0x14, 0, 0, 0},
                             [](ReadStream& s) {
                                 Header h;
                                 UnmarshallHeader(h, s);
                                 return std::to_string(h.serviceId) + " " +
                                        std::to_string(h.token) + " " +
                                        std::to_string(h.payloadLength);
                             },
                             "6 4294967295 20",
                             0},
                    ReadCase{"HeaderMagicSwapped",
                             {0xD8, 0x42, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0},
                             [](ReadStream& s) {
                                 Header h;
                                 UnmarshallHeader(h, s);
                                 return std::string("decoded");
                             },
                             Mismatch,
                             10},
                    ReadCase{"HeaderVersion2",
                             {0x42, 0xD8, 2, 6, 0, 0, 0, 0, 0, 0, 0, 0},
                             [](ReadStream& s) {
                                 Header h;
                                 UnmarshallHeader(h, s);
                                 return std::string("decoded");
                             },
                             Mismatch,
                             9}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(MarshalStream, AdvancingPastTheEndEmptiesIt)
{
    std::uint8_t buffer[4] = {};
    WriteStream write(buffer, 4);
    write.Advance(5);
    EXPECT_EQ(write.position, nullptr);
    EXPECT_EQ(write.left, 0u);
    ReadStream read(buffer, 4);
    read.Advance(1);
    EXPECT_EQ(read.position, buffer + 1);
    EXPECT_EQ(read.left, 3u);
}

} // namespace
