/*
 * Draws an image over an optional background, either of which may blink, and lets the user pan and
 * zoom it. Draw calls LoadImage, which requests the resource, reads its size and runs Layout to
 * set the starting view and displayed size. Pan and Zoom then move or resize m_View, the part of
 * the image, in image pixels, that the next Draw blits. Zoom also relies on the m_DrawnRect left
 * behind by Draw, so it does nothing before the first one. While an animation runs, DoAnimate
 * repeats Zoom in small steps around a fixed point.
 */
#include <controls/ControlBase.h>
#include <controls/HalfSecondTicker.h>
#include <controls/ImageElement.h>

#include <render/GraphicsFacade.h>

#include <kit/GUIObject.h>
#include <kit/GUIResourceManager.h>

#include <algorithm>

namespace Controls {

namespace {

constexpr int32_t ImageElementKind = 1;

} // namespace

ImageElement::ImageElement(ControlBase* owner, Element* bound, const ImageSettings& settings)
    : TimedElement(owner, bound, ImageElementKind), m_Settings(settings)
{}

ImageElement::~ImageElement()
{
    StopAnimationTimer();
    ReleaseImages();
}

// Frees the old image while m_Settings still holds its id, because nothing else records what was
// requested. The new image is not requested here: the cleared flag and m_ReloadImage leave that,
// and the new layout, to LoadImage.
void ImageElement::SetImage(int32_t imageId, bool redraw)
{
    if (m_Settings.imageId != 0 && m_ImageLoaded)
        CGUIResourceManager::Instance().FreeImageResource(m_Settings.imageId);
    m_ImageLoaded = false;
    m_Settings.imageId = imageId;
    m_ReloadImage = true;
    if (redraw)
        m_Owner->GetOwner()->InvalidateArea();
}

void ImageElement::ReleaseImages()
{
    auto& manager = CGUIResourceManager::Instance();
    if (m_ImageLoaded)
        manager.FreeImageResource(m_Settings.imageId);
    if (m_BlinkImageLoaded)
        manager.FreeImageResource(m_Settings.blinkImageId);
    // With the flags cleared a second call frees nothing, so one request is never given back
    // twice.
    m_ImageLoaded = false;
    m_BlinkImageLoaded = false;
}

bool ImageElement::IsBlank() const
{
    // A fully transparent background colour still counts as a background here; only the
    // NoBackground option rules it out.
    return (m_Settings.options & ImageSettings::NoBackground) && m_Settings.imageId == 0;
}

void ImageElement::Activate()
{
    // Draw takes the blink phase from this same ticker, so an object without a blink option has no
    // need to be added.
    if (m_Settings.options & (ImageSettings::BlinkImage | ImageSettings::BlinkBackground))
        HalfSecondTicker::Shared().Add(m_Owner->GetOwner());
}

void ImageElement::Relayout()
{
    const bool blink =
        (m_Settings.options & ImageSettings::BlinkImage) && HalfSecondTicker::Shared().GetPhase();
    // An image that is not loaded yet has no size to lay out; LoadImage runs Layout itself once
    // the size is known.
    if (blink ? m_BlinkImageLoaded : m_ImageLoaded)
        Layout();
}

bool ImageElement::LoadImage(int32_t imageId, bool blink)
{
    bool& loaded = blink ? m_BlinkImageLoaded : m_ImageLoaded;
    // Leaving early matters for more than speed: Layout below resets the view, so running it on
    // each draw would undo any pan or zoom.
    if (loaded && !m_ReloadImage)
        return imageId != 0;
    if (imageId == 0)
        return false;
    // A reload of a requested image must not count a second user.
    if (!loaded)
        CGUIResourceManager::Instance().RequestImageResource(imageId);
    m_ReloadImage = false;
    loaded = true;
    m_ImageHeight = Rnd::GraphicsFacade::Gfx().GetImgHeight(imageId);
    m_ImageWidth = Rnd::GraphicsFacade::Gfx().GetImgWidth(imageId);
    Layout();
    return true;
}

// With fit mode 0, an image larger than the object on either axis keeps its natural size and is
// cropped: 300x100 in a 200x150 object gives a 200x100 view. Otherwise the view is the whole
// image, and a non-zero fit mode scales the displayed size to the object with its proportions
// kept.
void ImageElement::Layout()
{
    const auto w = static_cast<float>(m_ImageWidth);
    const auto h = static_cast<float>(m_ImageHeight);
    m_DisplayedWidth = w;
    m_DisplayedHeight = h;
    const CGUIObject* object = m_Owner->GetOwner();
    const float rw = object->GetWidth();
    const float rh = object->GetHeight();
    if (m_Settings.fitMode == 0 && (rw < w || rh < h)) {
        m_Zoomed = true;
        m_Offset = CGUIRect(0, 0, w, h);
        m_View = CGUIRect(0, 0, std::min(w, rw), std::min(h, rh));
    } else {
        m_Zoomed = false;
        m_View = CGUIRect(0, 0, w, h);
        m_Offset = m_View;
        if (m_Settings.fitMode != 0) {
            if (w == 0 || h == 0) {
                m_DisplayedWidth = rw;
                m_DisplayedHeight = rh;
            } else {
                const float scale = std::min(rw / w, rh / h);
                m_DisplayedWidth = w * scale;
                m_DisplayedHeight = h * scale;
            }
            // m_Zoom counts image pixels per displayed pixel: an image 200 wide shown 400 wide
            // gives 0.5. The test avoids a division by zero when the object has no width.
            if (m_DisplayedWidth > 0)
                m_Zoom = m_InitialZoom = w / m_DisplayedWidth;
        }
    }
    if (rw > w && rh > h)
        m_SmallImage = true;
    // FinishZoomOut returns to these values, and Zoom compares the displayed size with them to set
    // m_Zoomed.
    m_InitialView = m_View;
    m_InitialOffset = m_Offset;
    m_InitialDisplayedWidth = m_DisplayedWidth;
    m_InitialDisplayedHeight = m_DisplayedHeight;
}

// Centres the displayed size on each axis where it fits and fills the whole axis where it does
// not. A displayed width of 40 in a rectangle from 0 to 100 gives 30 to 70.
CGUIRect ImageElement::Destination(const CGUIRect& rect) const
{
    float x1 = rect.GetX1();
    float y1 = rect.GetY1();
    float x2 = rect.GetX2();
    float y2 = rect.GetY2();
    if (m_DisplayedWidth <= rect.GetWidth()) {
        x1 += (rect.GetWidth() - m_DisplayedWidth) / 2;
        x2 = x1 + m_DisplayedWidth;
    }
    if (m_DisplayedHeight <= rect.GetHeight()) {
        y1 += (rect.GetHeight() - m_DisplayedHeight) / 2;
        y2 = y1 + m_DisplayedHeight;
    }
    return CGUIRect(x1, y1, x2, y2);
}

bool ImageElement::Draw()
{
    const CGUIRect rect = InnerRect();
    if (rect.GetX2() < rect.GetX1() || rect.GetY2() < rect.GetY1())
        return false;
    const bool phase = HalfSecondTicker::Shared().GetPhase();
    bool drew = false;
    if ((m_Settings.options & ImageSettings::NoBackground) == 0) {
        uint32_t colour = m_Settings.background;
        if ((m_Settings.options & ImageSettings::BlinkBackground) && phase)
            colour = m_Settings.blinkBackground;
        if ((colour & 0xFF000000u) != 0) {
            Graphics::DrawRectangle(Rnd::GraphicsFacade::Gfx(), rect, ApplyElementAlpha(colour),
                                    1.0f);
            drew = true;
        }
    }
    const bool blink = (m_Settings.options & ImageSettings::BlinkImage) && phase;
    const int32_t imageId = blink ? m_Settings.blinkImageId : m_Settings.imageId;
    if (!LoadImage(imageId, blink))
        return drew;
    const CGUIRect destination = Destination(rect);
    Rnd::GraphicsFacade::Gfx().BlitImgExtRect(imageId, m_View, destination, m_Alpha);
    // Zoom converts its point through this rectangle, so it has to match what was just blitted.
    m_DrawnRect = destination;
    return true;
}

// Expresses the whole image relative to the view's corner: a view starting at (30, 20) in a
// 200x100 image gives (-30, -20, 170, 80). Run it after each change of m_View to keep the two in
// step.
void ImageElement::UpdateOffset()
{
    const auto w = static_cast<float>(m_ImageWidth);
    const auto h = static_cast<float>(m_ImageHeight);
    m_Offset = CGUIRect(-m_View.GetX1(), -m_View.GetY1(), w - m_View.GetX1(), h - m_View.GetY1());
}

// Bit 1 moves the view right, 2 left, 4 down and 8 up; 1 wins over 2, and 4 over 8. The view keeps
// its size and stops at the image edge: with width 200, view width 100, left 80 and a step of 30,
// left becomes 100. Returns false if it already stood at the edge.
bool ImageElement::Pan(uint32_t directions, uint32_t dx, uint32_t dy)
{
    const float vw = m_View.GetWidth();
    const float vh = m_View.GetHeight();
    // The distances come in displayed pixels; at a zoom of 0.5, a drag of 10 moves the view by 5
    // image pixels.
    const float sx = static_cast<float>(dx) * m_Zoom;
    const float sy = static_cast<float>(dy) * m_Zoom;
    const auto w = static_cast<float>(m_ImageWidth);
    const auto h = static_cast<float>(m_ImageHeight);
    float left = m_View.GetX1();
    float top = m_View.GetY1();
    bool moved = false;
    if (directions & 1u) {
        if (w - left > vw) {
            left = w - left - sx < vw ? w - vw : left + sx;
            moved = true;
        }
    } else if (directions & 2u) {
        if (left > 0) {
            left = sx - left > 0 ? 0 : left - sx;
            moved = true;
        }
    }
    if (directions & 4u) {
        if (h - top > vh) {
            top = h - top - sy < vh ? h - vh : top + sy;
            moved = true;
        }
    } else if (directions & 8u) {
        if (top > 0) {
            top = sy - top > 0 ? 0 : top - sy;
            moved = true;
        }
    }
    if (moved) {
        m_View = CGUIRect(left, top, left + vw, top + vh);
        UpdateOffset();
    }
    return moved;
}

// A factor above 1 enlarges the view and so zooms out; one below 1 zooms in. Returns false, with
// nothing changed, for a factor of 1 or when the limit in that direction has been reached.
bool ImageElement::Zoom(float x, float y, float factor)
{
    if (factor == 1.0f || (factor > 1 && m_ZoomOutLimit) || (factor < 1 && m_ZoomInLimit))
        return false;
    const float vw = m_View.GetWidth();
    const float vh = m_View.GetHeight();
    const float drawnWidth = m_DrawnRect.GetWidth();
    const float drawnHeight = m_DrawnRect.GetHeight();
    // Nothing drawn yet, or an empty view: there is no point to zoom around.
    if (!(vw > 0 && vh > 0 && drawnWidth > 0 && drawnHeight > 0 && factor > 0))
        return false;
    const auto w = static_cast<float>(m_ImageWidth);
    const auto h = static_cast<float>(m_ImageHeight);
    const float px = (x - m_DrawnRect.GetX1()) * vw / drawnWidth;
    const float py = (y - m_DrawnRect.GetY1()) * vh / drawnHeight;
    float nw = factor * vw;
    float nh = factor * vh;
    const bool exceedsX = nw > w;
    const bool exceedsY = nh > h;
    // The limit is the factor at which the view just covers the image on that axis. For a 100x50
    // view of a 150x60 image and factor 2 they are 1.5 and 1.2, and the larger, 1.5, is applied to
    // the displayed size.
    const float limX = exceedsX ? w / vw : 1;
    const float limY = exceedsY ? h / vh : 1;
    m_ZoomOutLimit = exceedsX && exceedsY;
    float applied = factor;
    if (!m_SmallImage && exceedsX && exceedsY)
        applied = factor < 1 ? std::min(limX, limY) : std::max(limX, limY);
    const float previousWidth = m_DisplayedWidth;
    m_DisplayedWidth /= applied;
    m_DisplayedHeight /= applied;
    if (m_SmallImage) {
        // Never drawn below its natural size.
        if (w > m_DisplayedWidth && h > m_DisplayedHeight) {
            m_DisplayedWidth = w;
            m_DisplayedHeight = h;
            applied = previousWidth / w;
        } else {
            m_ZoomOutLimit = false;
        }
    }
    const CGUIObject* object = m_Owner->GetOwner();
    if (object->GetHeight() > m_DisplayedHeight)
        nh = h;
    if (object->GetWidth() > m_DisplayedWidth)
        nw = w;
    // Keeps the image point under (x, y) in place: with left 0, view width 100, px 40 and factor
    // 0.5, left becomes 20, and the point still lies 40 percent across the new 50 wide view.
    float left = m_View.GetX1() + px - factor * px;
    if (left < 0)
        left = 0;
    else if (left + nw >= w)
        left = w - nw;
    float top = m_View.GetY1() + py - factor * py;
    if (top < 0)
        top = 0;
    else if (top + nh >= h)
        top = h - nh;
    m_View = CGUIRect(left, top, left + nw, top + nh);
    UpdateOffset();
    m_Zoomed = m_DisplayedWidth != m_InitialDisplayedWidth &&
               m_DisplayedHeight != m_InitialDisplayedHeight;
    m_Zoom *= applied;
    m_ZoomInLimit = m_Zoom <= ZoomInLimit;
    return true;
}

bool ImageElement::StartZoomAnimation(float x, float y, int32_t mode)
{
    m_TargetX = x;
    m_TargetY = y;
    m_AnimationMode = mode;
    StartAnimationTimer(ZoomAnimationPeriodMs);
    return true;
}

void ImageElement::StopAnimation()
{
    if (IsAnimating()) {
        StopAnimationTimer();
        m_Decay = 1.0f;
    }
}

// Ends a zoom-out exactly on the starting size, since the steps need not land on it. The current
// corner is kept but pulled back inside the image: with width 200, starting view width 100 and
// left 130, left becomes 100.
void ImageElement::FinishZoomOut()
{
    const auto w = static_cast<float>(m_ImageWidth);
    const auto h = static_cast<float>(m_ImageHeight);
    const float iw = m_InitialView.GetWidth();
    const float ih = m_InitialView.GetHeight();
    float left = m_View.GetX1();
    float top = m_View.GetY1();
    if (left + iw > w)
        left = w - iw;
    if (top + ih > h)
        top = h - ih;
    m_View = CGUIRect(left, top, left + iw, top + ih);
    UpdateOffset();
    m_DisplayedWidth = m_InitialDisplayedWidth;
    m_DisplayedHeight = m_InitialDisplayedHeight;
    m_Zoom = m_InitialZoom;
    StopAnimationTimer();
    m_AnimationMode = NoZoomAnimation;
    m_ZoomOutLimit = false;
    m_Zoomed = false;
}

void ImageElement::DoAnimate(uint32_t)
{
    switch (m_AnimationMode) {
    case ZoomingIn:
        // m_Decay multiplies up the steps taken, so the animation ends by the time the view would
        // be half as large. With a step of 0.8 it reads 0.8, 0.64, 0.512, then 0.41: three zooms,
        // and the fourth tick only stops the timer.
        m_Decay *= ZoomInStep;
        if (m_Decay <= 0.5f) {
            StopAnimationTimer();
            m_Decay = 1.0f;
            m_AnimationMode = NoZoomAnimation;
            return;
        }
        Zoom(m_TargetX, m_TargetY, ZoomInStep);
        m_Owner->GetOwner()->InvalidateArea();
        break;
    case ZoomingOut:
        Zoom(m_TargetX, m_TargetY, ZoomOutStep);
        if (m_InitialDisplayedWidth >= m_DisplayedWidth || m_ZoomOutLimit)
            FinishZoomOut();
        m_Owner->GetOwner()->InvalidateArea();
        break;
    default:
        StopAnimation();
        break;
    }
}

} // namespace Controls
