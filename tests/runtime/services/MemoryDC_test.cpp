// Off-screen drawing memory: the pixel cap, the depths and the padded rows.
#include <services/MemoryDC.h>

#include <gtest/gtest.h>

TEST(MemoryDC, TallRequestsAreCutToTheCapAndDepthsFollowTheReference)
{
    // The rows, bits and stride are what the object must report after Create, which may differ
    // from the request.
    struct Case
    {
        int width;
        int height;
        uint16_t reference;
        int rows;
        uint16_t bits;
        uint32_t stride;
    };
    // The cap is 262144 pixels, so 1024 wide leaves 262144 / 1024 = 256 rows of the 768 asked for,
    // while 512 x 512 just fits. Three pixels at 24 bits take 9 bytes, padded to a stride of 12. A
    // reference of 8 bits yields 24.
    for (const Case c : {Case{1024, 768, 32, 256, 32, 4096}, Case{512, 512, 32, 512, 32, 2048},
                         Case{300, 100, 16, 100, 16, 600}, Case{3, 2, 24, 2, 24, 12},
                         Case{3, 2, 8, 2, 24, 12}, Case{262144, 5, 32, 1, 32, 1048576}}) {
        MemoryDC dc;
        ASSERT_TRUE(dc.Create(c.width, c.height, c.reference)) << c.width;
        EXPECT_EQ(c.width, dc.GetWidth());
        EXPECT_EQ(c.rows, dc.GetHeight()) << c.width;
        EXPECT_EQ(c.bits, dc.GetBitsPerPixel()) << c.width;
        EXPECT_EQ(c.stride, dc.GetStride()) << c.width;
        ASSERT_NE(nullptr, dc.GetPixels());
        // Touches the last byte of the last row, for instance 12 * 2 - 1 = 23, so a buffer shorter
        // than stride times rows can show up under a memory checker.
        dc.GetPixels()[c.stride * static_cast<uint32_t>(c.rows) - 1] = 1;
    }
    MemoryDC dc;
    EXPECT_FALSE(dc.Create(262145, 1, 32)) << "not one row fits";
    EXPECT_FALSE(dc.Create(0, 10, 32));
    EXPECT_EQ(nullptr, dc.GetPixels());
    ASSERT_TRUE(dc.Create(10, 10, 32));
    EXPECT_EQ((std::array<uint32_t, 3>{0xFF, 0xFF00, 0xFF0000}), dc.GetMasks());
    dc.Destroy();
    EXPECT_EQ(0, dc.GetWidth());
}

TEST(AppearanceDefaults, ColoursThenNumbers)
{
    const AppearanceDefaults defaults;
    EXPECT_EQ(0xFFFFFFFFu, defaults.values[0]);
    EXPECT_EQ(0xFFC0C0C0u, defaults.values[6]);
    EXPECT_EQ(0xFF00FF00u, defaults.values[8]);
    EXPECT_EQ(2u, defaults.values[9]);
    EXPECT_EQ(3u, defaults.values[14]);
}
