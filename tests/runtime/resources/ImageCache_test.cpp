// The image cache budget, its prefetch of the smallest images and the reduced mode.
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include <resources/ImageCache.h>

#include <util/BitmapFile.h>

#include <kit/GUIResourceManager.h>
#include <kit/GfxWrapRec.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Resource::ImageCache;

namespace {

constexpr uint64_t MiB = 0x100000;

// Bitmap files of the given sizes, registered with the kit as the runner GUI would.
class BitmapSet final : public Resource::ImageSetAbs
{
public:
    BitmapSet(const Halyard::Test::TempDir& dir, std::vector<std::pair<uint32_t, uint32_t>> sizes)
        : m_Sizes(std::move(sizes))
    {
        for (size_t i = 0; i < m_Sizes.size(); ++i) {
            const auto [w, h] = m_Sizes[i];
            const std::string path = dir.File("image" + std::to_string(i) + ".bmp");
            std::vector<uint8_t> pixels(BitmapImageSize(w, int32_t(h), 24), 0x40);
            EXPECT_TRUE(SaveBitmapFile(w, int32_t(h), 24, pixels.data(), pixels.size(), path));
            m_Paths.push_back(path);
            m_Ids.push_back(CGUIResourceManager::Instance().RegisterDynamicImage(path));
        }
    }
    uint32_t GetImageCount() const override { return uint32_t(m_Sizes.size()); }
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
    void SetUp() override
    {
        CGUIResourceManager::Destroy();
        CGfxWrap::SetInstance(&gfx);
    }
    void TearDown() override
    {
        CGUIResourceManager::Destroy();
        CGfxWrap::ClearInstance(&gfx);
    }

    // A 10 x 10 display: one display of pixels is 400 bytes.
    static Resource::ImageCacheSettings Settings(bool noPrefetch = false)
    {
        Resource::ImageCacheSettings settings;
        settings.minimumFreeMemory = 3 * MiB;
        settings.displayWidth = 10;
        settings.displayHeight = 10;
        settings.noPrefetch = noPrefetch;
        return settings;
    }
    static constexpr uint64_t Threshold = 4 * MiB;

    // Decodes the images so that the kit cache counts them.
    CGfxWrapRec gfx{320, 240};
    Halyard::Test::TempDir dir;
    Halyard::Test::SystemMessageRecorder messages;
};

TEST(ImageCacheBudget, TheFirstRowWhoseStrictTestHoldsGivesTheBudget)
{
    const uint64_t c = 800 * 480 * 4;
    struct Case
    {
        uint64_t above;
        uint64_t budget;
    };
    for (const Case& k :
         {Case{200 * c + 1, 80 * c}, Case{200 * c, 40 * c}, Case{100 * c + 1, 40 * c},
          Case{100 * c, 20 * c}, Case{50 * c, 10 * c}, Case{20 * c, 6 * c}, Case{10 * c, 3 * c},
          Case{5 * c, 3 * c / 2}, Case{2 * c + 1, 3 * c / 2}, Case{2 * c, c}, Case{c + 1, c},
          Case{c, c}, Case{c - 1, c - 1}, Case{0, 0}})
        EXPECT_EQ(k.budget, ImageCache::ChooseBudget(k.above, c)) << k.above / double(c) << " c";
}

TEST(ImageCacheBudget, LargeImagesAreEstimatedIn64Bits)
{
    EXPECT_EQ(uint64_t{40000} * 40000 * 5, ImageCache::EstimateBytes(40000, 40000));
}

TEST_F(ImageCacheTest, ExactlyTheThresholdFreeGivesAnEmptyBudgetWithoutError)
{
    BitmapSet images(dir, {{4, 4}});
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
    ImageCache cache(images, Settings(), [] { return Threshold + 25000; });
    ASSERT_TRUE(cache.Create());
    EXPECT_EQ(8000u, cache.GetBudget());
    EXPECT_EQ(2u, cache.GetPrefetchedCount());
    CGUIResourceManager& kit = CGUIResourceManager::Instance();
    for (size_t i : {0, 1, 2})
        EXPECT_EQ(0u, kit.GetImageUserCount(images.Id(i))) << "prefetched images have no user";
    EXPECT_GT(kit.GetImageCacheUsage(), 0u) << "but stay decoded in the cache";
    EXPECT_EQ(8000u, kit.GetImageCacheSize());
}

TEST_F(ImageCacheTest, AllImagesBelowTheBudgetShrinkTheCacheToTheirSum)
{
    BitmapSet images(dir, {{16, 16}, {32, 32}});
    ImageCache cache(images, Settings(), [] { return Threshold + 100 * MiB; });
    ASSERT_TRUE(cache.Create());
    EXPECT_EQ(80u * 400, cache.GetBudget());
    EXPECT_EQ(2u, cache.GetPrefetchedCount());
    EXPECT_EQ(1280u + 5120u, CGUIResourceManager::Instance().GetImageCacheSize());
}

TEST_F(ImageCacheTest, WithoutPrefetchTheCacheHasItsBudgetAndStaysEmpty)
{
    BitmapSet images(dir, {{10, 10}});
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
    for (const Case& c : {Case{8 * MiB, 2 * MiB}, Case{MiB, MiB}, Case{2 * MiB, 2 * MiB}}) {
        ImageCache cache(images, Settings(true), [] { return Threshold; });
        ASSERT_TRUE(cache.Create());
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
