// The image element: one image (or, in the blink phase, a second one) over an optional
// background, shown at its natural size cut to the control or fitted into it.
#pragma once

#include <controls/ImageHelpers.h>

#include <kit/GUIRect.h>

#include <cstdint>

namespace Controls {

struct ImageSettings
{
    enum Options : uint8_t
    {
        BlinkImage = 0x02,
        NoBackground = 0x04,
        BlinkBackground = 0x08,
    };

    int32_t imageId = 0; // a kit image; 0 none
    int32_t blinkImageId = 0;
    uint8_t options = 0;
    uint32_t background = 0;
    uint32_t blinkBackground = 0;
    // 0 natural size cut to the control; otherwise fitted with its aspect kept.
    uint8_t fitMode = 0;
};

class ImageElement final : public TimedElement, public ImageCheckTargetAbs
{
public:
    ImageElement(ControlBase* owner, Element* bound, const ImageSettings& settings);
    ~ImageElement() override;

    bool Draw() override;
    void Activate() override;
    void Relayout() override;
    void DoAnimate(uint32_t) override {}

    // Frees the previous image; the new one is requested at the next drawing.
    void SetImage(int32_t imageId, bool redraw) override;
    bool IsCheckPending() const override { return m_CheckPending; }
    void SetCheckPending(bool pending) override { m_CheckPending = pending; }
    void ReleaseImages();
    bool IsBlank() const;
    bool IsZoomed() const { return m_Zoomed; }
    bool IsNaturalSize() const override { return m_NaturalSize; }
    void SetNaturalSize(bool natural) { m_NaturalSize = natural; }
    uint32_t GetNaturalWidth(int32_t) const override { return m_ImageWidth; }
    uint32_t GetNaturalHeight(int32_t) const override { return m_ImageHeight; }
    uint32_t GetDisplayedWidth() const { return static_cast<uint32_t>(m_DisplayedWidth); }
    uint32_t GetDisplayedHeight() const { return static_cast<uint32_t>(m_DisplayedHeight); }
    float GetDisplayedWidthF() const { return m_DisplayedWidth; }
    float GetZoom() const { return m_Zoom; }
    const CGUIRect& GetView() const { return m_View; }
    const CGUIRect& GetDrawnRect() const { return m_DrawnRect; }
    bool IsSmallImage() const { return m_SmallImage; }

private:
    bool LoadImage(int32_t imageId, bool blink);
    void Layout();
    // The displayed size centred in the rectangle, cut to it where larger.
    CGUIRect Destination(const CGUIRect& rect) const;

    ImageSettings m_Settings;
    CGUIRect m_View{0, 0, 0, 0};
    CGUIRect m_InitialView{0, 0, 0, 0};
    CGUIRect m_DrawnRect;
    CGUIRect m_Offset{0, 0, 0, 0};
    CGUIRect m_InitialOffset{0, 0, 0, 0};
    uint32_t m_ImageWidth = 0;
    uint32_t m_ImageHeight = 0;
    float m_DisplayedWidth = 0;
    float m_DisplayedHeight = 0;
    float m_InitialDisplayedWidth = 0;
    float m_InitialDisplayedHeight = 0;
    float m_Zoom = 1.0f;
    float m_InitialZoom = 1.0f;
    bool m_ImageLoaded = false;
    bool m_BlinkImageLoaded = false;
    bool m_ReloadImage = false;
    bool m_Zoomed = false;
    bool m_SmallImage = false;
    bool m_CheckPending = false;
    bool m_NaturalSize = false;
};

} // namespace Controls
