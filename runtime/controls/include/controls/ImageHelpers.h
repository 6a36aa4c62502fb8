// Fitting and placing images in rectangles, the base of the image-bearing elements, and the
// memory and colour-depth check made before an image file is loaded at run time.
#pragma once

#include <controls/Element.h>

#include <kit/GUITimer.h>

#include <cstdint>
#include <functional>
#include <string>

namespace Controls {

// The image element and the animation element: elements with a kit timer callback.
class TimedElement : public Element, public CGUIAnimatable
{
public:
    TimedElement(ControlBase* owner, Element* bound, int32_t kind) : Element(owner, bound, kind) {}

    virtual bool HasImage() const { return true; }
    virtual bool IsNaturalSize() const { return false; }
    virtual uint32_t GetNaturalWidth(int32_t imageId) const = 0;
    virtual uint32_t GetNaturalHeight(int32_t imageId) const = 0;

protected:
    uint32_t m_Counter = 0;
};

// The largest rectangle of ratio width : height inside r, centred in it; r unchanged when a
// size is 0. r is changed in place and returned.
CGUIRect FitSizeInRect(CGUIRect& r, float width, float height);
// The image's size as the graphics facade knows it.
uint32_t GetImageWidth(int32_t imageId);
uint32_t GetImageHeight(int32_t imageId);
CGUIRect FitImageInRect(CGUIRect& r, int32_t imageId);

enum PlacementMode : uint8_t
{
    PlaceNatural = 0, // natural size, centred where it fits
    PlaceStretched = 1,
    PlaceFitted = 2, // aspect kept inside the owner's rectangle
};
// Adjusts r, in which the element then draws the image.
void PlaceImage(const TimedElement& element, CGUIRect& r, uint8_t mode, int32_t imageId);

// The element whose image is checked: it shows an error picture when the check refuses.
class ImageCheckTargetAbs
{
public:
    static constexpr int32_t MemoryErrorImage = 1;
    static constexpr int32_t ColourDepthErrorImage = 2;

    virtual ~ImageCheckTargetAbs() = default;
    virtual bool IsCheckPending() const = 0;
    virtual void SetCheckPending(bool pending) = 0;
    // Releases the previous image.
    virtual void SetImage(int32_t imageId, bool redraw) = 0;
};

// The memory the check weighs: the free memory, the configured reserve, and the kit's image
// cache through the resource manager.
class ImageMemoryAbs
{
public:
    virtual ~ImageMemoryAbs() = default;
    virtual uint64_t GetAvailable() = 0;
    virtual uint64_t GetReserve() = 0;
    virtual uint64_t GetCacheSize() = 0;
    virtual void SetCacheSize(uint64_t bytes) = 0;
    // Drops queued prefetch work and the cached loader, and runs the pending handlers.
    virtual void ReleaseResources() = 0;
};

// The process's free memory and the kit's image cache; the resource manager's release of its
// prefetch work and handlers is handed in.
class KitImageMemory final : public ImageMemoryAbs
{
public:
    KitImageMemory(uint64_t reserve, std::function<void()> release);
    uint64_t GetAvailable() override;
    uint64_t GetReserve() override { return m_Reserve; }
    uint64_t GetCacheSize() override;
    void SetCacheSize(uint64_t bytes) override;
    void ReleaseResources() override;

private:
    uint64_t m_Reserve;
    std::function<void()> m_Release;
};

// True when the image file may be loaded. A bitmap below 24 bits per pixel gets the colour-depth
// picture; an image that does not fit the memory or the kit's pixel budget the memory picture.
bool CheckImageMemory(ImageCheckTargetAbs& element, ImageMemoryAbs& memory,
                      const std::string& path);

} // namespace Controls
