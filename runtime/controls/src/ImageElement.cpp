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
    ReleaseImages();
}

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
    m_ImageLoaded = false;
    m_BlinkImageLoaded = false;
}

bool ImageElement::IsBlank() const
{
    return (m_Settings.options & ImageSettings::NoBackground) && m_Settings.imageId == 0;
}

void ImageElement::Activate()
{
    if (m_Settings.options & (ImageSettings::BlinkImage | ImageSettings::BlinkBackground))
        HalfSecondTicker::Shared().Add(m_Owner->GetOwner());
}

void ImageElement::Relayout()
{
    const bool blink =
        (m_Settings.options & ImageSettings::BlinkImage) && HalfSecondTicker::Shared().GetPhase();
    if (blink ? m_BlinkImageLoaded : m_ImageLoaded)
        Layout();
}

bool ImageElement::LoadImage(int32_t imageId, bool blink)
{
    bool& loaded = blink ? m_BlinkImageLoaded : m_ImageLoaded;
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
            if (m_DisplayedWidth > 0)
                m_Zoom = m_InitialZoom = w / m_DisplayedWidth;
        }
    }
    if (rw > w && rh > h)
        m_SmallImage = true;
    m_InitialView = m_View;
    m_InitialOffset = m_Offset;
    m_InitialDisplayedWidth = m_DisplayedWidth;
    m_InitialDisplayedHeight = m_DisplayedHeight;
}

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
    m_DrawnRect = destination;
    return true;
}

} // namespace Controls
