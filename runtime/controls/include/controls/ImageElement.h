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
    // The zoom animations' step, every 40 ms while one runs.
    void DoAnimate(uint32_t elapsedMs) override;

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

    enum AnimationMode : int32_t
    {
        ZoomingIn = 0,
        ZoomingOut = 1,
        NoZoomAnimation = 2,
    };
    static constexpr uint32_t ZoomAnimationPeriodMs = 40;
    static constexpr float ZoomInStep = 0.85f;
    static constexpr float ZoomOutStep = 1.15f;
    // Five times magnified at most.
    static constexpr float ZoomInLimit = 0.2f;

    // Moves the view by screen distances: bit 0 right (else bit 1 left), bit 2 down (else bit 3
    // up), never beyond the image's edges. True when it moved.
    bool Pan(uint32_t directions, uint32_t dx, uint32_t dy);
    // Around the screen point: a factor above 1 shows more of the image, below 1 magnifies.
    bool Zoom(float x, float y, float factor);
    bool AnimateZoomIn(float x, float y) { return StartZoomAnimation(x, y, ZoomingIn); }
    bool AnimateZoomOut(float x, float y) { return StartZoomAnimation(x, y, ZoomingOut); }
    void StopAnimation();
    int32_t GetAnimationMode() const { return m_AnimationMode; }
    bool IsZoomInLimit() const { return m_ZoomInLimit; }
    bool IsZoomOutLimit() const { return m_ZoomOutLimit; }

private:
    bool LoadImage(int32_t imageId, bool blink);
    void Layout();
    void UpdateOffset();
    bool StartZoomAnimation(float x, float y, int32_t mode);
    void FinishZoomOut();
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
    bool m_ZoomOutLimit = false;
    bool m_ZoomInLimit = false;
    float m_TargetX = 0;
    float m_TargetY = 0;
    float m_Decay = 1.0f;
    int32_t m_AnimationMode = NoZoomAnimation;
};

} // namespace Controls
