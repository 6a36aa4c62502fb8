// The image decoders and the loader: fixtures written here decode to the expected pixels;
// damaged files and absurd sizes fail cleanly before any large allocation.
#include <kit/GUIImageLoader.h>

#include "ImageFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace KitGfxTest;

namespace {

class ImageDecoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CGUIImageLoader::ClearDecoders();
        CGUIImageLoader::AddDefaultDecoders();
        CGUIImageLoader::SetMaxPixels(64u * 1024u * 1024u);
    }
    void TearDown() override { CGUIImageLoader::SetMaxPixels(64u * 1024u * 1024u); }

    static ImageDecodeResult Decode(const std::vector<uint8_t>& bytes, CGUIImageData& image)
    {
        return CGUIImageLoader::Decode(bytes.data(), bytes.size(), image);
    }
};

void ExpectPixels(const CGUIImageData& expected, const CGUIImageData& actual, int tolerance = 0)
{
    ASSERT_EQ(expected.width, actual.width);
    ASSERT_EQ(expected.height, actual.height);
    for (size_t i = 0; i < expected.pixels.size(); ++i)
        ASSERT_NEAR(expected.pixels[i], actual.pixels[i], tolerance)
            << "byte " << i << " (pixel " << i / 4 << ")";
}

// Odd width, so every depth pads its rows.
CGUIImageData Colours()
{
    return MakeImage(3, 2,
                     {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, //
                      0xFFFFFFFF, 0xFF000000, 0xFFFFFF00});
}

std::vector<uint8_t> Patch32(std::vector<uint8_t> bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

} // namespace

struct BmpCase
{
    uint16_t bits;
    bool topDown;
};

class BmpDepthTest : public ImageDecoderTest, public ::testing::WithParamInterface<BmpCase>
{
};

TEST_P(BmpDepthTest, DecodesToTheWrittenPixels)
{
    const BmpCase c = GetParam();
    const CGUIImageData source = c.bits == 1 ? MakeImage(3, 2,
                                                         {0xFF000000, 0xFFFFFFFF, 0xFF000000, //
                                                          0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000})
                                             : Colours();
    CGUIImageData image;
    ASSERT_EQ(ImageDecodeResult::Ok, Decode(MakeBmp(source, c.bits, c.topDown), image));
    ExpectPixels(source, image);
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpDepthTest,
                         ::testing::Values(BmpCase{1, false}, BmpCase{4, false}, BmpCase{8, false},
                                           BmpCase{16, false}, BmpCase{24, false},
                                           BmpCase{32, false}, BmpCase{1, true}, BmpCase{8, true},
                                           BmpCase{24, true}, BmpCase{32, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.bits) +
                                    (info.param.topDown ? "TopDown" : "BottomUp");
                         });

TEST_F(ImageDecoderTest, Bmp32UsesTheSpareByteAsAlphaOnlyWhenAnyPixelSetsIt)
{
    const CGUIImageData withAlpha = MakeImage(2, 1, {0x80FF0000, 0xFF00FF00});
    CGUIImageData image;
    ASSERT_EQ(ImageDecodeResult::Ok, Decode(MakeBmp(withAlpha, 32, false), image));
    ExpectPixels(withAlpha, image);

    // Most writers leave the spare byte 0: such files are opaque, not invisible.
    ASSERT_EQ(ImageDecodeResult::Ok,
              Decode(MakeBmp(MakeImage(2, 1, {0x00FF0000, 0x0000FF00}), 32, false), image));
    ExpectPixels(MakeImage(2, 1, {0xFFFF0000, 0xFF00FF00}), image);
}

TEST_F(ImageDecoderTest, Bmp16WithBitFieldsReadsFiveSixFive)
{
    // 2x1, 16 bits, BI_BITFIELDS with 5-6-5 masks after the 40-byte header.
    std::vector<uint8_t> bmp{'B', 'M'};
    PutLE(bmp, 14 + 40 + 12 + 4, 4);
    PutLE(bmp, 0, 4);
    PutLE(bmp, 14 + 40 + 12, 4);
    PutLE(bmp, 40, 4);
    PutLE(bmp, 2, 4);
    PutLE(bmp, 1, 4);
    PutLE(bmp, 1, 2);
    PutLE(bmp, 16, 2);
    PutLE(bmp, 3, 4);
    for (int i = 0; i < 5; ++i)
        PutLE(bmp, 0, 4);
    PutLE(bmp, 0xF800, 4);
    PutLE(bmp, 0x07E0, 4);
    PutLE(bmp, 0x001F, 4);
    PutLE(bmp, 0x07E0, 2); // full green
    PutLE(bmp, 0xF81F, 2); // full red and blue
    CGUIImageData image;
    ASSERT_EQ(ImageDecodeResult::Ok, Decode(bmp, image));
    ExpectPixels(MakeImage(2, 1, {0xFF00FF00, 0xFFFF00FF}), image);
}

namespace {

// An 8-bit RLE file of the declared size with the palette blue, red and the stream.
std::vector<uint8_t> Rle8Bmp(uint32_t width, uint32_t height, const std::vector<uint8_t>& stream)
{
    std::vector<uint8_t> bmp{'B', 'M'};
    const uint32_t offset = 14 + 40 + 8;
    PutLE(bmp, offset + static_cast<uint32_t>(stream.size()), 4);
    PutLE(bmp, 0, 4);
    PutLE(bmp, offset, 4);
    PutLE(bmp, 40, 4);
    PutLE(bmp, width, 4);
    PutLE(bmp, height, 4);
    PutLE(bmp, 1, 2);
    PutLE(bmp, 8, 2);
    PutLE(bmp, 1, 4);
    PutLE(bmp, static_cast<uint32_t>(stream.size()), 4);
    PutLE(bmp, 0, 4);
    PutLE(bmp, 0, 4);
    PutLE(bmp, 2, 4); // two palette colours
    PutLE(bmp, 0, 4);
    PutLE(bmp, 0x000000FF, 4); // blue
    PutLE(bmp, 0x00FF0000, 4); // red
    bmp.insert(bmp.end(), stream.begin(), stream.end());
    return bmp;
}

} // namespace

TEST_F(ImageDecoderTest, BmpRle8RunsAbsoluteRunsAndSkippedPixels)
{
    // 4x2, bottom-up. Bottom row: run of 3 x colour 1, then end of line (pixel 3 skipped).
    // Top row: absolute run of 4 (indices 0, 1, 0, 1), end of bitmap.
    CGUIImageData image;
    ASSERT_EQ(ImageDecodeResult::Ok,
              Decode(Rle8Bmp(4, 2, {3, 1, 0, 0, 0, 4, 0, 1, 0, 1, 0, 1}), image));
    ExpectPixels(MakeImage(4, 2,
                           {0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, //
                            0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0x00000000}),
                 image);
}

TEST_F(ImageDecoderTest, BmpRleThatCannotFillItsSizeIsDamaged)
{
    // About 1 KB of runs of 255 red pixels, one row each.
    std::vector<uint8_t> stream;
    for (int row = 0; row < 256; ++row)
        stream.insert(stream.end(), {255, 1, 0, 0});
    stream.insert(stream.end(), {0, 1});
    CGUIImageData image;
    EXPECT_EQ(ImageDecodeResult::Damaged, Decode(Rle8Bmp(8192, 8192, stream), image));
    EXPECT_TRUE(image.pixels.empty());
    // The same data at the size it describes is a picture.
    ASSERT_EQ(ImageDecodeResult::Ok, Decode(Rle8Bmp(255, 256, stream), image));
    EXPECT_EQ(image.GetPixel(254, 0), 0xFFFF0000u);
    // Past 2048 x 2048 pixels the bound is what two bytes can paint: 4 pairs make at most 1020
    // pixels.
    const std::vector<uint8_t> four = {255, 1, 255, 1, 255, 1, 255, 1};
    EXPECT_EQ(ImageDecodeResult::Ok, Decode(Rle8Bmp(2048, 2048, four), image));
    EXPECT_EQ(ImageDecodeResult::Damaged, Decode(Rle8Bmp(2049, 2048, four), image));
}

TEST_F(ImageDecoderTest, SparseRleWithDeltasAndAnEarlyEndDecodes)
{
    // 640x640: a red run at the bottom left, a delta of 300 right and 400 up (in two steps of
    // at most 255), a run of 2 there, then the end of the bitmap.
    CGUIImageData image;
    ASSERT_EQ(ImageDecodeResult::Ok,
              Decode(Rle8Bmp(640, 640, {3, 1, 0, 2, 200, 255, 0, 2, 97, 145, 2, 1, 0, 1}), image));
    EXPECT_EQ(image.GetPixel(0, 639), 0xFFFF0000u);
    EXPECT_EQ(image.GetPixel(2, 639), 0xFFFF0000u);
    EXPECT_EQ(image.GetPixel(3, 639), 0x00000000u) << "left out by the delta";
    EXPECT_EQ(image.GetPixel(300, 239), 0xFFFF0000u);
    EXPECT_EQ(image.GetPixel(301, 239), 0xFFFF0000u);
    EXPECT_EQ(image.GetPixel(302, 239), 0x00000000u);
    EXPECT_EQ(image.GetPixel(639, 0), 0x00000000u) << "after the early end";
    // 200x200 with one line of blue and then the end.
    ASSERT_EQ(ImageDecodeResult::Ok, Decode(Rle8Bmp(200, 200, {200, 0, 0, 0, 0, 1}), image));
    EXPECT_EQ(image.GetPixel(199, 199), 0xFF0000FFu);
    EXPECT_EQ(image.GetPixel(0, 198), 0x00000000u);
}

TEST_F(ImageDecoderTest, PngKeepsColourAndAlpha)
{
    const CGUIImageData source = MakeImage(3, 2,
                                           {0xFFFF0000, 0x8000FF00, 0x000000FF, //
                                            0xFF123456, 0x40FFFFFF, 0xFF000000});
    CGUIImageData image;
    ASSERT_EQ(ImageDecodeResult::Ok, Decode(MakePng(source), image));
    ExpectPixels(source, image);
}

TEST_F(ImageDecoderTest, JpegDecodesColourAndGreyWithinCompressionError)
{
    CGUIImageData source;
    source.width = 16;
    source.height = 8;
    source.pixels.resize(16 * 8 * 4);
    for (uint32_t y = 0; y < 8; ++y) // two flat 8x8 blocks: nearly lossless at quality 100
        for (uint32_t x = 0; x < 16; ++x)
            source.SetPixel(x, y, x < 8 ? 0xFFC02040 : 0xFF30A0F0);
    CGUIImageData image;
    ASSERT_EQ(ImageDecodeResult::Ok, Decode(MakeJpeg(source, 100), image));
    ExpectPixels(source, image, 4);

    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            source.SetPixel(x, y, x < 8 ? 0xFF404040 : 0xFFD0D0D0);
    ASSERT_EQ(ImageDecodeResult::Ok, Decode(MakeJpeg(source, 100, true), image));
    ExpectPixels(source, image, 2);
}

TEST_F(ImageDecoderTest, DamagedFilesFailWithAnEmptyImage)
{
    const CGUIImageData source = Colours();
    const std::vector<uint8_t> bmp = MakeBmp(source, 24, false);
    const std::vector<uint8_t> png = MakePng(source);
    const std::vector<uint8_t> jpeg = MakeJpeg(source, 90);
    const auto cut = [](std::vector<uint8_t> bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"bmp without pixel rows", cut(bmp, bmp.size() - 4)},
        {"bmp header only", cut(bmp, 30)},
        {"bmp pixel offset beyond the file", Patch32(bmp, 10, 100000)},
        {"bmp info header larger than the file", Patch32(bmp, 14, 5000)},
        {"bmp zero width", Patch32(bmp, 18, 0)},
        {"bmp negative width", Patch32(bmp, 18, 0xFFFFFFFD)},
        {"bmp unknown depth",
         [&] {
             auto b = bmp;
             b[28] = 7;
             return b;
         }()},
        {"bmp embedded jpeg", Patch32(bmp, 30, 4)},
        {"png cut in its data", cut(png, png.size() / 2)},
        {"png signature only", cut(png, 8)},
        {"jpeg cut in its data", cut(jpeg, jpeg.size() / 2)},
        {"jpeg markers only", cut(jpeg, 4)},
    };
    for (const auto& c : cases) {
        CGUIImageData image;
        image.width = 9;
        EXPECT_EQ(ImageDecodeResult::Damaged, Decode(c.bytes, image)) << c.name;
        EXPECT_TRUE(image.IsEmpty() && image.pixels.empty()) << c.name;
    }
}

TEST_F(ImageDecoderTest, UnknownContentIsUnsupported)
{
    CGUIImageData image;
    EXPECT_EQ(ImageDecodeResult::Unsupported, Decode({'G', 'I', 'F', '8', '9', 'a'}, image));
    EXPECT_EQ(ImageDecodeResult::Damaged, Decode({}, image));
}

namespace {

// A PNG whose header claims width x height; the CRC is made right so that only the size is
// absurd.
std::vector<uint8_t> PngClaiming(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> png = MakePng(Colours());
    // IHDR data starts at byte 16 (8 signature, 4 length, 4 type).
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

std::vector<uint8_t> JpegClaiming(uint16_t width, uint16_t height)
{
    std::vector<uint8_t> jpeg = MakeJpeg(Colours(), 90);
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) // SOF0: length, precision, height, width
        {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    return jpeg;
}

} // namespace

TEST_F(ImageDecoderTest, AbsurdSizesAreRefusedBeforeAllocation)
{
    const std::vector<uint8_t> bmp = MakeBmp(Colours(), 24, false);
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        // 60000 x 60000 fits in 32 bits only by wrapping; in 64 bits it is 3.6 G pixels.
        {"bmp 60000x60000", Patch32(Patch32(bmp, 18, 60000), 22, 60000)},
        {"bmp 70000 wide", Patch32(bmp, 18, 70000)},
        {"bmp top-down INT32_MIN rows", Patch32(bmp, 22, 0x80000000u)},
        {"png 60000x60000", PngClaiming(60000, 60000)},
        {"png 2^31-1 wide", PngClaiming(0x7FFFFFFF, 1)},
        {"jpeg 65000x65000", JpegClaiming(65000, 65000)},
    };
    for (const auto& c : cases) {
        CGUIImageData image;
        const ImageDecodeResult result = Decode(c.bytes, image);
        // libpng refuses widths beyond its own limit as damaged; either way nothing is made.
        EXPECT_TRUE(
            result == ImageDecodeResult::TooLarge ||
            (result == ImageDecodeResult::Damaged && std::string(c.name) == "png 2^31-1 wide"))
            << c.name << " gave " << static_cast<int>(result);
        EXPECT_TRUE(image.pixels.empty()) << c.name;
    }
}

TEST_F(ImageDecoderTest, PixelLimitIsTheLoadersSetting)
{
    const std::vector<uint8_t> bmp = MakeBmp(Colours(), 24, false); // 6 pixels
    CGUIImageData image;
    CGUIImageLoader::SetMaxPixels(5);
    EXPECT_EQ(ImageDecodeResult::TooLarge, Decode(bmp, image));
    CGUIImageLoader::SetMaxPixels(6);
    EXPECT_EQ(ImageDecodeResult::Ok, Decode(bmp, image));
}

TEST_F(ImageDecoderTest, LoaderKeepsOneDecoderPerFormatAndNeedsOne)
{
    CGUIImageLoader::AddDefaultDecoders();
    CGUIImageLoader::AddDecoder(std::make_unique<CGUIImageDecoderPNG>());
    EXPECT_EQ(3u, CGUIImageLoader::GetDecoderCount());

    CGUIImageLoader::ClearDecoders();
    CGUIImageData image;
    EXPECT_EQ(ImageDecodeResult::Unsupported, Decode(MakePng(Colours()), image));
}

namespace {

// A decoder that holds its caller until released, as a large picture would.
class HoldingDecoder final : public CGUIImageDecoder
{
public:
    const char* GetName() const override { return "HOLD"; }
    bool CanDecode(const uint8_t* data, size_t size) const override
    {
        return size > 0 && data[0] == 'H';
    }
    ImageDecodeResult Decode(const uint8_t*, size_t, CGUIImageData& image, uint64_t) const override
    {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        if (!changed.wait_for(lock, std::chrono::seconds(10), [this] { return released; }))
            return ImageDecodeResult::Damaged;
        image = MakeImage(1, 1, {0xFF102030});
        return ImageDecodeResult::Ok;
    }

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    mutable bool entered = false;
    bool released = false;
};

} // namespace

TEST_F(ImageDecoderTest, OneSlowDecodeDoesNotHoldUpAnotherThreadsImages)
{
    auto holding = std::make_unique<HoldingDecoder>();
    HoldingDecoder& hold = *holding;
    CGUIImageLoader::AddDecoder(std::move(holding));

    ImageDecodeResult slowResult = ImageDecodeResult::Unsupported;
    std::thread slow([&] {
        const std::vector<uint8_t> bytes = {'H'};
        CGUIImageData image;
        slowResult = Decode(bytes, image);
    });
    {
        std::unique_lock lock(hold.mutex);
        EXPECT_TRUE(
            hold.changed.wait_for(lock, std::chrono::seconds(10), [&] { return hold.entered; }));
    }
    // Decoded while the other thread is still inside its decoder; only then is that one let go.
    CGUIImageData image;
    EXPECT_EQ(ImageDecodeResult::Ok, Decode(MakePng(Colours()), image));
    {
        std::lock_guard lock(hold.mutex);
        hold.released = true;
    }
    hold.changed.notify_all();
    slow.join();
    EXPECT_EQ(ImageDecodeResult::Ok, slowResult) << "the second decode waited for the first";
    CGUIImageLoader::ClearDecoders();
    CGUIImageLoader::AddDefaultDecoders();
}
