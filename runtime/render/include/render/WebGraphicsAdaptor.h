// The adaptor of the web-server process: drawing becomes web draw commands through the web
// graphics wrapper (made with the web visualisation; this side only needs its operations).
#pragma once

#include <render/FrameStyles.h>
#include <render/GraphicsAdaptor.h>

#include <kit/GfxEnvWin.h>
#include <kit/GfxWrap.h>

#include <array>
#include <memory>

namespace Rnd {

class RenderPrimitive;

// What the web adaptor calls on the web graphics wrapper, besides the kit's operations.
class WebGraphicsWrapperAbs : public CGfxWrap, public CGfxEnvWin
{
public:
    // A line command; `dashed` marks the dashed line.
    virtual void WebLine(float x1, float y1, float x2, float y2, bool dashed) = 0;
    // A point-list command: kind 0 polyline, 1 separate lines, 2 filled triangles or fan,
    // 3 polygon (filled in the foreground colour, bordered in `colour` when it is not 0).
    virtual void PointList(const Point* points, uint32_t count, int32_t kind, uint32_t colour) = 0;
    virtual void WebRoundRect(const CGUIRect& rect, float radiusX, float radiusY, bool filled) = 0;
    virtual void WebArc(float x1, float y1, float x2, float y2, bool filled, float startAngle,
                        float endAngle) = 0;
    virtual void DrawTextObject(CGUIText& text, int32_t angle) = 0;

    // A primitive by its kind: 1 separate lines, 2 loop, 3 strip, 4 triangles, 5 triangle strip
    // (sent as its triangles), 6 fan, 7 arc record; others draw nothing.
    virtual void DrawPrimitiveKind(RenderPrimitive& primitive, int32_t kind);

    std::array<FrameStyle, 3> frameStyles{};
    bool frameStyleSent = false;
    uintptr_t deviceContext = 0;
};

// Where the web adaptor's own draw commands go (the daemon client's draw-command queue).
class WebDrawCommandSinkAbs
{
public:
    virtual ~WebDrawCommandSinkAbs() = default;
    virtual void QueueFrameStyles(const std::array<FrameStyle, 3>& styles) = 0;
    // The rectangle as 16-bit x, y, width, height (corners rounded to whole pixels).
    virtual void QueueFrame(int32_t state, int16_t x, int16_t y, int16_t width, int16_t height) = 0;
};

class WebGraphicsAdaptor final : public GraphicsAdaptor
{
public:
    WebGraphicsAdaptor(std::unique_ptr<WebGraphicsWrapperAbs> wrapper,
                       std::shared_ptr<WebDrawCommandSinkAbs> commands);
    ~WebGraphicsAdaptor() override;

    WebGraphicsWrapperAbs& Wrapper() { return *m_pWrapper; }

    void Line(float x1, float y1, float x2, float y2) override;
    void DashedLine(float x1, float y1, float x2, float y2) override;
    void Polygon(const CGUIRect& bounds, const Point* points, uint32_t count, float lineWidth,
                 uint32_t fill, uint32_t border) override;
    void Polyline(const CGUIRect& bounds, const Point* points, uint32_t count) override;
    void LineSegments(const Point* points, uint32_t count) override;
    void Rect(float x1, float y1, float x2, float y2) override;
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
    std::unique_ptr<RenderPrimitive> CreatePrimitive() override;
    void DrawPrimitive(RenderPrimitive& primitive) override;
    void BevelFrame(const CGUIRect& rect, int32_t state) override;
    bool Present(int32_t refreshKind) override;
    void CopyEnvironmentToWindow() override;
    void Refresh() override;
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
    void SuspendRefresh() override {}
    void ResumeRefresh() override {}
    void SetAntialiasing(bool) override {}
    void SetForegroundColorImpl(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) override;
    void SetCliprect(const CGUIRect& clip) override { m_pWrapper->SetCliprect(clip); }
    void ResetCliprect() override { m_pWrapper->ResetCliprect(); }
    void InvalidateRect(const CGUIRect& rect) override { m_pWrapper->InvalidateRect(rect); }
    float SetLineWidth(float width) override { return m_pWrapper->SetLineWidth(width); }
    void SetForegroundColor(uint32_t argb) override { m_pWrapper->SetForegroundColor(argb); }
    void SetFont(FontResource_t font) override;
    int32_t GetReserved() override { return 0; }
    uintptr_t GetDeviceContext() override { return m_pWrapper->deviceContext; }
    bool GetAntialiasing() override { return false; }
    uintptr_t PassThrough(uintptr_t value) override { return value; }
    float GetLineWidth() override { return m_pWrapper->GetLineWidth(); }
    void GetCliprect(CGUIRect& clip) override { m_pWrapper->GetCliprect(clip); }
    uint32_t GetScreenHeight() override { return m_pWrapper->GetScreenHeight(); }
    uint32_t GetScreenWidth() override { return m_pWrapper->GetScreenWidth(); }
    uint32_t GetForegroundColor() override { return m_pWrapper->GetForegroundColor(); }
    uint32_t GetImgWidth(ImageResource_t id) override { return m_pWrapper->GetImgWidth(id); }
    uint32_t GetImgHeight(ImageResource_t id) override { return m_pWrapper->GetImgHeight(id); }
    int32_t GetLineGap() override;
    float GetFrameThickness(int32_t state) override;

private:
    std::unique_ptr<WebGraphicsWrapperAbs> m_pWrapper;
    std::shared_ptr<WebDrawCommandSinkAbs> m_pCommands;
};

} // namespace Rnd
