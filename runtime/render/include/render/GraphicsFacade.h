// The process-wide way to the installed graphics adaptor. All drawing of the runtime's own code
// goes through GraphicsFacade::Gfx() (drawing) and GraphicsFacade::Fnt() (text). Operations may
// only be called between Init and Exit (the render model exists for the whole main loop); they
// do not check for an adaptor. GUI thread only.
#pragma once

#include <render/GraphicsAdaptor.h>

#include <memory>

namespace Rnd {

class DrawRenderer
{
public:
    void SetCliprect(const CGUIRect& clip);
    void GetCliprect(CGUIRect& clip);
    void CopyEnvironmentToWindow();
    uint32_t GetScreenWidth();
    uint32_t GetScreenHeight();
    void SetAntialiasing(bool on);
    bool GetAntialiasing();
    void InvalidateRect(const CGUIRect& rect);
    // Safe to queue from other threads' tasks: once the facade has exited they do nothing.
    void SuspendRefresh();
    void ResumeRefresh();

    void DrawLine(float x1, float y1, float x2, float y2, uint32_t colour, float lineWidth);
    void DrawDashedLine(float x1, float y1, float x2, float y2, uint32_t colour, float lineWidth);
    void DrawRect(float x1, float y1, float x2, float y2, uint32_t colour, float lineWidth);
    void DrawFilledRect(float x1, float y1, float x2, float y2, uint32_t colour, float lineWidth);
    void DrawPolyline(const CGUIRect& bounds, const Point* points, uint32_t count, uint32_t colour,
                      float lineWidth);
    void DrawLineSegments(const Point* points, uint32_t count, uint32_t colour, float lineWidth);
    void DrawRoundRect(const CGUIRect& rect, float radiusX, float radiusY, uint32_t colour,
                       float lineWidth);
    void DrawFilledRoundRect(const CGUIRect& rect, float radiusX, float radiusY, uint32_t fill,
                             uint32_t border, float lineWidth);
    void DrawPrimitive(RenderPrimitive& primitive, uint32_t colour, float lineWidth);
    void DrawPolygon(const CGUIRect& bounds, const Point* points, uint32_t count, float lineWidth,
                     uint32_t fill, uint32_t border);
    void DrawFilledEllipse(const CGUIRect& rect, float lineWidth, uint32_t fill, uint32_t border);
    std::unique_ptr<RenderPrimitive> CreatePrimitive();
    void DrawBevelFrame(const CGUIRect& rect, int32_t state);
    float GetFrameThickness(int32_t state);
    uint32_t GetImgWidth(ImageResource_t id);
    uint32_t GetImgHeight(ImageResource_t id);
    // x and y rounded to whole pixels (floor(v + 0.5)).
    void BlitImg(ImageResource_t id, float x, float y, float width, float height, bool stretch,
                 uint8_t alpha);
    void BlitImgRect(ImageResource_t id, const CGUIRect& rect, bool stretch, uint8_t alpha);
    // Destination x and y rounded to whole pixels.
    void BlitImgExt(ImageResource_t id, uint32_t srcX, uint32_t srcY, uint32_t srcWidth,
                    uint32_t srcHeight, float destX, float destY, float destWidth, float destHeight,
                    uint8_t alpha, float angle, float rotCentreX, float rotCentreY);
    void BlitImgExtRect(ImageResource_t id, const CGUIRect& source, const CGUIRect& destination,
                        uint8_t alpha);
};

class TextRenderer
{
public:
    void SelectFont(FontResource_t font);
    void GetTextExtent(const std::string& text, float& width, float& height, FontResource_t font);
    float GetTextWidth(FontResource_t font, const std::string& text);
    // Width / number of characters + 0.5, truncated; 0 for an empty text.
    uint32_t GetAverageCharWidth(FontResource_t font, const std::string& text);
    int32_t GetLineGap(FontResource_t font);
    // Height of "0g" plus the line gap.
    float GetLineHeight(FontResource_t font);
    void Text(float x, float y, const std::string& text, FontResource_t font, uint32_t colour);
    void DrawTextObject(CGUIText& text);
    void DrawTextObjectRotated(CGUIText& text, int32_t angle);
    void RefreshTextObject(CGUIText& text);
    uintptr_t GetDeviceContext();
    uint32_t GetForegroundColor();
};

class GraphicsFacade
{
public:
    // False (nothing changes) when an adaptor is installed already; otherwise keeps a share of
    // the adaptor and creates the two facade objects.
    static bool Init(std::shared_ptr<GraphicsAdaptor> adaptor);
    // Drops the facade's share (the adaptor goes when it was the last) and the facade objects.
    static void Exit();
    static bool IsInstalled();
    static DrawRenderer& Gfx();
    static TextRenderer& Fnt();
    // The installed adaptor (nullptr when none).
    static GraphicsAdaptor* Adaptor();
};

} // namespace Rnd
