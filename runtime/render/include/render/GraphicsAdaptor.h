// The drawing, text, image and screen operations every part of the runtime draws with. One
// adaptor is installed per process (GraphicsFacade): OpenGL in the GUI modes, a null one in the
// headless daemon, web draw commands in the web-server process. GUI thread only.
//
// Colours are words 0xAARRGGBB; 0 means "none" where a fill or border colour is optional.
// Coordinates are screen pixels, origin top left, y growing down; angles in degrees.
#pragma once

#include <render/Geometry.h>

#include <kit/FntWrap.h>
#include <kit/GUIRect.h>
#include <kit/GfxWrap.h>

#include <cstdint>
#include <memory>
#include <string>

class CGUIText;

namespace Rnd {

class RenderPrimitive;

class GraphicsAdaptor
{
public:
    virtual ~GraphicsAdaptor() = default;

    // Lines and shapes, in the foreground colour and line width.
    virtual void Line(float x1, float y1, float x2, float y2) = 0;
    // Dashes and gaps of 5 pixels measured along the longer axis.
    virtual void DashedLine(float x1, float y1, float x2, float y2) = 0;
    // Closed polygon, filled (even-odd) when fill is not 0, bordered when border is not 0.
    virtual void Polygon(const CGUIRect& bounds, const Point* points, uint32_t count,
                         float lineWidth, uint32_t fill, uint32_t border) = 0;
    // A connected thick line through the points (the bounds are not used).
    virtual void Polyline(const CGUIRect& bounds, const Point* points, uint32_t count) = 0;
    // Independent segments between point pairs.
    virtual void LineSegments(const Point* points, uint32_t count) = 0;
    // Outline growing inwards by the line width.
    virtual void Rect(float x1, float y1, float x2, float y2) = 0;
    virtual void FilledRect(float x1, float y1, float x2, float y2) = 0;
    virtual void RoundRect(const CGUIRect& rect, float radiusX, float radiusY) = 0;
    virtual void FilledRoundRect(const CGUIRect& rect, float radiusX, float radiusY, uint32_t fill,
                                 uint32_t border) = 0;
    virtual void Ellipse(float x1, float y1, float x2, float y2, bool filled) = 0;
    // Elliptic arc (a pie when filled).
    virtual void Arc(float x1, float y1, float x2, float y2, bool filled, float startAngle,
                     float endAngle) = 0;
    virtual void FilledEllipse(const CGUIRect& rect, float lineWidth, uint32_t fill,
                               uint32_t border) = 0;

    // Kit text objects.
    virtual void DrawTextObjectRotated(CGUIText& text, int32_t angle) = 0;
    virtual void DrawTextObject(CGUIText& text) = 0;
    // Lets the text object read its text (by text id) and property colours again.
    virtual void RefreshTextObject(CGUIText& text) = 0;

    // A new, empty primitive owned by the caller (the null adaptor throws).
    virtual std::unique_ptr<RenderPrimitive> CreatePrimitive() = 0;
    virtual void DrawPrimitive(RenderPrimitive& primitive) = 0;
    // A three-dimensional frame in the style of state 0, 1 or 2.
    virtual void BevelFrame(const CGUIRect& rect, int32_t state) = 0;

    // Screen.
    virtual bool Present(int32_t refreshKind) = 0;
    virtual void CopyEnvironmentToWindow() = 0;
    // Redraws the invalidated rectangles.
    virtual void Refresh() = 0;

    // Images.
    virtual void BlitImgExt(ImageResource_t id, uint32_t srcX, uint32_t srcY, uint32_t srcWidth,
                            uint32_t srcHeight, float destX, float destY, float destWidth,
                            float destHeight, uint8_t alpha, float angle, float rotCentreX,
                            float rotCentreY) = 0;
    virtual void BlitImgInRect(ImageResource_t id, const CGUIRect& source,
                               const CGUIRect& destination, uint8_t alpha) = 0;
    virtual void BlitImgAt(ImageResource_t id, const CGUIRect& rect, bool stretch,
                           uint8_t alpha) = 0;
    virtual void BlitImg(ImageResource_t id, float x, float y, float width, float height,
                         bool stretch, uint8_t alpha) = 0;

    // Text in the selected font (outputs unchanged without a font wrapper).
    virtual void GetTextExtent(const std::string& text, float& width, float& height) = 0;
    virtual void Text(float x, float y, const std::string& text) = 0;

    // State.
    virtual void SuspendRefresh() = 0;
    virtual void ResumeRefresh() = 0;
    virtual void SetAntialiasing(bool on) = 0;
    virtual void SetForegroundColorImpl(uint8_t red, uint8_t green, uint8_t blue,
                                        uint8_t alpha) = 0;
    virtual void SetCliprect(const CGUIRect& clip) = 0;
    virtual void ResetCliprect() = 0;
    virtual void InvalidateRect(const CGUIRect& rect) = 0;
    // Returns the previous width.
    virtual float SetLineWidth(float width) = 0;
    virtual void SetForegroundColor(uint32_t argb) = 0;
    virtual void SetFont(FontResource_t font) = 0;
    virtual int32_t GetReserved() = 0;
    virtual uintptr_t GetDeviceContext() = 0;
    virtual bool GetAntialiasing() = 0;
    virtual uintptr_t PassThrough(uintptr_t value) = 0;
    virtual float GetLineWidth() = 0;
    virtual void GetCliprect(CGUIRect& clip) = 0;
    virtual uint32_t GetScreenHeight() = 0;
    virtual uint32_t GetScreenWidth() = 0;
    virtual uint32_t GetForegroundColor() = 0;
    virtual uint32_t GetImgWidth(ImageResource_t id) = 0;
    virtual uint32_t GetImgHeight(ImageResource_t id) = 0;
    virtual int32_t GetLineGap() = 0;
    // Outer width + bevel width of the frame style of the state (0 for other states).
    virtual float GetFrameThickness(int32_t state) = 0;
};

// A text object that can read its text and colours again (the runtime's controls' texts).
class RefreshableText
{
public:
    virtual ~RefreshableText() = default;
    virtual void RefreshTextAndColors() = 0;
};

// RefreshTextObject of every adaptor: the text's own re-read, when it has one.
void RefreshTextObjectOf(CGUIText& text);

} // namespace Rnd
