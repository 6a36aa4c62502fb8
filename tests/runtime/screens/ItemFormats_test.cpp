/*
 * Builds binary item records byte by byte and checks how the text, image, fill and polygon formats
 * read them. Records pass through a temporary file and a TextFile stream, or are handed over
 * directly as a memory block. The fake runner supplies font and image handles and remembers the
 * requests, so the tests see both the decoded fields and what was asked for. Further tests cut
 * records short and expect the target to keep its earlier values.
 */
#include <screens/ItemFormats.h>

#include <support/FakeRunnerGUI.h>
#include <support/TempDir.h>

#include <services/TextFile.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Halyard::Test;
using Tiller::Utility::TextFile;

namespace {

// Builds a record in little-endian order. Each call returns the object itself, so a record can be
// written as one chain in field order.
class Bytes
{
public:
    Bytes& u8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    // Low byte first: 0x1234 becomes 34 12. The 32-bit form builds on this one with its low half
    // first.
    Bytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    std::vector<uint8_t> data;
};

// A text format record: text 7, font 3, source kind 0, size 20, the colours, alignment 0x06.
Bytes TextRecord(uint16_t flags)
{
    // The fields add up to 24 bytes: 4 + 1 + 1 + 2, three colours of 4, then 1 + 1 + 2. The
    // short-record test relies on that length.
    return Bytes()
        .u32(7)
        .u8(3)
        .u8(0)
        .u16(20)
        .u32(0xFF112233)
        .u32(0xFF445566)
        .u32(0xFF778899)
        .u8(0x06)
        .u8(0)
        .u16(flags);
}

class ItemFormatsTest : public ::testing::Test
{
protected:
    // Opens a stream over the bytes (a leading zero byte keeps any byte-order mark away).
    TextFile& Stream(const std::vector<uint8_t>& bytes)
    {
        // Every call gets its own file name, so a new stream never writes over the file of an
        // earlier one.
        const std::string path = dir.File("items" + std::to_string(++files) + ".bin");
        std::ofstream out(path, std::ios::binary);
        out.put(0);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing flushes the bytes to disk; the reader opened next could otherwise find a shorter
        // file.
        out.close();
        // Replaces the previous stream, so a reference returned by an earlier call is no longer
        // valid.
        stream = std::make_unique<TextFile>();
        EXPECT_TRUE(stream->Open(path, TextFile::ModeRead));
        uint8_t skip = 0;
        EXPECT_TRUE(stream->Read(&skip, 1));
        return *stream;
    }

    TempDir dir;
    int files = 0;
    std::unique_ptr<TextFile> stream;
    FakeRunnerGUI runner;
};

} // namespace

TEST_F(ItemFormatsTest, TextFormatFlagsGoIntoTheFontRequest)
{
    // Bit 0x10 sets the second font field, 0x08 the third and 0x20 the fourth. Bits 8 and 9 count
    // the quarter turns: 0x0310 gives the second field and 3 turns.
    const struct
    {
        uint16_t flags;
        FontSpec font;
        uint8_t quarters;
    } cases[] = {
        {0x0038, {3, 1, 1, 1, 0, 20}, 0},
        {0x0100, {3, 0, 0, 0, 0, 20}, 1},
        {0x0008, {3, 0, 1, 0, 0, 20}, 0},
        {0x0310, {3, 1, 0, 0, 0, 20}, 3},
    };
    for (const auto& c : cases) {
        TextFormat format;
        ASSERT_TRUE(format.Read(Stream(TextRecord(c.flags).data)));
        ASSERT_FALSE(runner.fonts.empty());
        EXPECT_EQ(c.font, runner.fonts.back()) << c.flags;
        EXPECT_EQ(c.quarters, format.RotationQuarters()) << c.flags;
        EXPECT_EQ(c.flags, format.flags);
    }
}

TEST_F(ItemFormatsTest, TheStreamReaderSetsEveryFieldAndTheBlockKeepsTheSecondBackground)
{
    TextFormat read;
    // A marker that differs from the record's colour shows which reader writes this field: the
    // stream reader replaces it, the block reader leaves it.
    read.secondBackgroundColour = 0xDEADBEEF;
    ASSERT_TRUE(read.Read(Stream(TextRecord(0x0002).data)));
    EXPECT_EQ(7u, read.textId);
    EXPECT_EQ(500, read.kitFont);
    EXPECT_EQ(0xFF112233u, read.textColour);
    EXPECT_EQ(0xFF445566u, read.backgroundColour);
    EXPECT_EQ(0xFF778899u, read.secondBackgroundColour);
    // The alignment byte 0x06 is 01 10 in binary: the low pair gives 2 across, the next pair 1
    // down.
    EXPECT_EQ(2, read.HorizontalAlignment());
    EXPECT_EQ(1, read.VerticalAlignment());
    EXPECT_EQ(20, read.fontSize);
    EXPECT_EQ(0, read.textSource);

    const std::vector<uint8_t> block = TextRecord(0x0002).data;
    TextFormat fromBlock;
    fromBlock.secondBackgroundColour = 0xDEADBEEF;
    // Returns the object itself and takes no length, so the caller must supply a complete record.
    EXPECT_EQ(&fromBlock, &fromBlock.FromItemBlock(block.data()));
    EXPECT_EQ(0xDEADBEEFu, fromBlock.secondBackgroundColour);
    EXPECT_EQ(0xFF445566u, fromBlock.backgroundColour);
    // The runner numbers its fonts from 500, so this second request in the test gets 501.
    EXPECT_EQ(501, fromBlock.kitFont);
}

TEST_F(ItemFormatsTest, ImageRecordsResolveBothImagesAndCarryTheRest)
{
    Bytes record;
    record.u16(4).u16(9).u8(0xAA).u8(0xBB).u16(0).u32(0x11111111).u32(0x22222222);
    record.u16(0x3333).u16(0x4444).u8(0x01).u8(0).u16(0x5555).u32(0x66666666);
    ImageFormat image;
    ASSERT_TRUE(image.Read(Stream(record.data)));
    // The fake runner adds 1000 to an image number: 4 becomes 1004 and 9 becomes 1009.
    EXPECT_EQ(1004, image.kitImage);
    EXPECT_EQ(1009, image.secondKitImage);
    EXPECT_EQ(0, runner.requests); // resolved, not loaded
    EXPECT_EQ(0xAA, image.attributeA);
    EXPECT_EQ(0xBB, image.attributeB);
    EXPECT_EQ(0x11111111u, image.firstColour);
    EXPECT_EQ(0x22222222u, image.secondColour);
    EXPECT_EQ(0x3333, image.firstValue);
    EXPECT_EQ(0x4444, image.secondValue);
    EXPECT_EQ(0x5555, image.attribute16);
    EXPECT_EQ(0x66666666u, image.attribute32);
    EXPECT_TRUE(image.IsAnimation()); // flag bit 0 set: an image sequence

    // Offset 20 is the flag byte, after 16 bytes and two 16-bit values. Bit 1 alone does not make
    // an image sequence.
    record.data[20] = 0x02;
    ImageFormat still;
    still.FromItemBlock(record.data.data());
    EXPECT_FALSE(still.IsAnimation());
}

TEST_F(ItemFormatsTest, FillRecordsKeepOnlyBitZeroOfTheFlag)
{
    FillFormat fill;
    // The flag byte 0xFF has eight bits set, yet the field must come out as 1.
    ASSERT_TRUE(
        fill.Read(Stream(Bytes().u32(0xFF0000FF).u32(0xFF00FF00).u8(0xFF).u8(1).u16(2).data)));
    EXPECT_EQ(0xFF0000FFu, fill.fillColour);
    EXPECT_EQ(0xFF00FF00u, fill.secondFillColour);
    EXPECT_EQ(1, fill.useSecondColour);
}

TEST_F(ItemFormatsTest, APolygonHeaderReadsItsPointsAndLeavesTheStreamAfterThem)
{
    Bytes record;
    record.u32(3).u32(0xFF000000).u32(0xFFFFFFFF).u16(0x0004).u16(3);
    // -5 is stored as 0xFFFB and must be read back as a signed coordinate.
    record.u16(10).u16(20).u16(30).u16(40).u16(uint16_t(-5)).u16(60);
    record.u32(0xCAFEF00D); // the next item's first bytes
    TextFile& file = Stream(record.data);
    PolygonHeader polygon;
    ASSERT_TRUE(polygon.Read(file));
    EXPECT_EQ(3u, polygon.lineWidth);
    EXPECT_FALSE(polygon.IsFilled());
    ASSERT_EQ(3u, polygon.points.size());
    EXPECT_EQ(-5, polygon.points[2].x);
    EXPECT_EQ(60, polygon.points[2].y);
    // The reader must have used exactly 16 header bytes and 3 x 4 bytes of points; one more or
    // less would spoil this value.
    uint32_t next = 0;
    ASSERT_TRUE(file.Read(&next, 4));
    EXPECT_EQ(0xCAFEF00Du, next);
}

TEST_F(ItemFormatsTest, ARecordCutShortFailsAndLeavesTheTargetUnchanged)
{
    std::vector<uint8_t> text = TextRecord(0x0038).data;
    // One byte short of the 24 that a text record needs.
    text.resize(23);
    TextFormat format;
    format.textId = 42;
    EXPECT_FALSE(format.Read(Stream(text)));
    EXPECT_EQ(42u, format.textId);
    // No font may be requested until the whole record has been read.
    EXPECT_TRUE(runner.fonts.empty());

    ImageFormat image;
    // 27 of 28 bytes. The filler 0x11 differs from the defaults checked below, so a partial copy
    // would show.
    EXPECT_FALSE(image.Read(Stream(std::vector<uint8_t>(27, 0x11))));
    EXPECT_EQ(0xFFC0C0C0u, image.firstColour);
    EXPECT_EQ(0xFFFFFFFFu, image.attribute32);

    FillFormat fill;
    EXPECT_FALSE(fill.Read(Stream(std::vector<uint8_t>(11, 0x11))));
    EXPECT_EQ(0u, fill.fillColour);

    // A header that promises more points than the stream holds.
    Bytes polygon;
    // Promises 1000 points but holds just the one at (1, 2). Neither the count nor the points may
    // reach the header.
    polygon.u32(1).u32(2).u32(3).u16(0).u16(1000).u16(1).u16(2);
    PolygonHeader header;
    EXPECT_FALSE(header.Read(Stream(polygon.data)));
    EXPECT_EQ(0u, header.pointCount);
    EXPECT_TRUE(header.points.empty());
}
