/*
 * Keeps the drawing state that does not depend on a graphics backend: image slots, colour,
 * clipping, invalidated areas and bitmap planes. Public methods check their arguments and update
 * this state, then call a method ending in Impl, or CreateImage and ApplyCliprect, whose versions
 * here do little or nothing. Images arrive by name or as pixels and end in a slot, with an error
 * picture in place of one that fails. InvalidateRect collects areas until Refresh has them redrawn
 * through the hooks.
 */
#include <kit/GfxWrap.h>

#include <kit/FntWrap.h>
#include <kit/GUIImageData.h>
#include <kit/GUIImageLoader.h>

#include "ImageLimits.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>

namespace {

// Not owned: SetInstance stores the pointer, and the wrapper's destructor clears it.
CGfxWrap* g_Instance = nullptr;

// A static inside a function is built at its first use, so errors can be reported even while other
// globals are being initialised.
std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}
CGfxWrap::ErrorSink& Sink()
{
    static CGfxWrap::ErrorSink sink;
    return sink;
}

std::string IllegalId(const char* where, ImageResource_t id)
{
    return std::string("CGfxWrap::") + where + ": Illegal image ID (" + std::to_string(id) +
           ") supplied.\n";
}

// The picture a slot shows when no error image was loaded: a red cross on white.
CGUIImageData BuiltInErrorPicture()
{
    constexpr uint32_t side = 16;
    CGUIImageData image;
    image.width = side;
    image.height = side;
    image.pixels.assign(side * side * 4, 0);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            // Besides the two diagonals, the edge tests draw a red frame one pixel wide.
            const bool cross =
                x == y || x + y == side - 1 || x == 0 || y == 0 || x == side - 1 || y == side - 1;
            image.SetPixel(x, y, cross ? 0xFFFF0000u : 0xFFFFFFFFu);
        }
    return image;
}

// Edges count as part of a rectangle: x from 0 to 10 and x from 10 to 20 touch if their y ranges
// meet as well.
bool Touches(const CGUIRect& a, const CGUIRect& b)
{
    return a.GetX1() <= b.GetX2() && b.GetX1() <= a.GetX2() && a.GetY1() <= b.GetY2() &&
           b.GetY1() <= a.GetY2();
}

} // namespace

CGfxWrap* CGfxWrap::GetInstance()
{
    return g_Instance;
}
void CGfxWrap::SetInstance(CGfxWrap* wrapper)
{
    g_Instance = wrapper;
}
// Only the current wrapper is cleared, so destroying an old one after its successor was installed
// leaves the successor in place.
void CGfxWrap::ClearInstance(const CGfxWrap* wrapper)
{
    if (g_Instance == wrapper)
        g_Instance = nullptr;
}

void CGfxWrap::SetErrorSink(ErrorSink sink)
{
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

// The sink runs with SinkMutex held: calls from several threads reach it one at a time, and it
// must not call ReportError or SetErrorSink itself.
void CGfxWrap::ReportError(const std::string& message)
{
    std::lock_guard lock(SinkMutex());
    if (Sink())
        Sink()(message);
    else
        std::cerr << message;
}

// Slots for the negative reserved ids exist from the start, before SetNOFImages adds any. They
// come first in the vector: MIN_RESERVED_IMAGE has index 0, and id 0 has index
// -MIN_RESERVED_IMAGE.
CGfxWrap::CGfxWrap() : m_Slots(static_cast<size_t>(-MIN_RESERVED_IMAGE)) {}

CGfxWrap::~CGfxWrap()
{
    ClearInstance(this);
}

void CGfxWrap::SetForegroundColor(uint32_t argb)
{
    // Alpha 128 under a global alpha of 128 gives 128 * 128 / 255 = 64. The product is fixed here,
    // so a later change of the global alpha does not reach a colour already set.
    const uint32_t alpha = (argb >> 24) * m_GlobalAlpha / 255u;
    SetForegroundColorImpl(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                           static_cast<uint8_t>(argb), static_cast<uint8_t>(alpha));
}

void CGfxWrap::SetForegroundColorImpl(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    m_ForegroundColor =
        (uint32_t{alpha} << 24) | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
}

eC_Value CGfxWrap::SetLineWidth(eC_Value width)
{
    const eC_Value previous = m_LineWidth;
    // Zero, negative, infinite and NaN widths all become 0. The previous width is returned so that
    // a caller can put it back.
    m_LineWidth = std::isfinite(width) && width > 0 ? width : 0;
    return previous;
}

// --- Images ----------------------------------------------------------------------------------

CGfxWrap::ImageSlot* CGfxWrap::Slot(ImageResource_t id)
{
    if (!IsValidImageId(id))
        return nullptr;
    return &m_Slots[static_cast<size_t>(id - MIN_RESERVED_IMAGE)];
}

const CGfxWrap::ImageSlot* CGfxWrap::Slot(ImageResource_t id) const
{
    if (!IsValidImageId(id))
        return nullptr;
    return &m_Slots[static_cast<size_t>(id - MIN_RESERVED_IMAGE)];
}

bool CGfxWrap::SetNOFImages(uint32_t count)
{
    // Slots about to vanish are unloaded while the old count still makes their ids valid;
    // otherwise the backend would keep their pictures. The resize may move the slots, so pointers
    // from Slot must not be kept across this call.
    for (uint32_t id = count; id < m_NOFImages; ++id)
        UnloadImg(static_cast<ImageResource_t>(id));
    m_NOFImages = count;
    m_Slots.resize(static_cast<size_t>(-MIN_RESERVED_IMAGE) + count);
    return true;
}

bool CGfxWrap::LoadImg(const std::string& name, ImageResource_t id)
{
    if (!IsValidImageId(id)) {
        ReportError(IllegalId("LoadImg", id));
        return false;
    }
    // The old picture goes before the new one is read, so the two need not be in memory together,
    // and a failed load does not leave the old one showing.
    UnloadImg(id);
    return LoadImgImpl(name, id);
}

bool CGfxWrap::LoadImg(const CGUIImageData& image, ImageResource_t id)
{
    ImageSlot* slot = Slot(id);
    if (!slot) {
        ReportError(IllegalId("LoadImg", id));
        return false;
    }
    UnloadImg(id);
    // The product is made in 64 bits so that large sides do not wrap. A buffer that does not match
    // its width and height never reaches the backend.
    if (image.IsEmpty() || image.pixels.size() != uint64_t{image.width} * image.height * 4) {
        PutErrorImage(id, IMG_ERROR_COLORDEPTH);
        return false;
    }
    if (!CreateImage(id, image)) {
        PutErrorImage(id, IMG_ERROR_MEMORY);
        return false;
    }
    slot->width = image.width;
    slot->height = image.height;
    slot->loaded = true;
    slot->failed = false;
    // A picture loaded into one of the two error ids is also copied, to be shown in the slots of
    // later loads that fail in that way.
    if (id == IMG_ERROR_MEMORY || id == IMG_ERROR_COLORDEPTH)
        m_ErrorPictures[static_cast<size_t>(id - IMG_ERROR_MEMORY)] = image;
    return true;
}

// Decoded pixels go on to the other LoadImg, which checks them and fills the slot. An oversized
// picture shows the memory error picture; any other failure shows the colour depth one.
bool CGfxWrap::LoadImgImpl(const std::string& name, ImageResource_t id)
{
    CGUIImageData image;
    switch (CGUIImageLoader::LoadImage(name, image)) {
    case ImageDecodeResult::Ok:
        return LoadImg(image, id);
    case ImageDecodeResult::TooLarge:
        ReportError("CGfxWrap::LoadImg: image '" + name + "' is too large.\n");
        PutErrorImage(id, IMG_ERROR_MEMORY);
        return false;
    default:
        ReportError("CGfxWrap::LoadImg: image '" + name + "' cannot be read.\n");
        PutErrorImage(id, IMG_ERROR_COLORDEPTH);
        return false;
    }
}

void CGfxWrap::PutErrorImage(ImageResource_t id, ImageResource_t errorImage)
{
    ImageSlot* slot = Slot(id);
    if (!slot)
        return;
    const CGUIImageData& stored =
        m_ErrorPictures[static_cast<size_t>(errorImage - IMG_ERROR_MEMORY)];
    // A picture of its own serves as fallback, so an error can be shown before any error image was
    // loaded.
    const CGUIImageData picture = stored.IsEmpty() ? BuiltInErrorPicture() : stored;
    if (CreateImage(id, picture)) {
        slot->width = picture.width;
        slot->height = picture.height;
        slot->loaded = true;
    }
    // The failure is kept apart from loaded: after a failed load ImageExists can be true, as the
    // error picture can be drawn, while ImageLoadFailed tells the truth about the file.
    slot->failed = true;
}

bool CGfxWrap::CreateImage(ImageResource_t, const CGUIImageData&)
{
    return true;
}

void CGfxWrap::UnloadImg(ImageResource_t id)
{
    ImageSlot* slot = Slot(id);
    if (!slot) {
        ReportError(IllegalId("UnloadImg", id));
        return;
    }
    // The backend is called only for a slot that holds a picture, so unloading twice does no harm.
    // The reset also clears the failure mark.
    if (slot->loaded)
        UnloadImgImpl(id);
    *slot = ImageSlot{};
}

void CGfxWrap::UnloadImgImpl(ImageResource_t) {}

bool CGfxWrap::ImageExists(ImageResource_t id) const
{
    const ImageSlot* slot = Slot(id);
    return slot && slot->loaded;
}

bool CGfxWrap::ImageLoadFailed(ImageResource_t id) const
{
    const ImageSlot* slot = Slot(id);
    return slot && slot->failed;
}

uint64_t CGfxWrap::GetImgSize(ImageResource_t id) const
{
    const ImageSlot* slot = Slot(id);
    // Counted as RGBA in 64 bits: 100 by 50 pixels give 20,000 bytes. The resource manager hands
    // this size to its cache.
    return slot && slot->loaded ? uint64_t{slot->width} * slot->height * 4 : 0;
}

uint32_t CGfxWrap::GetImgWidth(ImageResource_t id) const
{
    if (!IsValidImageId(id)) {
        ReportError(IllegalId("GetImgWidth", id));
        return 0;
    }
    return GetImgWidthImpl(id);
}

uint32_t CGfxWrap::GetImgHeight(ImageResource_t id) const
{
    if (!IsValidImageId(id)) {
        ReportError(IllegalId("GetImgHeight", id));
        return 0;
    }
    return GetImgHeightImpl(id);
}

// The id must be valid, as the slot is used without a test; GetImgWidth checks it first. The same
// holds for the height.
uint32_t CGfxWrap::GetImgWidthImpl(ImageResource_t id) const
{
    return Slot(id)->width;
}
uint32_t CGfxWrap::GetImgHeightImpl(ImageResource_t id) const
{
    return Slot(id)->height;
}

void CGfxWrap::BlitImgExt(ImageResource_t id, uint32_t srcX, uint32_t srcY, uint32_t srcWidth,
                          uint32_t srcHeight, eC_Value destX, eC_Value destY, eC_Value destWidth,
                          eC_Value destHeight, uint8_t alpha, eC_Value angle, eC_Value rotCenterX,
                          eC_Value rotCenterY)
{
    if (!IsValidImageId(id)) {
        ReportError(IllegalId("BlitImgExt", id));
        return;
    }
    // Written as a negated comparison so that a NaN size is rejected too. An empty slot draws
    // nothing and reports nothing, unlike an illegal id.
    if (!ImageExists(id) || srcWidth == 0 || srcHeight == 0 || !(destWidth > 0) ||
        !(destHeight > 0))
        return;
    BlitImgExtImpl(id, srcX, srcY, srcWidth, srcHeight, destX, destY, destWidth, destHeight, alpha,
                   angle, rotCenterX, rotCenterY);
}

void CGfxWrap::BlitImg(ImageResource_t id, eC_Value x, eC_Value y, eC_Value width, eC_Value height,
                       bool stretch, uint8_t alpha)
{
    // The dummy id stands for no picture and is left out silently, where another invalid id would
    // be reported.
    if (id == DUMMY_IMAGE)
        return;
    const uint32_t imageWidth = GetImgWidth(id);
    const uint32_t imageHeight = GetImgHeight(id);
    if (stretch) {
        BlitImgExt(id, 0, 0, imageWidth, imageHeight, x, y, width, height, alpha);
        return;
    }
    // Without stretching the picture is cropped, not scaled: 100 pixels in a width of 60.7 give
    // 60, in 300 they give 100, and a negative or NaN width gives 0. Source and target then get
    // the same size.
    const auto fit = [](uint32_t own, eC_Value given) {
        if (!(given > 0))
            return uint32_t{0};
        return given >= static_cast<eC_Value>(own) ? own : static_cast<uint32_t>(given);
    };
    const uint32_t w = fit(imageWidth, width);
    const uint32_t h = fit(imageHeight, height);
    BlitImgExt(id, 0, 0, w, h, x, y, static_cast<eC_Value>(w), static_cast<eC_Value>(h), alpha);
}

void CGfxWrap::BlitImg(ImageResource_t id, eC_Value x, eC_Value y, uint8_t alpha)
{
    if (id == DUMMY_IMAGE)
        return;
    const uint32_t w = GetImgWidth(id);
    const uint32_t h = GetImgHeight(id);
    BlitImgExt(id, 0, 0, w, h, x, y, static_cast<eC_Value>(w), static_cast<eC_Value>(h), alpha);
}

void CGfxWrap::BlitImgExtImpl(ImageResource_t, uint32_t, uint32_t, uint32_t, uint32_t, eC_Value,
                              eC_Value, eC_Value, eC_Value, uint8_t, eC_Value, eC_Value, eC_Value)
{}

// --- Clipping --------------------------------------------------------------------------------

void CGfxWrap::SetCliprect(const CGUIRect& clip)
{
    if (!clip.IsValid()) {
        ResetCliprect();
        return;
    }
    CGUIRect cut = clip;
    // As long as the screen has no size there is nothing to cut against, and the rectangle is
    // taken as given.
    if (GetScreenWidth() != 0 && GetScreenHeight() != 0) {
        cut = clip.Intersection(GetScreenRect());
        // An invalid rectangle would mean no clipping, and GetCliprect would answer with the whole
        // screen.
        if (!cut.IsValid())
            cut = CGUIRect(0, 0, 0, 0); // set, but nothing can be drawn
    }
    m_Clip = cut;
    ApplyCliprect(m_Clip);
}

void CGfxWrap::ResetCliprect()
{
    // A default rectangle marks that no clip is set; GetCliprect then returns the screen
    // rectangle.
    m_Clip = CGUIRect();
    ApplyCliprect(m_Clip);
}

void CGfxWrap::GetCliprect(CGUIRect& clip) const
{
    clip = GetCliprect();
}

CGUIRect CGfxWrap::GetCliprect() const
{
    return m_Clip.IsValid() ? m_Clip : GetScreenRect();
}

void CGfxWrap::ApplyCliprect(const CGUIRect&) {}

// --- Invalidated region ----------------------------------------------------------------------

void CGfxWrap::InvalidateRect(const CGUIRect& rect)
{
    if (rect.IsEmpty())
        return;
    CGUIRect merged = rect;
    // The physical screen is used because a bitmap plane may be active, and its size says nothing
    // about the areas to redraw.
    if (GetPhysicalScreenWidth() != 0 && GetPhysicalScreenHeight() != 0) {
        merged = rect.Intersection(GetPhysicalScreenRect());
        if (merged.IsEmpty())
            return;
    }
    // Merging can make the grown rectangle touch one it missed before: repeat until stable.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = m_Invalidated.begin(); it != m_Invalidated.end(); ++it) {
            // With 0 to 10 and 20 to 30 stored, a new 10 to 20 in the same rows absorbs the first,
            // then the second, and ends as 0 to 30. Erasing invalidates the iterator, so the
            // search starts again from the front.
            if (Touches(*it, merged)) {
                merged = merged.Union(*it);
                m_Invalidated.erase(it);
                grew = true;
                break;
            }
        }
    }
    // No stored rectangle touches another after this, so Refresh does not draw a shared area
    // twice.
    m_Invalidated.push_back(merged);
}

bool CGfxWrap::Refresh()
{
    if (m_Invalidated.empty())
        return false;
    // The list is taken out before the hooks run: an area they invalidate while drawing waits for
    // the next Refresh and does not disturb this loop.
    const std::vector<CGUIRect> rects = std::move(m_Invalidated);
    m_Invalidated.clear();
    SetActiveBitmapPlane(SCREEN_PLANE); // the redraw is of the screen
    // The hook for areas gets the whole list in one call and sets its own clipping; without it
    // each rectangle is clipped and drawn in turn.
    if (m_RefreshAreasHook) {
        m_RefreshAreasHook(rects);
    } else {
        for (const CGUIRect& rect : rects) {
            SetCliprect(rect);
            if (m_RefreshHook)
                m_RefreshHook(rect);
        }
    }
    // Otherwise the last rectangle would go on clipping whatever is drawn next.
    ResetCliprect();
    RefreshImpl();
    return true;
}

bool CGfxWrap::RefreshImpl()
{
    return true;
}

void CGfxWrap::SetScreenSize(uint32_t width, uint32_t height)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
}

uint32_t CGfxWrap::GetVirtualScreenWidth() const
{
    // Drawing goes to the active plane, so its size counts; for an id without an entry, such as
    // the screen, the physical size is used.
    const PlaneSize* plane = Plane(m_ActivePlane);
    return plane ? plane->width : GetPhysicalScreenWidth();
}

uint32_t CGfxWrap::GetVirtualScreenHeight() const
{
    const PlaneSize* plane = Plane(m_ActivePlane);
    return plane ? plane->height : GetPhysicalScreenHeight();
}

// --- Bitmap planes ---------------------------------------------------------------------------

const CGfxWrap::PlaneSize* CGfxWrap::Plane(BitmapPlaneID_t id) const
{
    const auto it = m_Planes.find(id);
    return it == m_Planes.end() ? nullptr : &it->second;
}

CGfxWrap::BitmapPlaneID_t CGfxWrap::CreateBitmapPlane(uint32_t width, uint32_t height)
{
    // SCREEN_PLANE doubles as the failure result, as it is never the id of a created plane.
    if (width == 0 || height == 0 || width > KitGfx::kMaxImageSide ||
        height > KitGfx::kMaxImageSide)
        return SCREEN_PLANE;
    const BitmapPlaneID_t id = m_NextPlane;
    if (!CreateBitmapPlaneImpl(id, width, height))
        return SCREEN_PLANE;
    // The id is used up only after the backend has made the plane, so a failure leaves no gap and
    // no entry.
    ++m_NextPlane;
    m_Planes[id] = PlaneSize{width, height};
    return id;
}

void CGfxWrap::DeleteBitmapPlane(BitmapPlaneID_t id)
{
    if (!Plane(id))
        return;
    // Drawing moves back to the screen first, so the backend is not asked to delete the plane it
    // is drawing to.
    if (m_ActivePlane == id)
        SetActiveBitmapPlane(SCREEN_PLANE);
    DeleteBitmapPlaneImpl(id);
    m_Planes.erase(id);
}

bool CGfxWrap::BitmapPlaneExists(BitmapPlaneID_t id) const
{
    return Plane(id) != nullptr;
}

bool CGfxWrap::SetActiveBitmapPlane(BitmapPlaneID_t id)
{
    if (id != SCREEN_PLANE && !Plane(id))
        return false;
    if (id != m_ActivePlane) {
        m_ActivePlane = id;
        ActivateBitmapPlaneImpl(id);
    }
    // The clip was set for another target, perhaps of another size. It is dropped even when the
    // plane was active already.
    ResetCliprect();
    return true;
}

uint32_t CGfxWrap::GetBitmapPlaneWidth(BitmapPlaneID_t id) const
{
    const PlaneSize* plane = Plane(id);
    return plane ? plane->width : 0;
}

uint32_t CGfxWrap::GetBitmapPlaneHeight(BitmapPlaneID_t id) const
{
    const PlaneSize* plane = Plane(id);
    return plane ? plane->height : 0;
}

void CGfxWrap::BlitBitmapPlane(BitmapPlaneID_t id, eC_Value x, eC_Value y, uint8_t alpha)
{
    // A plane cannot be drawn onto itself, and an unknown id is ignored without a report.
    if (id != m_ActivePlane && Plane(id))
        BlitBitmapPlaneImpl(id, x, y, alpha);
}

bool CGfxWrap::CreateBitmapPlaneImpl(BitmapPlaneID_t, uint32_t, uint32_t)
{
    return true;
}

void CGfxWrap::DeleteBitmapPlaneImpl(BitmapPlaneID_t) {}

void CGfxWrap::ActivateBitmapPlaneImpl(BitmapPlaneID_t) {}

void CGfxWrap::BlitBitmapPlaneImpl(BitmapPlaneID_t, eC_Value, eC_Value, uint8_t) {}

CFntWrap* CGfxWrap::GetFntWrap() const
{
    return CFntWrap::GetInstance();
}
