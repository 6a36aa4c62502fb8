/*
 * Tests bit shifts and a bit copy on byte buffers in which bit 0 is the lowest bit of the first
 * byte. The two shift suites run tables of ShiftCase values through an in-place shift and compare
 * the whole buffer, length included. The copy tests check the returned bit count along with the
 * destination, on fixed patterns, over a sweep of offsets and at the limits of the arguments.
 */
#include <core/BitBuffer.h>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using kc::Core::detail::Bytes;

struct ShiftCase
{
    Bytes input;
    unsigned int bits;
    Bytes expected;
};

// GoogleTest prints the parameter with this when a case fails.
std::ostream& operator<<(std::ostream& out, const ShiftCase& c)
{
    out << c.input.size() << " bytes by " << c.bits;
    return out;
}

class RightShift : public ::testing::TestWithParam<ShiftCase>
{
};

TEST_P(RightShift, DropsTheLowestBits)
{
    Bytes buffer = GetParam().input;
    kc::Core::detail::RightShiftBuffer(buffer, GetParam().bits);
    EXPECT_EQ(buffer, GetParam().expected);
}

// Read as one number with the low byte first, {0x01, 0x80} is 0x8001; shifted by 1 it is 0x4000,
// stored as {0x00, 0x40}. Whole bytes shifted out shorten the buffer, down to empty.
INSTANTIATE_TEST_SUITE_P(
    Table, RightShift,
    ::testing::Values(ShiftCase{{0x01, 0x80}, 1, {0x00, 0x40}}, ShiftCase{{0x01, 0x80}, 9, {0x40}},
                      ShiftCase{{0x01, 0x80}, 16, {}}, ShiftCase{{0x01, 0x80}, 40, {}},
                      ShiftCase{{0xFF, 0xFF}, 3, {0xFF, 0x1F}}, ShiftCase{{}, 3, {}},
                      ShiftCase{{0x12, 0x34}, 0, {0x12, 0x34}}));

class LeftShift : public ::testing::TestWithParam<ShiftCase>
{
};

TEST_P(LeftShift, MovesUpAndKeepsTheExtraByte)
{
    Bytes buffer = GetParam().input;
    kc::Core::detail::LeftShiftBuffer(buffer, GetParam().bits);
    EXPECT_EQ(buffer, GetParam().expected);
}

// The buffer grows by the shift rounded up to whole bytes, even when the new top byte is 0: 0x0181
// by 9 is 0x030200 and takes four bytes.
INSTANTIATE_TEST_SUITE_P(Table, LeftShift,
                         ::testing::Values(ShiftCase{{0x80}, 1, {0x00, 0x01}},
                                           ShiftCase{{0x01}, 8, {0x00, 0x01}},
                                           ShiftCase{{0x01}, 1, {0x02, 0x00}},
                                           ShiftCase{{0x81, 0x01}, 9, {0x00, 0x02, 0x03, 0x00}},
                                           ShiftCase{{0x12}, 0, {0x12}}));

TEST(BitCopy, StraddlesBytesAtBothEnds)
{
    // Source bits 2..5 of 1011 0100 are 1, 0, 1, 1; they land at destination bits 6..9.
    Bytes destination;
    EXPECT_EQ(kc::Core::detail::Copy(4, {0xB4}, 2, destination, 6), 4);
    EXPECT_EQ(destination, (Bytes{0x40, 0x03}));
}

TEST(BitCopy, LeavesTheOtherDestinationBitsAlone)
{
    Bytes destination{0xFF, 0xFF, 0xFF};
    EXPECT_EQ(kc::Core::detail::Copy(12, {0x00, 0x00}, 0, destination, 5), 12);
    // Bits 5 to 16 are cleared: the low five bits of the first byte and the upper seven of the
    // last remain.
    EXPECT_EQ(destination, (Bytes{0x1F, 0x00, 0xFE}));
}

TEST(BitCopy, WholeBytesAtAnOddOffset)
{
    Bytes destination{0x00, 0x00, 0x00};
    EXPECT_EQ(kc::Core::detail::Copy(16, {0xAB, 0xCD}, 0, destination, 4), 16);
    EXPECT_EQ(destination, (Bytes{0xB0, 0xDA, 0x0C}));
}

TEST(BitCopy, RoundTripsEveryOffsetAndLength)
{
    const Bytes source{0x5A, 0xC3, 0x96, 0x0F, 0xE1};
    // The largest from and count need 39 of the 40 source bits, so no copy is cut short.
    for (int from = 0; from < 16; ++from) {
        for (int count = 1; count <= 24; ++count) {
            for (int to = 0; to < 9; ++to) {
                Bytes packed;
                ASSERT_EQ(kc::Core::detail::Copy(count, source, from, packed, to), count);
                Bytes back;
                ASSERT_EQ(kc::Core::detail::Copy(count, packed, to, back, 0), count);
                for (int bit = 0; bit < count; ++bit) {
                    const int s = from + bit;
                    ASSERT_EQ((back[bit / 8] >> (bit % 8)) & 1, (source[s / 8] >> (s % 8)) & 1)
                        << "from " << from << " count " << count << " to " << to;
                }
            }
        }
    }
}

TEST(BitCopy, SourceEndLimitsTheCount)
{
    Bytes destination{0x77};
    EXPECT_EQ(kc::Core::detail::Copy(4, {0xFF}, 8, destination, 0), 0);
    EXPECT_EQ(kc::Core::detail::Copy(4, {0xFF}, 100, destination, 0), 0);
    EXPECT_EQ(destination, (Bytes{0x77}));
    // Only source bits 4 to 7 are left, so 4 of the 20 are copied, turning the low half of 0x77
    // into F.
    EXPECT_EQ(kc::Core::detail::Copy(20, {0xFF}, 4, destination, 0), 4);
    EXPECT_EQ(destination, (Bytes{0x7F}));
}

TEST(BitCopy, NegativeArgumentsCopyNothing)
{
    Bytes destination;
    EXPECT_EQ(kc::Core::detail::Copy(-1, {0xFF}, 0, destination, 0), 0);
    EXPECT_EQ(kc::Core::detail::Copy(4, {0xFF}, -8, destination, 0), 0);
    EXPECT_EQ(kc::Core::detail::Copy(4, {0xFF}, 0, destination, -1), 0);
    EXPECT_TRUE(destination.empty());
}

} // namespace
