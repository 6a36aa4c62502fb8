// The resource manager and the resource file handler: registration, user counts, the image
// cache and its budget, temporary images, memory sources and error pictures.
#include <kit/GUIImageLoader.h>
#include <kit/GUIResourceFileHandler.h>
#include <kit/GUIResourceManager.h>
#include <kit/GfxWrapRec.h>

#include "ImageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

using namespace KitGfxTest;
using Halyard::Test::TempDir;

namespace {

// Counts what the manager asks of the font wrapper.
class CountingFonts : public CFntWrap
{
public:
    bool CreateFont(FontResource_t id, const std::string& name, uint32_t size, uint32_t) override
    {
        ++creates;
        loaded[id] = name + "@" + std::to_string(size);
        return true;
    }
    void FreeFont(FontResource_t id) override { loaded.erase(id); }
    bool HasFont(FontResource_t id) const override { return loaded.count(id) != 0; }
    void GetTextExtent(const std::string&, eC_Value& w, eC_Value& h) override { w = h = 0; }
    eC_Value GetFontHeight() override { return 0; }
    eC_Value GetAscender() override { return 0; }
    int32_t GetLineGap() override { return 0; }
    eC_Value GetAverageCharWidth() override { return 0; }
    void Text(eC_Value, eC_Value, const std::string&) override {}

    int creates = 0;
    std::map<FontResource_t, std::string> loaded;
};

class ResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CGfxWrap::SetInstance(&gfx);
        CFntWrap::SetInstance(&fonts);
        CGfxWrap::SetErrorSink([](const std::string&) {});
        CGUIImageLoader::AddDefaultDecoders();
    }
    void TearDown() override
    {
        CGUIResourceManager::Destroy();
        CGUIResourceFileHandler::ClearMemoryResources();
        CGfxWrap::SetErrorSink(nullptr);
    }

    // A PNG of the given width (one row) at `name` in the temp directory.
    std::string Png(const std::string& name, uint32_t width)
    {
        const std::string path = dir.File(name);
        WriteFile(path, MakePng(MakeImage(width, 1, std::vector<uint32_t>(width, 0xFF00FF00))));
        return path;
    }

    CGUIResourceManager& rm() { return CGUIResourceManager::Instance(); }

    TempDir dir;
    CGfxWrapRec gfx;
    CountingFonts fonts;
};

} // namespace

TEST_F(ResourceManagerTest, FontsLoadOnFirstRequestAndFreeWithTheLastUser)
{
    const FontResource_t a = rm().RegisterFontResource("fonts/A.ttf", 12, FNT_BOLD);
    EXPECT_EQ(a, rm().RegisterFontResource("fonts/A.ttf", 12, FNT_BOLD));
    const FontResource_t b = rm().RegisterFontResource("fonts/A.ttf", 14, FNT_BOLD);
    EXPECT_NE(a, b);
    EXPECT_EQ(12u, rm().GetFontSize(a));
    EXPECT_EQ(uint32_t{FNT_BOLD}, rm().GetFontStyle(a));
    EXPECT_EQ(0u, rm().GetFontSize(999));

    rm().RequestFontResource(a);
    rm().RequestFontResource(a);
    EXPECT_EQ(1, fonts.creates);
    rm().FreeFontResource(a);
    EXPECT_TRUE(fonts.HasFont(a));
    rm().FreeFontResource(a);
    EXPECT_FALSE(fonts.HasFont(a));
    rm().FreeFontResource(a); // one free too many changes nothing
    rm().RequestFontResource(a);
    EXPECT_EQ(1u, rm().GetFontUserCount(a));

    rm().RegisterFontResource(FNT_DEFAULT, "Arial.ttf", 14);
    rm().RequestFontResource(FNT_DEFAULT);
    EXPECT_EQ("Arial.ttf@14", fonts.loaded[FNT_DEFAULT]);
    rm().RequestFontResource(12345); // unknown ids are ignored
    EXPECT_FALSE(fonts.HasFont(12345));
}

TEST_F(ResourceManagerTest, CachedImagesOutliveTheirUsersTemporaryOnesAreReadAgain)
{
    const std::string cachedPath = Png("cached.png", 4);
    const std::string tempPath = Png("frame.png", 4);
    const ImageResource_t cached = rm().RegisterDynamicImage(cachedPath);
    const ImageResource_t temp = rm().RegisterTemporaryImage(tempPath);
    EXPECT_GE(cached, FIRST_DYNAMIC_IMAGE);
    EXPECT_EQ(cached, rm().RegisterDynamicImage(cachedPath));
    EXPECT_NE(cached, temp);

    rm().RequestImageResource(cached);
    rm().RequestImageResource(temp);
    EXPECT_GT(gfx.GetNOFImages(), static_cast<uint32_t>(std::max(cached, temp)));
    EXPECT_EQ(4u, gfx.GetImgWidth(cached));
    rm().FreeImageResource(cached);
    rm().FreeImageResource(temp);
    EXPECT_TRUE(gfx.ImageExists(cached));
    EXPECT_EQ(16u, rm().GetImageCacheUsage());
    EXPECT_FALSE(gfx.ImageExists(temp));

    // Both files change; only the temporary image shows the new picture.
    Png("cached.png", 9);
    Png("frame.png", 9);
    rm().RequestImageResource(cached);
    rm().RequestImageResource(temp);
    EXPECT_EQ(4u, gfx.GetImgWidth(cached));
    EXPECT_EQ(9u, gfx.GetImgWidth(temp));
    EXPECT_EQ(16u, rm().GetImageCacheUsage()); // in use again, still counted
}

// A camera's worker decodes its picture; the GUI thread's next load only uploads it, once.
TEST_F(ResourceManagerTest, SuppliedPixelsAreTakenOnceInsteadOfTheFile)
{
    const ImageResource_t frame = rm().RegisterTemporaryImage(Png("frame.png", 4));
    rm().SupplyDecodedImage(frame, MakeImage(7, 1, std::vector<uint32_t>(7, 0xFF102030)));
    rm().SupplyDecodedImage(frame, MakeImage(6, 1, std::vector<uint32_t>(6, 0xFF102030)));
    rm().RequestImageResource(frame);
    EXPECT_EQ(6u, gfx.GetImgWidth(frame));
    rm().FreeImageResource(frame);
    rm().RequestImageResource(frame);
    EXPECT_EQ(4u, gfx.GetImgWidth(frame));
    rm().FreeImageResource(frame);

    // Forgotten pixels are never loaded.
    rm().SupplyDecodedImage(frame, MakeImage(6, 1, std::vector<uint32_t>(6, 0xFF102030)));
    rm().ForgetDecodedImage(frame);
    rm().RequestImageResource(frame);
    EXPECT_EQ(4u, gfx.GetImgWidth(frame));
}

TEST_F(ResourceManagerTest, CacheBudgetEvictsTheLeastRecentlyReleased)
{
    std::vector<ImageResource_t> ids;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        ids.push_back(rm().RegisterDynamicImage(Png(name, 10))); // 40 bytes each
        rm().RequestImageResource(ids.back());
    }
    rm().SetImageCacheSize(100);
    for (ImageResource_t id : ids)
        rm().FreeImageResource(id);
    EXPECT_FALSE(gfx.ImageExists(ids[0]));
    EXPECT_TRUE(gfx.ImageExists(ids[1]));
    EXPECT_TRUE(gfx.ImageExists(ids[2]));
    EXPECT_EQ(80u, rm().GetImageCacheUsage());

    rm().SetImageCacheSize(50); // a smaller budget applies at once
    EXPECT_FALSE(gfx.ImageExists(ids[1]));
    EXPECT_TRUE(gfx.ImageExists(ids[2]));

    // An evicted image is read again on its next request.
    rm().RequestImageResource(ids[0]);
    EXPECT_TRUE(gfx.ImageExists(ids[0]));
    EXPECT_EQ(10u, gfx.GetImgWidth(ids[0]));
}

TEST_F(ResourceManagerTest, ClearingKeepImagesUnloadsOnlyImagesWithoutUsers)
{
    const ImageResource_t used = rm().RegisterDynamicImage(Png("used.png", 2));
    const ImageResource_t idle = rm().RegisterDynamicImage(Png("idle.png", 2));
    rm().RequestImageResource(used);
    rm().RequestImageResource(idle);
    rm().FreeImageResource(idle);
    rm().SetKeepImages(false);
    EXPECT_TRUE(gfx.ImageExists(used));
    EXPECT_FALSE(gfx.ImageExists(idle));
    EXPECT_EQ(8u, rm().GetImageCacheUsage()); // the image in use
    rm().FreeImageResource(used);             // nothing is kept while the flag is clear
    EXPECT_FALSE(gfx.ImageExists(used));
    EXPECT_EQ(0u, rm().GetImageCacheUsage());
}

TEST_F(ResourceManagerTest, ImagesInUseCountAgainstTheBudget)
{
    // A prefetch requests images while the cache has room: with a budget of 5 images it must
    // stop after 5 of 50, though all of them are in use.
    rm().SetImageCacheSize(5 * 40);
    std::vector<ImageResource_t> requested;
    for (int i = 0; i < 50; ++i) {
        const ImageResource_t id = rm().RegisterDynamicImage(Png("p" + std::to_string(i), 10));
        if (rm().GetImageCacheUsage() + 40 > rm().GetImageCacheSize())
            break;
        rm().RequestImageResource(id);
        requested.push_back(id);
    }
    EXPECT_EQ(requested.size(), 5u);
    EXPECT_EQ(rm().GetImageCacheUsage(), 200u);

    // Over the budget in use, nothing can go; once released, the oldest idle ones make room.
    const ImageResource_t extra = rm().RegisterDynamicImage(Png("extra.png", 10));
    rm().RequestImageResource(extra);
    EXPECT_EQ(rm().GetImageCacheUsage(), 240u);
    for (ImageResource_t id : requested)
        rm().FreeImageResource(id);
    EXPECT_FALSE(gfx.ImageExists(requested[0]));
    EXPECT_TRUE(gfx.ImageExists(requested[1]));
    EXPECT_TRUE(gfx.ImageExists(extra));
    EXPECT_EQ(rm().GetImageCacheUsage(), 200u);
    // Temporary images are read again each time and never count.
    const ImageResource_t frame = rm().RegisterTemporaryImage(Png("frame.png", 10));
    rm().RequestImageResource(frame);
    EXPECT_EQ(rm().GetImageCacheUsage(), 200u);
}

TEST_F(ResourceManagerTest, OneImageMayTakeTheBudgetButNotLess)
{
    rm().SetImageCacheSize(400u * 1024u * 1024u);
    EXPECT_EQ(CGUIImageLoader::GetMaxPixels(), 100u * 1024u * 1024u);
    // However small the budget, a full 4K display still loads.
    rm().SetImageCacheSize(2u * 1024u * 1024u);
    EXPECT_EQ(CGUIImageLoader::GetMaxPixels(), 3840u * 2160u);
    rm().SetImageCacheSize(CGUIImageCache::kDefaultBytes);
    EXPECT_EQ(CGUIImageLoader::GetMaxPixels(), CGUIImageCache::kDefaultBytes / 4);
}

TEST_F(ResourceManagerTest, UnreadableImagesShowAnErrorPicture)
{
    const ImageResource_t missing = rm().RegisterDynamicImage(dir.File("missing.png"));
    rm().RequestImageResource(missing);
    EXPECT_TRUE(gfx.ImageExists(missing));
    EXPECT_TRUE(gfx.ImageLoadFailed(missing));
    EXPECT_EQ(1u, rm().GetImageUserCount(missing));
}

TEST_F(ResourceManagerTest, ReservedImagesComeFromMemoryBlocks)
{
    CGUIResourceFileHandler::AddMemoryResource(
        "ButtonStandard.png", MakePng(MakeImage(6, 1, std::vector<uint32_t>(6, 0xFF808080))));
    rm().RegisterImageResource(-61, "ButtonStandard.png");
    rm().RequestImageResource(-61);
    EXPECT_EQ(6u, gfx.GetImgWidth(-61));
    EXPECT_FALSE(gfx.ImageLoadFailed(-61));
    EXPECT_EQ("ButtonStandard.png", rm().GetImageName(-61));
}

namespace {

void PutBE(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A pack of named blocks in the resource pack layout.
std::vector<uint8_t>
MakePack(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries)
{
    std::vector<uint8_t> index;
    size_t headerSize = 16;
    for (const auto& [name, data] : entries)
        headerSize += (name.size() / 4 + 1) * 4 + 8;
    size_t offset = headerSize;
    for (const auto& [name, data] : entries) {
        std::vector<uint8_t> padded(name.begin(), name.end());
        padded.resize((name.size() / 4 + 1) * 4, 0); // a 4-character name gets 4 zero bytes
        index.insert(index.end(), padded.begin(), padded.end());
        PutBE(index, static_cast<uint32_t>(data.size()));
        PutBE(index, static_cast<uint32_t>(offset));
        offset += data.size();
    }
    std::vector<uint8_t> pack;
    PutBE(pack, 1);
    PutBE(pack, static_cast<uint32_t>(headerSize));
    PutBE(pack, static_cast<uint32_t>(entries.size()));
    PutBE(pack, static_cast<uint32_t>(offset));
    pack.insert(pack.end(), index.begin(), index.end());
    for (const auto& [name, data] : entries)
        pack.insert(pack.end(), data.begin(), data.end());
    return pack;
}

} // namespace

TEST_F(ResourceManagerTest, ResourcePackIsCheckedBeforeUse)
{
    const std::vector<uint8_t> pack = MakePack({{"abcd", {1, 2, 3}}, {"Knob.png", {4, 5}}});
    std::vector<uint8_t> data;
    ASSERT_TRUE(CGUIResourceFileHandler::SetResourceData(pack.data(), pack.size()));
    ASSERT_TRUE(CGUIResourceFileHandler::ReadMemory("abcd", data));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), data);
    EXPECT_FALSE(CGUIResourceFileHandler::ReadMemory("knob.png", data)); // exact names
    // A path whose file name is in memory is served from memory.
    ASSERT_TRUE(CGUIResourceFileHandler::Read("/nowhere/Knob.png", data));
    EXPECT_EQ((std::vector<uint8_t>{4, 5}), data);

    // Wrong total size, wrong version, an offset beyond the end: the whole pack is refused.
    std::vector<uint8_t> shortPack(pack.begin(), pack.end() - 1);
    std::vector<uint8_t> version2 = pack;
    version2[3] = 2;
    std::vector<uint8_t> farOffset = pack;
    farOffset[16 + 8 + 7] = 0xFF; // low byte of the first entry's offset
    for (const auto* bad : {&shortPack, &version2, &farOffset}) {
        EXPECT_FALSE(CGUIResourceFileHandler::SetResourceData(bad->data(), bad->size()));
        EXPECT_FALSE(CGUIResourceFileHandler::ReadMemory("abcd", data));
    }
    EXPECT_FALSE(CGUIResourceFileHandler::SetResourceData(nullptr, 0));
}
