/*
 * Fits or centres images in rectangles and decides, before an image file is decoded, whether
 * memory allows it. The placement functions change the rectangle passed to them. CheckImageMemory
 * reaches the cache and the free memory through ImageMemoryAbs, which KitImageMemory implements on
 * top of the kit's resource manager.
 */
#include <controls/ControlBase.h>
#include <controls/ImageHelpers.h>

#include <render/GraphicsFacade.h>

#include <services/ImageFileInfo.h>
#include <services/MemoryStatus.h>

#include <kit/GUIImageLoader.h>
#include <kit/GUIObject.h>
#include <kit/GUIResourceManager.h>

#include <cstdlib>

namespace Controls {

// Scales by the tighter axis and keeps the centre. A 50x50 size in (0, 0, 200, 100) gets scale 2
// and yields (50, 0, 150, 100). A zero width or height leaves r unchanged and avoids the division.
CGUIRect FitSizeInRect(CGUIRect& r, float width, float height)
{
    if (width == 0 || height == 0)
        return r;
    const float scale = std::min(r.GetWidth() / width, r.GetHeight() / height);
    const float halfWidth = width * scale / 2;
    const float halfHeight = height * scale / 2;
    const float cx = (r.GetX1() + r.GetX2()) / 2;
    const float cy = (r.GetY1() + r.GetY2()) / 2;
    r = CGUIRect(cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight);
    return r;
}

uint32_t GetImageWidth(int32_t imageId)
{
    return Rnd::GraphicsFacade::Gfx().GetImgWidth(imageId);
}

uint32_t GetImageHeight(int32_t imageId)
{
    return Rnd::GraphicsFacade::Gfx().GetImgHeight(imageId);
}

CGUIRect FitImageInRect(CGUIRect& r, int32_t imageId)
{
    return FitSizeInRect(r, static_cast<float>(GetImageWidth(imageId)),
                         static_cast<float>(GetImageHeight(imageId)));
}

// Natural placement centres the image on each axis where it fits and leaves r as it was on the
// others. A mode that is neither natural nor fitted leaves r untouched.
void PlaceImage(const TimedElement& element, CGUIRect& r, uint8_t mode, int32_t imageId)
{
    if (!element.HasImage())
        return;
    if (element.IsNaturalSize() || mode == PlaceNatural) {
        const auto nw = static_cast<float>(element.GetNaturalWidth(imageId));
        const auto nh = static_cast<float>(element.GetNaturalHeight(imageId));
        float x1 = r.GetX1();
        float y1 = r.GetY1();
        float x2 = r.GetX2();
        float y2 = r.GetY2();
        if (nw <= r.GetWidth()) {
            x1 += (r.GetWidth() - nw) / 2;
            x2 = x1 + nw;
        }
        if (nh <= r.GetHeight()) {
            y1 += (r.GetHeight() - nh) / 2;
            y2 = y1 + nh;
        }
        r = CGUIRect(x1, y1, x2, y2);
        return;
    }
    if (mode == PlaceFitted) {
        // The incoming rectangle is dropped here: fitting starts from the object's whole absolute
        // area.
        r = element.GetOwner()->GetOwner()->GetAbsRect();
        FitImageInRect(r, imageId);
    }
}

KitImageMemory::KitImageMemory(uint64_t reserve, std::function<void()> release)
    : m_Reserve(reserve), m_Release(std::move(release))
{}

uint64_t KitImageMemory::GetAvailable()
{
    return Memory::GetAvailable();
}

uint64_t KitImageMemory::GetCacheSize()
{
    return CGUIResourceManager::Instance().GetImageCacheSize();
}

void KitImageMemory::SetCacheSize(uint64_t bytes)
{
    CGUIResourceManager::Instance().SetImageCacheSize(bytes);
}

void KitImageMemory::ReleaseResources()
{
    // The callback is optional; calling an empty std::function would throw.
    if (m_Release)
        m_Release();
}

// Returns true if the image may be loaded, or if no check is pending. On refusal it has already
// put an error image on the element, so the caller need not report anything.
bool CheckImageMemory(ImageCheckTargetAbs& element, ImageMemoryAbs& memory, const std::string& path)
{
    if (!element.IsCheckPending())
        return true;
    Tiller::Utility::ImageFile file(path);
    Tiller::Utility::ImageFileInfo info(file);
    const int type = info.DetectType();
    const int bits = info.GetBitsPerPixel();
    int width = 0;
    int height = 0;
    info.GetSize(width, height);
    // The unknown depth (-1) passes as all bits set.
    if (type == Tiller::Utility::ImageFileInfo::Bitmap && static_cast<uint32_t>(bits) < 24) {
        element.SetImage(ImageCheckTargetAbs::ColourDepthErrorImage, true);
        return false;
    }
    // 64 bits: a huge header must not wrap round to a small need.
    const uint64_t pixels = uint64_t{static_cast<uint32_t>(std::abs(static_cast<int64_t>(width)))} *
                            uint64_t{static_cast<uint32_t>(std::abs(static_cast<int64_t>(height)))};
    // An 1000x800 image has 800000 pixels and so a need of 4000000.
    const uint64_t need = pixels * 5;
    const uint64_t reserve = memory.GetReserve();
    const uint64_t cache = memory.GetCacheSize();
    element.SetCheckPending(false);
    // The kit refuses to decode an image past its pixel budget (which follows the cache size).
    auto decodable = [&] { return pixels <= CGUIImageLoader::GetMaxPixels(); };
    if (need <= cache && memory.GetAvailable() >= reserve + need && decodable())
        return true;
    // Resources are released before free memory is read again, so that what they gave back counts.
    memory.ReleaseResources();
    if (memory.GetAvailable() >= cache / 4 + reserve + need) {
        // The cache is resized to a quarter of its old size plus the need: 8000000 and a need of
        // 10000000 give 12000000. The pixel budget follows the cache size, which is why
        // decodable() is asked again afterwards.
        memory.SetCacheSize(cache / 4 + need);
        if (decodable())
            return true;
    }
    element.SetImage(ImageCheckTargetAbs::MemoryErrorImage, true);
    return false;
}

} // namespace Controls
