// The adaptor of the headless web daemon: nothing is drawn, sizes are 0, primitives cannot be
// made. Its kit wrapper is registered as the kit's current graphics wrapper while it lives.
#pragma once

#include <render/GraphicsAdaptor.h>

#include <kit/GfxWrap.h>

namespace Rnd {

// A kit graphics wrapper that draws nothing.
class NullGraphicsWrapper : public CGfxWrap
{
public:
    void Line(eC_Value, eC_Value, eC_Value, eC_Value) override {}
    void Rect(eC_Value, eC_Value, eC_Value, eC_Value) override {}
    // Declaring this override hides the base's other FilledRect overloads; the using line that
    // follows makes them callable on this type again.
    void FilledRect(eC_Value, eC_Value, eC_Value, eC_Value) override {}
    void Ellipse(eC_Value, eC_Value, eC_Value, eC_Value, bool) override {}
    using CGfxWrap::FilledRect;
    void SetForegroundColorImpl(uint8_t, uint8_t, uint8_t, uint8_t) override {}
    // The size is dropped, not stored: after SetScreenSize(800, 480) the four size getters still
    // return 0, so code that divides by a screen size must allow for zero.
    void SetScreenSize(uint32_t, uint32_t) override {}
    uint32_t GetPhysicalScreenWidth() const override { return 0; }
    uint32_t GetPhysicalScreenHeight() const override { return 0; }
    uint32_t GetVirtualScreenWidth() const override { return 0; }
    uint32_t GetVirtualScreenHeight() const override { return 0; }
    void SetCliprect(const CGUIRect&) override {}
    // This override does not go through RefreshImpl, so the two results are independent: false
    // from here, true from there.
    bool Refresh() override { return false; }
    bool RefreshImpl() override { return true; }
    // Says yes for every id, loaded or not, while the size getters report 0. A caller that passes
    // this check must still cope with a 0 x 0 image.
    bool ImageExists(ImageResource_t) const override { return true; }
    bool SetNOFImages(uint32_t) override { return false; }
    uint64_t GetImgSize(ImageResource_t) const override { return 0; }
    // The wrapper's own added operation: nothing.
    virtual void CopyToWindow() {}

protected:
    // Reports success without opening the file, so a wrong path is not noticed here.
    bool LoadImgImpl(const std::string&, ImageResource_t) override { return true; }
    bool CreateImage(ImageResource_t, const CGUIImageData&) override { return true; }
    void UnloadImgImpl(ImageResource_t) override {}
    uint32_t GetImgWidthImpl(ImageResource_t) const override { return 0; }
    uint32_t GetImgHeightImpl(ImageResource_t) const override { return 0; }
};

// Drawing calls end in empty bodies. Only the clip reset and read, invalidation, setting the line
// width and reading the foreground colour are passed on to m_Wrapper, so those answers come from
// the wrapper's state and not from constants.
class NullGraphicsAdaptor : public GraphicsAdaptor
{
public:
    // With `install`, the wrapper becomes the kit's current graphics wrapper until destruction.
    explicit NullGraphicsAdaptor(bool install = true);
    // The body runs before the members are destroyed, so m_Wrapper still exists while an installed
    // wrapper is withdrawn from the kit.
    ~NullGraphicsAdaptor() override;

    // The reference points into this adaptor and must not be kept beyond its lifetime.
    NullGraphicsWrapper& Wrapper() { return m_Wrapper; }

    void Line(float, float, float, float) override {}
    void DashedLine(float, float, float, float) override {}
    void Polygon(const CGUIRect&, const Point*, uint32_t, float, uint32_t, uint32_t) override {}
    void Polyline(const CGUIRect&, const Point*, uint32_t) override {}
    void LineSegments(const Point*, uint32_t) override {}
    void Rect(float, float, float, float) override {}
    void FilledRect(float, float, float, float) override {}
    void RoundRect(const CGUIRect&, float, float) override {}
    void FilledRoundRect(const CGUIRect&, float, float, uint32_t, uint32_t) override {}
    void Ellipse(float, float, float, float, bool) override {}
    void Arc(float, float, float, float, bool, float, float) override {}
    void FilledEllipse(const CGUIRect&, float, uint32_t, uint32_t) override {}
    void DrawTextObjectRotated(CGUIText&, int32_t) override {}
    void DrawTextObject(CGUIText&) override {}
    void RefreshTextObject(CGUIText&) override {}
    // Throws a standard exception without text.
    std::unique_ptr<RenderPrimitive> CreatePrimitive() override;
    // CreatePrimitive of this adaptor throws, so a primitive that arrives here was made elsewhere;
    // it is left untouched.
    void DrawPrimitive(RenderPrimitive&) override {}
    void BevelFrame(const CGUIRect&, int32_t) override {}
    // Reports success for every refresh kind although no frame is shown, so callers carry on as
    // after a normal present.
    bool Present(int32_t) override { return true; }
    void CopyEnvironmentToWindow() override {}
    void Refresh() override {}
    void BlitImgExt(ImageResource_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float,
                    float, uint8_t, float, float, float) override
    {}
    void BlitImgInRect(ImageResource_t, const CGUIRect&, const CGUIRect&, uint8_t) override {}
    void BlitImgAt(ImageResource_t, const CGUIRect&, bool, uint8_t) override {}
    void BlitImg(ImageResource_t, float, float, float, float, bool, uint8_t) override {}
    void GetTextExtent(const std::string& text, float& width, float& height) override;
    void Text(float x, float y, const std::string& text) override;
    void SuspendRefresh() override {}
    void ResumeRefresh() override {}
    void SetAntialiasing(bool) override {}
    void SetForegroundColorImpl(uint8_t, uint8_t, uint8_t, uint8_t) override {}
    // The clip does not reach the wrapper, so GetCliprect reports the wrapper's own clip and not
    // the one passed here.
    void SetCliprect(const CGUIRect&) override {}
    void ResetCliprect() override { m_Wrapper.ResetCliprect(); }
    void InvalidateRect(const CGUIRect& rect) override { m_Wrapper.InvalidateRect(rect); }
    // The previous width comes from the wrapper, whereas GetLineWidth is a fixed 0: after
    // SetLineWidth(3) it still returns 0. To restore a width, use the value returned here.
    float SetLineWidth(float width) override { return m_Wrapper.SetLineWidth(width); }
    void SetForegroundColor(uint32_t) override {}
    void SetFont(FontResource_t font) override;
    int32_t GetReserved() override { return 0; }
    uintptr_t GetDeviceContext() override { return 0; }
    bool GetAntialiasing() override { return false; }
    // The argument is not handed back: PassThrough(7) returns 0.
    uintptr_t PassThrough(uintptr_t) override { return 0; }
    float GetLineWidth() override { return 0; }
    void GetCliprect(CGUIRect& clip) override { m_Wrapper.GetCliprect(clip); }
    uint32_t GetScreenHeight() override { return 0; }
    uint32_t GetScreenWidth() override { return 0; }
    // SetForegroundColor on this adaptor is dropped, so a colour set through it cannot be read
    // back here.
    uint32_t GetForegroundColor() override { return m_Wrapper.GetForegroundColor(); }
    uint32_t GetImgWidth(ImageResource_t) override { return 0; }
    uint32_t GetImgHeight(ImageResource_t) override { return 0; }
    int32_t GetLineGap() override;
    // Zero for every state, so a layout that insets its content by the frame keeps the full area:
    // 100 pixels wide stays 100.
    float GetFrameThickness(int32_t) override { return 0; }

private:
    // Held by value and declared first, so it is built before m_Installed and destroyed after it.
    NullGraphicsWrapper m_Wrapper;
    bool m_Installed;
};

} // namespace Rnd
