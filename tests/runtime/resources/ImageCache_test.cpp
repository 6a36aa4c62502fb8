// The image cache budget, its prefetch of the smallest images and the reduced mode.
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include <resources/ImageCache.h>

#include <services/BitmapFile.h>

#include <kit/GUIImageLoader.h>
#include <kit/GUIResourceManager.h>
#include <kit/GfxWrapRec.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Resource::ImageCache;

namespace {

// 64-bit on purpose: thresholds built from it are added to and compared with byte counts of that
// width.
constexpr uint64_t MiB = 0x100000;

// Bitmap files of the given sizes, registered with the kit as the runner GUI would.
class BitmapSet final : public Resource::ImageSetAbs
{
public:
    // Fills the three vectors in step, so one index means the same image in sizes, paths and kit
    // ids. Each file is written before its path is registered, and it lives in the caller's
    // temporary directory, which has to outlast the set.
    BitmapSet(const Halyard::Test::TempDir& dir, std::vector<std::pair<uint32_t, uint32_t>> sizes)
        : m_Sizes(std::move(sizes))
    {
        for (size_t i = 0; i < m_Sizes.size(); ++i) {
            const auto [w, h] = m_Sizes[i];
            const std::string path = dir.File("image" + std::to_string(i) + ".bmp");
            // The content is one uniform grey; the tests that use this set look at sizes and
            // memory, not at pixels.
            std::vector<uint8_t> pixels(BitmapImageSize(w, int32_t(h), 24), 0x40);
            EXPECT_TRUE(SaveBitmapFile(w, int32_t(h), 24, pixels.data(), pixels.size(), path));
            m_Paths.push_back(path);
            m_Ids.push_back(CGUIResourceManager::Instance().RegisterDynamicImage(path));
        }
    }
    uint32_t GetImageCount() const override { return uint32_t(m_Sizes.size()); }
    // An index out of range throws from at() rather than returning false, so a wrong index ends
    // the test instead of passing for an unreadable image.
    bool GetImageSize(uint32_t index, uint32_t& width, uint32_t& height) const override
    {
        std::tie(width, height) = m_Sizes.at(index);
        return true;
    }
    int32_t GetKitImage(uint32_t index) override { return m_Ids.at(index); }
    std::string GetFilePath(uint32_t index) const override { return m_Paths.at(index); }

    int32_t Id(size_t index) const { return m_Ids.at(index); }

private:
    std::vector<std::pair<uint32_t, uint32_t>> m_Sizes;
    std::vector<std::string> m_Paths;
    std::vector<int32_t> m_Ids;
};

class ImageCacheTest : public ::testing::Test
{
protected:
    // The resource manager is reached through a static Instance(), so images and a cache size left
    // by one test would show up in the next. It is therefore dropped before the recorder is
    // installed as well as after each test.
    void SetUp() override
    {
        CGUIResourceManager::Destroy();
        CGfxWrap::SetInstance(&gfx);
        CGUIImageLoader::AddDefaultDecoders();
    }
    void TearDown() override
    {
        // The manager goes while the recorder is still installed. The recorder is a member of the
        // fixture, so its registration has to be cleared before the fixture is destroyed.
        CGUIResourceManager::Destroy();
        CGfxWrap::ClearInstance(&gfx);
    }

    // A 10 x 10 display: one display of pixels is 400 bytes.
    static Resource::ImageCacheSettings Settings(bool noPrefetch = false)
    {
        Resource::ImageCacheSettings settings;
        // The tests see the cache refuse to start below 4 MiB free, one MiB above this value; see
        // Threshold.
        settings.minimumFreeMemory = 3 * MiB;
        settings.displayWidth = 10;
        settings.displayHeight = 10;
        settings.noPrefetch = noPrefetch;
        return settings;
    }
    // Free memory at which the budget is exactly zero. A test returns Threshold + n to give the
    // cache n bytes to choose its budget from; Threshold - 1 makes Create fail.
    static constexpr uint64_t Threshold = 4 * MiB;

    // Decodes the images so that the kit cache counts them.
    CGfxWrapRec gfx{320, 240};
    Halyard::Test::TempDir dir;
    Halyard::Test::SystemMessageRecorder messages;
};

// The project's images and screenshots are written by SaveBitmapFile; the kit's image path reads
// them back pixel for pixel at every depth it writes, in either row order.
TEST(SavedBitmaps, DecodeThroughTheKitsImagePathWithTheirSizeAndPixels)
{
    // This test runs without the fixture, so it has to register the decoders itself.
    CGUIImageLoader::AddDefaultDecoders();
    Halyard::Test::TempDir dir;
    constexpr uint32_t Width = 3;
    constexpr uint32_t Rows = 2;
    // Colour of the pixel at column x of image row y (0 at the top).
    const auto colour = [](uint32_t x, uint32_t y) {
        // Red follows the column (10, 50, 90) and green the row (20, 120), while blue stays 0x38.
        // A mirrored image, swapped rows or exchanged channels therefore change at least one
        // pixel; the pixel at (2, 1) is 0xFF5A7838.
        return 0xFF000000u | ((40 * x + 10) << 16) | ((100 * y + 20) << 8) | 0x38u;
    };
    struct Case
    {
        uint16_t bits;
        int32_t height;
        bool bottomUp;
    };
    for (const Case& c : {Case{24, 2, false}, Case{24, 2, true}, Case{24, -2, false},
                          Case{32, 2, false}, Case{32, 2, true}, Case{16, 2, false}}) {
        SCOPED_TRACE(::testing::Message() << c.bits << " bits, height " << c.height
                                          << (c.bottomUp ? ", rows bottom-up" : ""));
        // Bitmap rows are padded to a multiple of four bytes: three pixels of 24 bits are 9 bytes
        // but take 12. Asking for the size of a single row includes that padding, which Width * 3
        // would miss.
        const size_t stride = BitmapImageSize(Width, 1, c.bits);
        std::vector<uint8_t> pixels(BitmapImageSize(Width, c.height, c.bits), 0);
        for (uint32_t row = 0; row < Rows; ++row) {
            // The file's first row is the bottom one unless the height is negative; the
            // bottom-up buffer is turned over by the writer.
            const bool fileTopDown = c.height < 0;
            // Buffer row 0 is the top image row when exactly one of the two flags is set. Height 2
            // without bottomUp puts y = 1 into row 0; height 2 with bottomUp, or height -2 without
            // it, puts y = 0 there.
            const uint32_t y = (fileTopDown != c.bottomUp) ? row : Rows - 1 - row;
            for (uint32_t x = 0; x < Width; ++x) {
                const uint32_t argb = colour(x, y);
                uint8_t* p = pixels.data() + row * stride + x * (c.bits / 8);
                if (c.bits == 16) {
                    // Keeps the top five, six and five bits of red, green and blue. The pixel at
                    // (0, 0) has 10, 20 and 56, which become 1, 5 and 7 and pack to 0x08A7, stored
                    // low byte first.
                    const uint32_t v = ((argb >> 19 & 0x1F) << 11) | ((argb >> 10 & 0x3F) << 5) |
                                       (argb >> 3 & 0x1F);
                    p[0] = static_cast<uint8_t>(v);
                    p[1] = static_cast<uint8_t>(v >> 8);
                } else {
                    // Bytes run blue, green, red. In 32-bit rows the fourth byte stays zero from
                    // the buffer's initial fill, yet the decoded pixel is expected with alpha
                    // 0xFF.
                    p[0] = static_cast<uint8_t>(argb);
                    p[1] = static_cast<uint8_t>(argb >> 8);
                    p[2] = static_cast<uint8_t>(argb >> 16);
                }
            }
        }
        // Cases of equal depth share a file name, so each has to be loaded before the next one
        // overwrites it.
        const std::string path = dir.File("shot" + std::to_string(c.bits) + ".bmp");
        ASSERT_TRUE(SaveBitmapFile(Width, c.height, c.bits, pixels.data(), pixels.size(), path,
                                   c.bottomUp));
        CGUIImageData image;
        ASSERT_EQ(ImageDecodeResult::Ok, CGUIImageLoader::LoadImage(path, image));
        ASSERT_EQ(Width, image.width);
        ASSERT_EQ(Rows, image.height);
        for (uint32_t y = 0; y < Rows; ++y) {
            for (uint32_t x = 0; x < Width; ++x) {
                uint32_t expected = colour(x, y);
                if (c.bits == 16) {
                    // Five and six bits a channel, scaled back to eight.
                    const uint32_t r = (expected >> 19 & 0x1F) * 255 / 31;
                    const uint32_t g = (expected >> 10 & 0x3F) * 255 / 63;
                    const uint32_t b = (expected >> 3 & 0x1F) * 255 / 31;
                    // The divisions round down, so the lost low bits do not come back: red 50 is
                    // stored as 6 and returns as 49, blue 56 is stored as 7 and returns as 57.
                    expected = 0xFF000000u | (r << 16) | (g << 8) | b;
                }
                EXPECT_EQ(expected, image.GetPixel(x, y)) << x << ", " << y;
            }
        }
    }
}

TEST(ImageCacheBudget, TheFirstRowWhoseStrictTestHoldsGivesTheBudget)
{
    // One display of 800 x 480 pixels at four bytes each, 1536000 bytes; the table is written in
    // multiples of it.
    const uint64_t c = 800 * 480 * 4;
    struct Case
    {
        uint64_t above;
        uint64_t budget;
    };
    // Each limit is tried on the value itself and just above it: 200 displays and one byte give 80
    // displays, exactly 200 only 40. Below one display the budget is all the memory there is, down
    // to zero.
    for (const Case& k :
         {Case{200 * c + 1, 80 * c}, Case{200 * c, 40 * c}, Case{100 * c + 1, 40 * c},
          Case{100 * c, 20 * c}, Case{50 * c, 10 * c}, Case{20 * c, 6 * c}, Case{10 * c, 3 * c},
          Case{5 * c, 3 * c / 2}, Case{2 * c + 1, 3 * c / 2}, Case{2 * c, c}, Case{c + 1, c},
          Case{c, c}, Case{c - 1, c - 1}, Case{0, 0}})
        EXPECT_EQ(k.budget, ImageCache::ChooseBudget(k.above, c)) << k.above / double(c) << " c";
}

TEST(ImageCacheBudget, LargeImagesAreEstimatedIn64Bits)
{
    // The estimate is five bytes a pixel. 40000 x 40000 still fits in 32 bits, but times five it
    // is 8000000000, which does not, so the multiplication has to be widened first.
    EXPECT_EQ(uint64_t{40000} * 40000 * 5, ImageCache::EstimateBytes(40000, 40000));
}

TEST_F(ImageCacheTest, ExactlyTheThresholdFreeGivesAnEmptyBudgetWithoutError)
{
    BitmapSet images(dir, {{4, 4}});
    // An empty budget is still a success: the cache is active, and the 4 x 4 image, estimated at
    // 80 bytes, no longer fits.
    ImageCache cache(images, Settings(), [] { return Threshold; });
    EXPECT_TRUE(cache.Create());
    EXPECT_EQ(0u, cache.GetBudget());
    EXPECT_TRUE(cache.IsActive());
    EXPECT_TRUE(messages.All().empty());
    EXPECT_EQ(0u, cache.GetPrefetchedCount());
}

TEST_F(ImageCacheTest, LessThanTheThresholdFreeReportsAndCreatesNoCache)
{
    BitmapSet images(dir, {{4, 4}});
    // Taken before the cache exists, because the failing Create has to leave the kit's own cache
    // size as it was.
    const uint64_t sizeBefore = CGUIResourceManager::Instance().GetImageCacheSize();
    ImageCache cache(images, Settings(), [] { return Threshold - 1; });
    EXPECT_FALSE(cache.Create());
    EXPECT_FALSE(cache.IsActive());
    EXPECT_EQ(0u, cache.GetUnfilled()) << "no cache claims memory";
    EXPECT_EQ(sizeBefore, CGUIResourceManager::Instance().GetImageCacheSize());
    ASSERT_EQ(1u, messages.All().size());
    EXPECT_NE(std::string::npos, messages.Texts().at(0).find("Cannot initiate image cache"));
}

TEST_F(ImageCacheTest, PrefetchTakesTheSmallestImagesUntilTheBudgetIsReached)
{
    // Estimates 20480, 1280 and 5120 bytes (the kit holds them at 4 bytes a pixel); a budget of
    // 20 displays (8000 bytes) takes the two smaller.
    BitmapSet images(dir, {{64, 64}, {16, 16}, {32, 32}});
    // 25000 bytes are 62.5 displays of 400, which is above 50 but not above 100, hence 20
    // displays. The two smaller estimates add up to 6400; another 20480 would pass 8000.
    ImageCache cache(images, Settings(), [] { return Threshold + 25000; });
    ASSERT_TRUE(cache.Create());
    EXPECT_EQ(8000u, cache.GetBudget());
    EXPECT_EQ(2u, cache.GetPrefetchedCount());
    CGUIResourceManager& kit = CGUIResourceManager::Instance();
    for (size_t i : {0, 1, 2})
        EXPECT_EQ(0u, kit.GetImageUserCount(images.Id(i))) << "prefetched images have no user";
    // Decoded, not stood in for by the error picture: 16 x 16 and 32 x 32 at 4 bytes a pixel.
    EXPECT_EQ(1024u + 4096u, kit.GetImageCacheUsage()) << "but stay decoded in the cache";
    for (size_t i : {1, 2}) {
        EXPECT_FALSE(gfx.ImageLoadFailed(images.Id(i))) << i;
        // Index 1 gives 16 and index 2 gives 32, the widths of the two prefetched images.
        EXPECT_EQ(16u << (i - 1), gfx.GetImgWidth(images.Id(i))) << i;
    }
    // One image was left out, so the kit cache keeps the full budget instead of shrinking to the
    // 6400 bytes estimated for the others.
    EXPECT_EQ(8000u, kit.GetImageCacheSize());
}

TEST_F(ImageCacheTest, AllImagesBelowTheBudgetShrinkTheCacheToTheirSum)
{
    BitmapSet images(dir, {{16, 16}, {32, 32}});
    ImageCache cache(images, Settings(), [] { return Threshold + 100 * MiB; });
    ASSERT_TRUE(cache.Create());
    // 100 MiB is far more than 200 displays, so the top row applies: 80 displays, 32000 bytes.
    // GetBudget keeps that figure although the kit cache is cut to the sum of the estimates.
    EXPECT_EQ(80u * 400, cache.GetBudget());
    EXPECT_EQ(2u, cache.GetPrefetchedCount());
    EXPECT_EQ(1280u + 5120u, CGUIResourceManager::Instance().GetImageCacheSize());
}

TEST_F(ImageCacheTest, WithoutPrefetchTheCacheHasItsBudgetAndStaysEmpty)
{
    BitmapSet images(dir, {{10, 10}});
    // 5000 bytes are 12.5 displays, above 10 but not above 20, which gives 6 displays or 2400
    // bytes. With nothing prefetched, all of it is still unfilled.
    ImageCache cache(images, Settings(true), [] { return Threshold + 5000; });
    ASSERT_TRUE(cache.Create());
    EXPECT_EQ(2400u, CGUIResourceManager::Instance().GetImageCacheSize());
    EXPECT_EQ(0u, CGUIResourceManager::Instance().GetImageCacheUsage());
    EXPECT_EQ(2400u, cache.GetUnfilled());
}

TEST_F(ImageCacheTest, ReducedModeCutsToTwoMebibytesAndRecoveryRestores)
{
    BitmapSet images(dir, {});
    struct Case
    {
        uint64_t size;
        uint64_t reduced;
    };
    // Reduced mode is a ceiling, not a fixed size: 8 MiB drops to 2, while 1 MiB stays as it is.
    // Leaving it has to bring back the size held before, not the ceiling.
    for (const Case& c : {Case{8 * MiB, 2 * MiB}, Case{MiB, MiB}, Case{2 * MiB, 2 * MiB}}) {
        ImageCache cache(images, Settings(true), [] { return Threshold; });
        ASSERT_TRUE(cache.Create());
        // At Threshold the budget is zero, so the size under test is set by hand.
        cache.SetSize(c.size);
        cache.EnterReducedMode();
        EXPECT_FALSE(cache.IsActive());
        EXPECT_EQ(c.reduced, cache.GetSize());
        cache.LeaveReducedMode();
        EXPECT_TRUE(cache.IsActive());
        EXPECT_EQ(c.size, cache.GetSize());
    }
}

TEST_F(ImageCacheTest, DescriptionsNameTheFileOnlyForDescribedImages)
{
    BitmapSet images(dir, {{10, 10}});
    ImageCache cache(images, Settings(true), [] { return Threshold; });
    EXPECT_EQ("Request Image 77<unknown> size: 0", cache.Describe("Request Image", 77));
}

} // namespace
