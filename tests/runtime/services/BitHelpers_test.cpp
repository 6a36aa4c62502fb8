/*
 * Pins down bit numbering across a byte array, where bit n sits in byte n / 8 at position n % 8,
 * and the range of plain RGB values.
 */
#include <services/BitHelpers.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace Bits = Tiller::Utility::Bits;

namespace {

TEST(Bits, BitZeroIsTheLowestBitOfTheFirstByte)
{
    std::uint8_t bytes[3] = {0x01, 0x80, 0x00};
    EXPECT_EQ(Bits::Test(bytes, 0), 1);
    EXPECT_EQ(Bits::Test(bytes, 1), 0);
    EXPECT_EQ(Bits::Test(bytes, 7), 0);
    EXPECT_EQ(Bits::Test(bytes, 15), 1);
    EXPECT_EQ(Bits::Test(bytes, 8), 0);

    // 17 is byte 2, position 1, hence 0x02.
    Bits::Set(bytes, 17);
    EXPECT_EQ(bytes[2], 0x02);
    Bits::Clear(bytes, 15);
    EXPECT_EQ(bytes[1], 0x00);
    Bits::Toggle(bytes, 0);
    Bits::Toggle(bytes, 3);
    EXPECT_EQ(bytes[0], 0x08);
    // Setting a set bit, or clearing a clear one, changes nothing.
    Bits::Set(bytes, 3);
    EXPECT_EQ(bytes[0], 0x08);
    Bits::Clear(bytes, 4);
    EXPECT_EQ(bytes[0], 0x08);
}

TEST(Color, RgbHasNoFlagByte)
{
    EXPECT_TRUE(Tiller::Utility::Color::IsRgb(0));
    EXPECT_TRUE(Tiller::Utility::Color::IsRgb(0xFFFFFF));
    // The first value that needs a fourth byte.
    EXPECT_FALSE(Tiller::Utility::Color::IsRgb(0x1000000));
    EXPECT_FALSE(Tiller::Utility::Color::IsRgb(0xFF000000));
}

} // namespace
