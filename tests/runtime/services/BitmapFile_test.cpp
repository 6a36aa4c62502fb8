// Bitmap files: the header fields, the row order, and the failures that post message 11.
#include <services/BitmapFile.h>

#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::vector<uint8_t> Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes, lowest first. The top byte is cast before its shift because a byte of 0x80 or
// more, promoted to int, would be shifted into the sign bit.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

} // namespace

TEST(BitmapFile, HeaderOfA32BitImage)
{
    Halyard::Test::TempDir dir;
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::string path = dir.File("two.bmp");
    ASSERT_TRUE(SaveBitmapFile(2, 2, 32, pixels.data(), pixels.size(), path));
    const std::vector<uint8_t> b = Read(path);
    // 14 bytes of file header, 40 of info header and 12 for three colour masks make 66; the 2 x 2
    // pixels at four bytes each add 16.
    ASSERT_EQ(82u, b.size());
    EXPECT_EQ('B', b[0]);
    EXPECT_EQ('M', b[1]);
    EXPECT_EQ(82u, U32(b, 2));
    EXPECT_EQ(66u, U32(b, 10));
    EXPECT_EQ(40u, U32(b, 14));
    EXPECT_EQ(2u, U32(b, 18));
    EXPECT_EQ(2u, U32(b, 22));
    EXPECT_EQ(3u, U32(b, 30)); // bit fields
    EXPECT_EQ(16u, U32(b, 34));
    EXPECT_EQ(2835u, U32(b, 38));
    // The masks for red, green and blue follow the 54 bytes of the two headers.
    EXPECT_EQ(0xFF0000u, U32(b, 54));
    EXPECT_EQ(0x00FF00u, U32(b, 58));
    EXPECT_EQ(0x0000FFu, U32(b, 62));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.end()),
              std::vector<uint8_t>(b.begin() + 66, b.end()));
    // Owner may read and write, group may read, others get nothing.
    EXPECT_EQ(0640u, static_cast<unsigned>(std::filesystem::status(path).permissions() &
                                           std::filesystem::perms::all));
}

TEST(BitmapFile, SixteenAndTwentyFourBitHeadersAndBottomUpRows)
{
    const std::vector<uint8_t> h16 = BitmapFileHeader(3, 1, 16);
    EXPECT_EQ(3u, U32(h16, 30));
    // Three pixels of two bytes are 6 bytes, rounded up to 8.
    EXPECT_EQ(8u, U32(h16, 34)); // rows are padded to 4 bytes
    EXPECT_EQ(0xF800u, U32(h16, 54));
    // The image size uses the height without its sign: a row of 3 bytes is padded to 4, times 2
    // rows gives 8.
    const std::vector<uint8_t> h24 = BitmapFileHeader(1, -2, 24);
    EXPECT_EQ(0u, U32(h24, 30));
    EXPECT_EQ(8u, U32(h24, 34));

    Halyard::Test::TempDir dir;
    const std::vector<uint8_t> rows = {1, 1, 1, 1, 2, 2, 2, 2};
    // The last argument asks for the rows in reverse order.
    ASSERT_TRUE(SaveBitmapFile(1, 2, 32, rows.data(), rows.size(), dir.File("b.bmp"), true));
    const std::vector<uint8_t> b = Read(dir.File("b.bmp"));
    ASSERT_EQ(74u, b.size());
    EXPECT_EQ(2, b[66]); // the buffer's last row first
    EXPECT_EQ(1, b[70]);
}

// Bottom-up rows are whole padded rows at every depth: the rows of the buffer come out in
// reverse order and the file holds exactly the header's image size.
TEST(BitmapFile, BottomUpRowsUseThePaddedStride)
{
    // The stride is the row's bits rounded up to whole groups of four bytes: 3 pixels of 24 bits
    // are 9 bytes and take 12, while 8 pixels of 1 bit are a single byte and take 4.
    struct Case
    {
        uint32_t width;
        uint16_t bits;
        size_t stride;
    };
    for (const Case c :
         {Case{3, 24, 12}, Case{8, 1, 4}, Case{3, 8, 4}, Case{3, 16, 8}, Case{2, 32, 8}}) {
        Halyard::Test::TempDir dir;
        std::vector<uint8_t> rows(2 * c.stride);
        // Each row gets its own fill value, padding included, so a row split at the wrong stride
        // would mix the two values.
        std::fill(rows.begin(), rows.begin() + static_cast<long>(c.stride), uint8_t{0xA1});
        std::fill(rows.begin() + static_cast<long>(c.stride), rows.end(), uint8_t{0xB2});
        const std::string path = dir.File("up.bmp");
        ASSERT_TRUE(SaveBitmapFile(c.width, 2, c.bits, rows.data(), rows.size(), path, true))
            << c.bits;
        const std::vector<uint8_t> b = Read(path);
        // The pixels start at 66 for every depth here, also for those that are not saved with bit
        // fields.
        ASSERT_EQ(66 + rows.size(), b.size()) << c.bits;
        EXPECT_EQ(rows.size(), U32(b, 34)) << c.bits;
        EXPECT_EQ(
            std::vector<uint8_t>(c.stride, 0xB2),
            std::vector<uint8_t>(b.begin() + 66, b.begin() + 66 + static_cast<long>(c.stride)))
            << c.bits;
        EXPECT_EQ(std::vector<uint8_t>(c.stride, 0xA1),
                  std::vector<uint8_t>(b.begin() + 66 + static_cast<long>(c.stride), b.end()))
            << c.bits;
    }
}

TEST(BitmapFile, FailuresPostTheWriteErrorAndReportFalse)
{
    Halyard::Test::TempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    std::ofstream(dir.File("file")) << "x";
    const std::vector<uint8_t> pixels(16, 0);
    // The target is a directory, lies below a plain file, is relative, or contains a parent step.
    // The last would lead to a writable place, so it is the form of the path that is refused.
    for (const std::string& bad : {dir.File("folder"), dir.File("file") + "/inside.bmp",
                                   std::string("relative.bmp"), dir.File("folder/../x.bmp")}) {
        // One recorder for each path, so each failure must post its own single message.
        Halyard::Test::SystemMessageRecorder messages;
        EXPECT_FALSE(SaveBitmapFile(2, 2, 32, pixels.data(), pixels.size(), bad)) << bad;
        ASSERT_EQ(1u, messages.All().size()) << bad;
        EXPECT_EQ(11, messages.All()[0].number);
    }
    Halyard::Test::SystemMessageRecorder messages;
    // The image needs 2 * 2 * 4 = 16 bytes and 15 are given. The size is checked before anything
    // is left on disk, so no file may exist afterwards.
    EXPECT_FALSE(SaveBitmapFile(2, 2, 32, pixels.data(), 15, dir.File("short.bmp")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("short.bmp")));
}
