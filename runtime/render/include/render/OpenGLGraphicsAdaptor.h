// The adaptor of the GUI run modes: everything goes to the runtime's OpenGL graphics wrapper.
#pragma once

#include <render/GraphicsAdaptor.h>
#include <render/OpenGLGraphicsWrapper.h>

namespace Rnd {

// Gives the GUI run modes their drawing interface by passing calls on to one wrapper held by
// value. Part of the calls are forwarded inline here, the rest are only declared. The adaptor has
// no drawing state of its own: clip, foreground colour, line width, antialiasing and refresh
// suppression live in the wrapper, so a change made through Wrapper() shows here at once. Set that
// state before the drawing call that depends on it.
class OpenGLGraphicsAdaptor final : public GraphicsAdaptor
{
public:
    explicit OpenGLGraphicsAdaptor(std::shared_ptr<Platform::Gui::RuntimeWindowAbs> window);
    ~OpenGLGraphicsAdaptor() override;

    // The reference points into this object, so it must not be kept beyond the adaptor's lifetime.
    OpenGLGraphicsWrapper& Wrapper() { return m_Wrapper; }

    void Line(float x1, float y1, float x2, float y2) override;
    // A line from (0, 0) to (20, 10) is measured along x, as 20 >= 10, and so divides into four
    // stretches of 5 pixels.
    void DashedLine(float x1, float y1, float x2, float y2) override;
    void Polygon(const CGUIRect& bounds, const Point* points, uint32_t count, float lineWidth,
                 uint32_t fill, uint32_t border) override;
    void Polyline(const CGUIRect& bounds, const Point* points, uint32_t count) override;
    void LineSegments(const Point* points, uint32_t count) override;
    void Rect(float x1, float y1, float x2, float y2) override;
    // The end coordinates are exclusive: (10, 10, 14, 12) covers x 10 to 13 and y 10 to 11, 8
    // pixels.
    void FilledRect(float x1, float y1, float x2, float y2) override;
    void RoundRect(const CGUIRect& rect, float radiusX, float radiusY) override;
    void FilledRoundRect(const CGUIRect& rect, float radiusX, float radiusY, uint32_t fill,
                         uint32_t border) override;
    void Ellipse(float x1, float y1, float x2, float y2, bool filled) override;
    void Arc(float x1, float y1, float x2, float y2, bool filled, float startAngle,
             float endAngle) override;
    void FilledEllipse(const CGUIRect& rect, float lineWidth, uint32_t fill,
                       uint32_t border) override;
    void DrawTextObjectRotated(CGUIText& text, int32_t angle) override;
    void DrawTextObject(CGUIText& text) override;
    void RefreshTextObject(CGUIText& text) override;
    // The caller owns the result; DrawPrimitive only borrows it. A primitive carries no colour, so
    // the foreground colour must be set before it is drawn.
    std::unique_ptr<RenderPrimitive> CreatePrimitive() override;
    void DrawPrimitive(RenderPrimitive& primitive) override;
    void BevelFrame(const CGUIRect& rect, int32_t state) override;
    bool Present(int32_t refreshKind) override;
    void CopyEnvironmentToWindow() override;
    void Refresh() override;
    // A 64 x 64 source drawn at 64 x 64 with angle 0 can join the batch; drawn at 128 x 128 it
    // forces the batch out first.
    void BlitImgExt(ImageResource_t id, uint32_t srcX, uint32_t srcY, uint32_t srcWidth,
                    uint32_t srcHeight, float destX, float destY, float destWidth, float destHeight,
                    uint8_t alpha, float angle, float rotCentreX, float rotCentreY) override;
    void BlitImgInRect(ImageResource_t id, const CGUIRect& source, const CGUIRect& destination,
                       uint8_t alpha) override;
    void BlitImgAt(ImageResource_t id, const CGUIRect& rect, bool stretch, uint8_t alpha) override;
    void BlitImg(ImageResource_t id, float x, float y, float width, float height, bool stretch,
                 uint8_t alpha) override;
    void GetTextExtent(const std::string& text, float& width, float& height) override;
    void Text(float x, float y, const std::string& text) override;
    // A flag, not a counter: after two suspends, a single ResumeRefresh turns refreshing on again.
    // Resuming only clears the flag and redraws nothing itself.
    void SuspendRefresh() override { m_Wrapper.suppressRefresh = true; }
    void ResumeRefresh() override { m_Wrapper.suppressRefresh = false; }
    void SetAntialiasing(bool on) override { m_Wrapper.antialiasing = on; }
    void SetForegroundColorImpl(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) override;
    void SetCliprect(const CGUIRect& clip) override { m_Wrapper.SetCliprect(clip); }
    void ResetCliprect() override { m_Wrapper.ResetCliprect(); }
    // Up to 50 rectangles stay separate for a refresh; with 51 the whole screen is redrawn.
    void InvalidateRect(const CGUIRect& rect) override { m_Wrapper.InvalidateRect(rect); }
    float SetLineWidth(float width) override { return m_Wrapper.SetLineWidth(width); }
    void SetForegroundColor(uint32_t argb) override { m_Wrapper.SetForegroundColor(argb); }
    void SetFont(FontResource_t font) override;
    int32_t GetReserved() override { return 0; }
    uintptr_t GetDeviceContext() override { return m_Wrapper.GetDeviceContext(); }
    bool GetAntialiasing() override { return m_Wrapper.antialiasing; }
    // Hands the value back unchanged, without reaching the wrapper.
    uintptr_t PassThrough(uintptr_t value) override { return value; }
    float GetLineWidth() override { return m_Wrapper.GetLineWidth(); }
    void GetCliprect(CGUIRect& clip) override { m_Wrapper.GetCliprect(clip); }
    uint32_t GetScreenHeight() override { return m_Wrapper.GetScreenHeight(); }
    uint32_t GetScreenWidth() override { return m_Wrapper.GetScreenWidth(); }
    uint32_t GetForegroundColor() override { return m_Wrapper.GetForegroundColor(); }
    uint32_t GetImgWidth(ImageResource_t id) override { return m_Wrapper.GetImgWidth(id); }
    uint32_t GetImgHeight(ImageResource_t id) override { return m_Wrapper.GetImgHeight(id); }
    int32_t GetLineGap() override;
    float GetFrameThickness(int32_t state) override { return m_Wrapper.GetFrameThickness(state); }

private:
    OpenGLGraphicsWrapper m_Wrapper;
};

} // namespace Rnd
