// The kit's graphics wrapper: the drawing state every backend shares (line width, foreground
// colour with a global alpha factor, clip rectangle, invalidated region, image table) and the
// drawing operations a backend implements. One wrapper is installed per process; the kit and
// the runtime reach it through CGfxWrap::GetInstance(). GUI thread only.
#pragma once

#include <kitgfx/export.h>

#include <kit/GUIImageData.h>
#include <kit/GUIRect.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CFntWrap;

// Image ids. Negative ids are the kit's built-in images (registered from the resource pack),
// 0 is "no image", 1 and 2 are the error pictures a failed load shows, 3 and up are images
// registered at run time.
using ImageResource_t = int32_t;
constexpr ImageResource_t DUMMY_IMAGE = 0;
constexpr ImageResource_t IMG_ERROR_MEMORY = 1;     // image too large for memory or absurd size
constexpr ImageResource_t IMG_ERROR_COLORDEPTH = 2; // damaged or unsupported image file
constexpr ImageResource_t FIRST_DYNAMIC_IMAGE = 3;
constexpr ImageResource_t MIN_RESERVED_IMAGE = -128;

class KIT_GFX_EXPORT CGfxWrap
{
public:
    // The installed wrapper, or nullptr. A wrapper installs itself when its owner wants it to
    // (the runtime's wrappers do so in their constructors); destruction uninstalls it.
    static CGfxWrap* GetInstance();
    static void SetInstance(CGfxWrap* wrapper);
    // Clears the installation only when `wrapper` is the installed one.
    static void ClearInstance(const CGfxWrap* wrapper);

    // Where the kit's graphics error messages go (standard error while none is set).
    using ErrorSink = std::function<void(const std::string&)>;
    static void SetErrorSink(ErrorSink sink);
    static void ReportError(const std::string& message);

    CGfxWrap();
    virtual ~CGfxWrap();
    CGfxWrap(const CGfxWrap&) = delete;
    CGfxWrap& operator=(const CGfxWrap&) = delete;

    // --- Colour ------------------------------------------------------------------------------
    // Colour word 0xAARRGGBB; alpha becomes alpha x global alpha / 255 (truncated), then the
    // component setter runs.
    void SetForegroundColor(uint32_t argb);
    // Stores the colour word; backends also apply it to their device.
    virtual void SetForegroundColorImpl(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    uint32_t GetForegroundColor() const { return m_ForegroundColor; }
    // Factor applied to the alpha of every later SetForegroundColor (255: unchanged).
    void SetGlobalAlpha(uint8_t alpha) { m_GlobalAlpha = alpha; }
    uint8_t GetGlobalAlpha() const { return m_GlobalAlpha; }

    // --- Line width --------------------------------------------------------------------------
    // Returns the previous width. Negative widths become 0 (nothing is stroked).
    virtual eC_Value SetLineWidth(eC_Value width);
    eC_Value GetLineWidth() const { return m_LineWidth; }

    // --- Primitives (screen pixels, origin top left) -----------------------------------------
    // In the foreground colour and line width (0: nothing). Whole coordinates name pixels: a
    // line covers its start pixel up to, not including, its end pixel.
    virtual void Line(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) = 0;
    // Outline of the rectangle, growing inwards by the line width.
    virtual void Rect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) = 0;
    // The pixels x1 .. x2 - 1 by y1 .. y2 - 1 (x2, y2 are the right and bottom edges).
    virtual void FilledRect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) = 0;
    virtual void Ellipse(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2, bool filled) = 0;
    void FilledRect(const CGUIRect& rect)
    {
        FilledRect(rect.GetX1(), rect.GetY1(), rect.GetX2(), rect.GetY2());
    }

    // --- Images ------------------------------------------------------------------------------
    // Draws the source part (pixels) of image `id` into the destination rectangle, scaled,
    // with the alpha (255 opaque) and turned by `angle` degrees around the rotation centre
    // (relative to the destination, 0.5/0.5 is its centre). An id outside the table is
    // reported and nothing is drawn.
    void BlitImgExt(ImageResource_t id, uint32_t srcX, uint32_t srcY, uint32_t srcWidth,
                    uint32_t srcHeight, eC_Value destX, eC_Value destY, eC_Value destWidth,
                    eC_Value destHeight, uint8_t alpha = 255, eC_Value angle = 0,
                    eC_Value rotCenterX = 0.5f, eC_Value rotCenterY = 0.5f);
    // Id 0 draws nothing. Stretch: the whole image into width x height; else the image at its
    // own size cut to width x height.
    void BlitImg(ImageResource_t id, eC_Value x, eC_Value y, eC_Value width, eC_Value height,
                 bool stretch, uint8_t alpha = 255);
    // The whole image at its own size.
    void BlitImg(ImageResource_t id, eC_Value x, eC_Value y, uint8_t alpha = 255);

    uint32_t GetImgWidth(ImageResource_t id) const;
    uint32_t GetImgHeight(ImageResource_t id) const;
    // Bytes the image takes when loaded (width x height x 4); 0 when not loaded.
    virtual uint64_t GetImgSize(ImageResource_t id) const;
    virtual bool ImageExists(ImageResource_t id) const;
    // True when the last load of `id` failed and the slot shows an error picture.
    bool ImageLoadFailed(ImageResource_t id) const;

    // Size of the table: ids 0 .. count-1 are valid besides the reserved negative ids, which
    // always exist. False when the backend refuses; a shrink unloads the slots cut off.
    virtual bool SetNOFImages(uint32_t count);
    uint32_t GetNOFImages() const { return m_NOFImages; }
    bool IsValidImageId(ImageResource_t id) const
    {
        return id >= MIN_RESERVED_IMAGE && (id < 0 || static_cast<uint32_t>(id) < m_NOFImages);
    }

    // Loads the image `name` (a file path, or a name the resource file handler holds in
    // memory) into slot `id`. A file that cannot be read or decoded puts error picture 2 into
    // the slot, an absurd size error picture 1; the result is then false. Loading an occupied
    // slot replaces its image.
    bool LoadImg(const std::string& name, ImageResource_t id);
    // Puts decoded pixels into slot `id` (the loader's path ends here too).
    bool LoadImg(const CGUIImageData& image, ImageResource_t id);
    void UnloadImg(ImageResource_t id);

    // --- Clipping ----------------------------------------------------------------------------
    // Later drawing is limited to the rectangle (intersected with the screen).
    virtual void SetCliprect(const CGUIRect& clip);
    // No clipping beyond the screen.
    void ResetCliprect();
    // The current clip rectangle; the whole screen when none is set.
    void GetCliprect(CGUIRect& clip) const;
    CGUIRect GetCliprect() const;

    // --- Invalidated region and refresh ------------------------------------------------------
    // Adds the rectangle to the region to redraw; overlapping or touching rectangles merge.
    // An invalid or empty rectangle is ignored; the rectangle is cut to the screen.
    void InvalidateRect(const CGUIRect& rect);
    const std::vector<CGUIRect>& GetInvalidatedRects() const { return m_Invalidated; }
    void ClearInvalidatedRects() { m_Invalidated.clear(); }
    // Called once per invalidated rectangle by Refresh, with the clip set to it: the kit's
    // root draws what lies there.
    using RefreshHook = std::function<void(const CGUIRect&)>;
    void SetRefreshHook(RefreshHook hook)
    {
        m_RefreshHook = std::move(hook);
        m_RefreshAreasHook = nullptr;
    }
    // Called once by Refresh with all invalidated rectangles (disjoint: touching ones merged), in
    // place of the per-rectangle hook: one walk of the tree can draw them all, setting the clip to
    // each rectangle itself. Setting one hook clears the other.
    using RefreshAreasHook = std::function<void(const std::vector<CGUIRect>&)>;
    void SetRefreshAreasHook(RefreshAreasHook hook)
    {
        m_RefreshAreasHook = std::move(hook);
        m_RefreshHook = nullptr;
    }
    // Redraws every invalidated rectangle through the hook, clears the region and presents
    // (RefreshImpl). False when nothing was invalid.
    virtual bool Refresh();
    // Presents the drawn frame (buffer swap). The plain wrapper does nothing.
    virtual bool RefreshImpl();

    // --- Screen ------------------------------------------------------------------------------
    // The physical screen is the device (the window's drawable); the virtual screen is what
    // drawing addresses: the active bitmap plane while one is active, else the physical screen.
    // The screen size and rectangle are the virtual ones; invalidation and refresh concern the
    // physical screen.
    virtual void SetScreenSize(uint32_t width, uint32_t height);
    virtual uint32_t GetPhysicalScreenWidth() const { return m_ScreenWidth; }
    virtual uint32_t GetPhysicalScreenHeight() const { return m_ScreenHeight; }
    virtual uint32_t GetVirtualScreenWidth() const;
    virtual uint32_t GetVirtualScreenHeight() const;
    virtual uint32_t GetScreenWidth() const { return GetVirtualScreenWidth(); }
    virtual uint32_t GetScreenHeight() const { return GetVirtualScreenHeight(); }
    CGUIRect GetScreenRect() const
    {
        return CGUIRect(0, 0, static_cast<eC_Value>(GetScreenWidth()),
                        static_cast<eC_Value>(GetScreenHeight()));
    }
    CGUIRect GetPhysicalScreenRect() const
    {
        return CGUIRect(0, 0, static_cast<eC_Value>(GetPhysicalScreenWidth()),
                        static_cast<eC_Value>(GetPhysicalScreenHeight()));
    }

    // --- Bitmap planes -----------------------------------------------------------------------
    // Off-screen drawing surfaces: while a plane is active every drawing call goes into it, in
    // its own pixel coordinates (origin at its top left). Plane 0 is the screen.
    using BitmapPlaneID_t = uint32_t;
    static constexpr BitmapPlaneID_t SCREEN_PLANE = 0;
    // A new plane, cleared to transparent; 0 when the size is 0 or beyond the image side limit
    // (65535), or the backend cannot hold it.
    BitmapPlaneID_t CreateBitmapPlane(uint32_t width, uint32_t height);
    // Drawing returns to the screen first when the plane is the active one. Unknown ids are
    // ignored.
    void DeleteBitmapPlane(BitmapPlaneID_t id);
    bool BitmapPlaneExists(BitmapPlaneID_t id) const;
    // Later drawing goes into the plane (SCREEN_PLANE: the screen); the clip is reset. False
    // for an unknown id (nothing changes).
    bool SetActiveBitmapPlane(BitmapPlaneID_t id);
    BitmapPlaneID_t GetActiveBitmapPlane() const { return m_ActivePlane; }
    uint32_t GetBitmapPlaneWidth(BitmapPlaneID_t id) const;
    uint32_t GetBitmapPlaneHeight(BitmapPlaneID_t id) const;
    // Draws the plane at its own size with its top left at (x, y) onto the active surface, with
    // the alpha (255 opaque). The active plane itself and unknown ids draw nothing.
    void BlitBitmapPlane(BitmapPlaneID_t id, eC_Value x, eC_Value y, uint8_t alpha = 255);

    // The font wrapper texts go to: the installed one (nullptr when none).
    CFntWrap* GetFntWrap() const;

protected:
    // Draws a part of a loaded image; called only with a valid id. Default: nothing.
    virtual void BlitImgExtImpl(ImageResource_t id, uint32_t srcX, uint32_t srcY, uint32_t srcWidth,
                                uint32_t srcHeight, eC_Value destX, eC_Value destY,
                                eC_Value destWidth, eC_Value destHeight, uint8_t alpha,
                                eC_Value angle, eC_Value rotCenterX, eC_Value rotCenterY);
    // Loads the named image into a valid slot. Default: decode through CGUIImageLoader and
    // hand the pixels to CreateImage; failures put the error picture in.
    virtual bool LoadImgImpl(const std::string& name, ImageResource_t id);
    // Takes decoded pixels for a valid slot: the backend makes its texture or copy. The base
    // records the size. False when the backend cannot hold the image.
    virtual bool CreateImage(ImageResource_t id, const CGUIImageData& image);
    // Frees the backend's copy of a slot. The base forgets the size.
    virtual void UnloadImgImpl(ImageResource_t id);
    virtual uint32_t GetImgWidthImpl(ImageResource_t id) const;
    virtual uint32_t GetImgHeightImpl(ImageResource_t id) const;
    // Applies the clip rectangle (already cut to the screen; invalid = no clip) to the device.
    virtual void ApplyCliprect(const CGUIRect& clip);
    // The backend's side of the bitmap planes. Create: false when it cannot hold the plane
    // (default: nothing to hold, true). Activate: drawing goes to the plane (SCREEN_PLANE: the
    // screen), the active plane is already recorded. Blit: only with an existing, inactive plane.
    virtual bool CreateBitmapPlaneImpl(BitmapPlaneID_t id, uint32_t width, uint32_t height);
    virtual void DeleteBitmapPlaneImpl(BitmapPlaneID_t id);
    virtual void ActivateBitmapPlaneImpl(BitmapPlaneID_t id);
    virtual void BlitBitmapPlaneImpl(BitmapPlaneID_t id, eC_Value x, eC_Value y, uint8_t alpha);
    // The clip as set: invalid while none is set.
    const CGUIRect& GetClipState() const { return m_Clip; }

    eC_Value m_LineWidth = 1.0f;
    uint32_t m_ForegroundColor = 0xFF000000u;

private:
    struct ImageSlot
    {
        uint32_t width = 0;
        uint32_t height = 0;
        bool loaded = false;
        bool failed = false;
    };
    ImageSlot* Slot(ImageResource_t id);
    const ImageSlot* Slot(ImageResource_t id) const;
    void PutErrorImage(ImageResource_t id, ImageResource_t errorImage);

    struct PlaneSize
    {
        uint32_t width = 0;
        uint32_t height = 0;
    };
    const PlaneSize* Plane(BitmapPlaneID_t id) const;

    uint8_t m_GlobalAlpha = 255;
    uint32_t m_ScreenWidth = 0;
    uint32_t m_ScreenHeight = 0;
    std::map<BitmapPlaneID_t, PlaneSize> m_Planes;
    BitmapPlaneID_t m_NextPlane = 1;
    BitmapPlaneID_t m_ActivePlane = SCREEN_PLANE;
    CGUIRect m_Clip;
    std::vector<CGUIRect> m_Invalidated;
    RefreshHook m_RefreshHook;
    RefreshAreasHook m_RefreshAreasHook;
    uint32_t m_NOFImages = 0;
    std::vector<ImageSlot> m_Slots;   // index = id - MIN_RESERVED_IMAGE
    CGUIImageData m_ErrorPictures[2]; // copies of images 1 and 2
};
