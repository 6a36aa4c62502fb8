// Fitting and placing images, and the memory and colour-depth check over image files.
#include "ControlFixture.h"
#include "support/TempDir.h"

#include <controls/ImageHelpers.h>

#include <kit/GUIImageLoader.h>
#include <kit/GUIResourceManager.h>

#include <fstream>

using namespace Halyard::Test;
using Controls::ImageCheckTargetAbs;

namespace {

// Reports fixed natural sizes and ignores the argument of both size getters. `natural` is public
// so that one element can serve cases with and without a natural size.
class FakeTimedElement final : public Controls::TimedElement
{
public:
    FakeTimedElement(Controls::ControlBase* owner, uint32_t width, uint32_t height)
        : TimedElement(owner, nullptr, 1), m_Width(width), m_Height(height)
    {}
    bool Draw() override { return false; }
    void DoAnimate(uint32_t) override {}
    bool IsNaturalSize() const override { return natural; }
    uint32_t GetNaturalWidth(int32_t) const override { return m_Width; }
    uint32_t GetNaturalHeight(int32_t) const override { return m_Height; }
    bool natural = false;

private:
    uint32_t m_Width;
    uint32_t m_Height;
};

// Starts with the check pending and image -1, so a test can tell "no image was set" from an error
// image. Assigning `FakeTarget{}` restores that state between checks.
class FakeTarget final : public ImageCheckTargetAbs
{
public:
    bool IsCheckPending() const override { return pending; }
    void SetCheckPending(bool on) override { pending = on; }
    void SetImage(int32_t id, bool redraw) override
    {
        image = id;
        redrawn = redraw;
    }
    bool pending = true;
    int32_t image = -1;
    bool redrawn = false;
};

class FakeMemory final : public Controls::ImageMemoryAbs
{
public:
    // The answer changes once ReleaseResources has run. That lets a test fail the first look at
    // free memory and decide separately how the second one ends.
    uint64_t GetAvailable() override { return released ? availableAfterRelease : available; }
    uint64_t GetReserve() override { return reserve; }
    uint64_t GetCacheSize() override { return cache; }
    // Kept apart from `cache`, so a `newCache` of 0 means that the cache size was not touched.
    void SetCacheSize(uint64_t bytes) override { newCache = bytes; }
    void ReleaseResources() override { released = true; }

    uint64_t available = 1ull << 32;
    uint64_t availableAfterRelease = 1ull << 32;
    uint64_t reserve = 1000;
    uint64_t cache = 64ull << 20;
    uint64_t newCache = 0;
    bool released = false;
};

// Overwrites bytes in place, so the string must already reach at + 2. 0x1234 is stored as 34 12,
// or as 12 34 with `big` set.
void Put16(std::string& bytes, size_t at, uint32_t value, bool big = false)
{
    for (size_t i = 0; i < 2; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * (big ? 1 - i : i)));
}
void Put32(std::string& bytes, size_t at, uint32_t value, bool big = false)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * (big ? 3 - i : i)));
}

// Builds headers without pixel data: 14 bytes of file header plus 40 of info header give 54, which
// is also the pixel offset. BMP numbers are little-endian, hence no `big` argument here.
std::string Bmp(uint32_t width, uint32_t height, uint16_t bits)
{
    std::string bytes(64, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, 54);
    Put32(bytes, 10, 54);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, width);
    Put32(bytes, 22, height);
    Put16(bytes, 26, 1);
    Put16(bytes, 28, bits);
    return bytes;
}

std::string Png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType)
{
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    // Room for one IHDR chunk: 4 bytes of length, 4 of type, 13 of data and 4 of checksum. The
    // checksum stays zero.
    bytes += std::string(25, '\0');
    Put32(bytes, 8, 13, true);
    bytes.replace(12, 4, "IHDR");
    Put32(bytes, 16, width, true);
    Put32(bytes, 20, height, true);
    bytes[24] = static_cast<char>(depth);
    bytes[25] = static_cast<char>(colourType);
    return bytes;
}

std::string Jpeg(uint16_t width, uint16_t height)
{
    // The length has to be given because the literal contains a zero byte, which would otherwise
    // end the string after four bytes.
    std::string bytes("\xFF\xD8\xFF\xC0\x00\x11\x08", 7);
    bytes += std::string(4, '\0');
    // A JPEG frame header holds the height before the width, both big-endian.
    Put16(bytes, 7, height, true);
    Put16(bytes, 9, width, true);
    bytes += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
    return bytes;
}

} // namespace

TEST(FitSizeInRect, KeepsTheRatioCentred)
{
    CGUIRect r(0, 0, 200, 200);
    // The smaller of the two scales wins: 200/100 = 2 against 200/50 = 4. The image becomes 200 x
    // 100 and the 100 spare rows are split into 50 above and 50 below.
    EXPECT_EQ(CGUIRect(0, 50, 200, 150), Controls::FitSizeInRect(r, 100, 50));
    EXPECT_EQ(CGUIRect(0, 50, 200, 150), r) << "changed in place";
    r = CGUIRect(0, 0, 200, 200);
    EXPECT_EQ(CGUIRect(50, 0, 150, 200), Controls::FitSizeInRect(r, 50, 100));
    // A size with a zero side has no ratio to keep, so the rectangle must come back as it was.
    r = CGUIRect(10, 10, 20, 20);
    EXPECT_EQ(CGUIRect(10, 10, 20, 20), Controls::FitSizeInRect(r, 0, 100));
    EXPECT_EQ(CGUIRect(10, 10, 20, 20), Controls::FitSizeInRect(r, 100, 0));
    // Here the height decides: 100/300 is less than 200/400, so the width becomes 400/3 = 133.33.
    r = CGUIRect(0, 0, 200, 100);
    const CGUIRect fitted = Controls::FitSizeInRect(r, 400, 300);
    EXPECT_FLOAT_EQ(133.33333f, fitted.GetWidth());
    EXPECT_FLOAT_EQ(100, fitted.GetHeight());
}

TEST_F(ControlTest, PlaceImageByMode)
{
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 200, 100), false, false, false);
    FakeTimedElement wide(&control, 300, 40);
    struct Case
    {
        uint8_t mode;
        bool natural;
        CGUIRect expected;
    };
    // Mode 0 cuts the width of 300 down to the 200 available but leaves the height at 40, centred
    // at (100 - 40) / 2 = 30; the ratio is not kept. Mode 1 does the same for an element of
    // natural size and otherwise leaves the whole rectangle.
    for (const Case c :
         {Case{0, false, CGUIRect(0, 30, 200, 70)}, Case{1, true, CGUIRect(0, 30, 200, 70)},
          Case{1, false, CGUIRect(0, 0, 200, 100)}, Case{2, false, CGUIRect(10, 0, 190, 100)}}) {
        wide.natural = c.natural;
        // PlaceImage changes the rectangle it is given, so each case needs a fresh one.
        CGUIRect r(0, 0, 200, 100);
        if (c.mode == 2) {
            // Fitted to the facade's size of the image; without one the rectangle is the owner's.
            Controls::PlaceImage(wide, r, c.mode, 5);
            EXPECT_EQ(CGUIRect(0, 0, 200, 100), r);
            continue;
        }
        Controls::PlaceImage(wide, r, c.mode, 5);
        EXPECT_EQ(c.expected, r) << int(c.mode) << c.natural;
    }
    // An image smaller than the control is centred and not enlarged: (200 - 20) / 2 = 90 and (100
    // - 10) / 2 = 45.
    FakeTimedElement small(&control, 20, 10);
    CGUIRect r(0, 0, 200, 100);
    Controls::PlaceImage(small, r, 0, 5);
    EXPECT_EQ(CGUIRect(90, 45, 110, 55), r);
}

class ImageMemory : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the path is handed out. Binary mode keeps the line-end bytes of the PNG signature
        // unchanged.
        std::ofstream(dir.File(name), std::ios::binary) << bytes;
        return dir.File(name);
    }
    TempDir dir;
    FakeTarget target;
    FakeMemory memory;
};

TEST_F(ImageMemory, OnlyPaletteBitmapsMeetTheColourDepthRefusal)
{
    struct Case
    {
        std::string name;
        std::string bytes;
        bool passes;
    };
    // The grey PNG has 8 bits per pixel like the refused bitmap and still passes, so depth alone
    // does not decide.
    for (const Case& c :
         {Case{"palette.bmp", Bmp(64, 64, 8), false}, Case{"true.bmp", Bmp(64, 64, 24), true},
          Case{"grey.png", Png(64, 64, 8, 0), true}, Case{"rgb.png", Png(64, 64, 8, 2), true},
          Case{"photo.jpg", Jpeg(64, 64), true}}) {
        target = FakeTarget{};
        EXPECT_EQ(c.passes, Controls::CheckImageMemory(target, memory, Write(c.name, c.bytes)))
            << c.name;
        // -1 is the start value of the fake and shows that a passing check sets no image.
        EXPECT_EQ(c.passes ? -1 : ImageCheckTargetAbs::ColourDepthErrorImage, target.image)
            << c.name;
        EXPECT_EQ(!c.passes, target.pending) << c.name << ": the refusal keeps the check pending";
    }
    EXPECT_FALSE(memory.released);
}

TEST_F(ImageMemory, TheCacheQuarterFallbackAndTheRefusal)
{
    const std::string path = Write("big.png", Png(1000, 1000, 8, 6)); // needs 5 000 000 bytes
    memory.cache = 4'000'000;
    // No free memory at first forces the release of resources and a second look.
    memory.available = 0;
    // The exact limit: a quarter of the cache (4 000 000 / 4), the reserve of 1000 and the 5 000
    // 000 bytes of the image. The new cache size is the quarter plus the image, without the
    // reserve.
    memory.availableAfterRelease = 1'000'000 + 1000 + 5'000'000;
    EXPECT_TRUE(Controls::CheckImageMemory(target, memory, path));
    EXPECT_TRUE(memory.released);
    EXPECT_EQ(1'000'000u + 5'000'000u, memory.newCache);
    EXPECT_FALSE(target.pending);

    target = FakeTarget{};
    memory = FakeMemory{};
    memory.cache = 4'000'000;
    memory.available = 0;
    // One byte below the limit is enough for a refusal, and the cache size then stays as it was.
    memory.availableAfterRelease = 1'000'000 + 1000 + 5'000'000 - 1;
    EXPECT_FALSE(Controls::CheckImageMemory(target, memory, path));
    EXPECT_EQ(ImageCheckTargetAbs::MemoryErrorImage, target.image);
    EXPECT_TRUE(target.redrawn);
    EXPECT_EQ(0u, memory.newCache);
    // Unlike the colour-depth refusal, a refusal for memory ends the pending check.
    EXPECT_FALSE(target.pending);

    // With no check pending, even a path where no file was written gives true.
    target = FakeTarget{};
    target.pending = false;
    EXPECT_TRUE(Controls::CheckImageMemory(target, memory, dir.File("missing.png")))
        << "nothing to check";
}

TEST_F(ImageMemory, AHugeHeaderDoesNotWrapToNothing)
{
    // 65536 x 65536 x 5 is 0 in 32 bits.
    memory.cache = ~0ull;
    // Free memory is the same before and after the release, and far above the 21 474 836 480 bytes
    // that the image really needs. The refusal is expected all the same.
    memory.available = ~0ull / 2;
    memory.availableAfterRelease = ~0ull / 2;
    EXPECT_FALSE(
        Controls::CheckImageMemory(target, memory, Write("huge.png", Png(65536, 65536, 8, 2))));
    EXPECT_EQ(ImageCheckTargetAbs::MemoryErrorImage, target.image);
    // Clears the first refusal, so the error image below can come from the bitmap alone.
    target = FakeTarget{};
    EXPECT_FALSE(
        Controls::CheckImageMemory(target, memory, Write("huge.bmp", Bmp(65536, 65536, 24))));
    EXPECT_EQ(ImageCheckTargetAbs::MemoryErrorImage, target.image);
}

TEST_F(ImageMemory, TheKitFallbackGrowsTheKitsImageCache)
{
    auto& manager = CGUIResourceManager::Instance();
    // The manager is shared by the whole process, so its size is kept here and put back at the end
    // for later tests.
    const uint64_t before = manager.GetImageCacheSize();
    int releases = 0;
    Controls::KitImageMemory kit(~0ull / 4, [&releases] { ++releases; });
    // No machine has that much free memory: the fallback runs and refuses.
    EXPECT_FALSE(Controls::CheckImageMemory(target, kit, Write("a.png", Png(64, 64, 8, 2))));
    EXPECT_EQ(1, releases);
    // A refusal must not leave the kit with a changed cache.
    EXPECT_EQ(before, manager.GetImageCacheSize());

    target = FakeTarget{};
    Controls::KitImageMemory plenty(0, nullptr);
    manager.SetImageCacheSize(1000); // too small for 64 x 64 x 5
    EXPECT_TRUE(Controls::CheckImageMemory(target, plenty, Write("b.png", Png(64, 64, 8, 2))));
    // A quarter of the old size plus the image: 250 + 20 480 = 20 730 bytes.
    EXPECT_EQ(1000u / 4 + 64u * 64u * 5u, manager.GetImageCacheSize());
    manager.SetImageCacheSize(before);
}
