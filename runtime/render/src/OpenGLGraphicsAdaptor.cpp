/*
 * Forwards drawing calls to the OpenGL wrapper it owns, m_Wrapper, so that callers need not know
 * that class. Shapes, images and presents go straight through, while text measuring, text drawing
 * and font choice go to the font wrapper that m_Wrapper hands out, which may be null. The few
 * conversions made here turn rectangles given by two corners into a position and a size. Batching,
 * clipping and drawing order are the wrapper's business.
 */
#include <render/OpenGLGraphicsAdaptor.h>

#include <render/RenderPrimitive.h>

#include <kit/FntWrap.h>

namespace Rnd {

OpenGLGraphicsAdaptor::OpenGLGraphicsAdaptor(
    std::shared_ptr<Platform::Gui::RuntimeWindowAbs> window)
    : m_Wrapper(std::move(window))
{}

OpenGLGraphicsAdaptor::~OpenGLGraphicsAdaptor() = default;

void OpenGLGraphicsAdaptor::Line(float x1, float y1, float x2, float y2)
{
    m_Wrapper.Line(x1, y1, x2, y2);
}
void OpenGLGraphicsAdaptor::DashedLine(float x1, float y1, float x2, float y2)
{
    m_Wrapper.DashedLine(x1, y1, x2, y2);
}
void OpenGLGraphicsAdaptor::Polygon(const CGUIRect& bounds, const Point* points, uint32_t count,
                                    float lineWidth, uint32_t fill, uint32_t border)
{
    m_Wrapper.Polygon(bounds, points, count, lineWidth, fill, border);
}
void OpenGLGraphicsAdaptor::Polyline(const CGUIRect& bounds, const Point* points, uint32_t count)
{
    m_Wrapper.Polyline(bounds, points, count);
}
void OpenGLGraphicsAdaptor::LineSegments(const Point* points, uint32_t count)
{
    m_Wrapper.LineSegments(points, count);
}
void OpenGLGraphicsAdaptor::Rect(float x1, float y1, float x2, float y2)
{
    m_Wrapper.Rect(x1, y1, x2, y2);
}
void OpenGLGraphicsAdaptor::FilledRect(float x1, float y1, float x2, float y2)
{
    m_Wrapper.FilledRect(x1, y1, x2, y2);
}
void OpenGLGraphicsAdaptor::RoundRect(const CGUIRect& rect, float radiusX, float radiusY)
{
    m_Wrapper.RoundRect(rect, radiusX, radiusY);
}
void OpenGLGraphicsAdaptor::FilledRoundRect(const CGUIRect& rect, float radiusX, float radiusY,
                                            uint32_t fill, uint32_t border)
{
    m_Wrapper.FilledRoundRect(rect, radiusX, radiusY, fill, border);
}
void OpenGLGraphicsAdaptor::Ellipse(float x1, float y1, float x2, float y2, bool filled)
{
    m_Wrapper.Ellipse(x1, y1, x2, y2, filled);
}
void OpenGLGraphicsAdaptor::Arc(float x1, float y1, float x2, float y2, bool filled,
                                float startAngle, float endAngle)
{
    m_Wrapper.Arc(x1, y1, x2, y2, filled, startAngle, endAngle);
}
void OpenGLGraphicsAdaptor::FilledEllipse(const CGUIRect& rect, float lineWidth, uint32_t fill,
                                          uint32_t border)
{
    m_Wrapper.FilledEllipse(rect, lineWidth, fill, border);
}
void OpenGLGraphicsAdaptor::DrawTextObjectRotated(CGUIText& text, int32_t angle)
{
    m_Wrapper.DrawTextObjectRotated(text, angle);
}
void OpenGLGraphicsAdaptor::DrawTextObject(CGUIText& text)
{
    m_Wrapper.DrawTextObject(text);
}
// This one does not pass through m_Wrapper: the text object is handed to a function shared outside
// the class.
void OpenGLGraphicsAdaptor::RefreshTextObject(CGUIText& text)
{
    RefreshTextObjectOf(text);
}
// The caller owns the primitive and passes it back to DrawPrimitive to have it shown.
std::unique_ptr<RenderPrimitive> OpenGLGraphicsAdaptor::CreatePrimitive()
{
    return m_Wrapper.CreatePrimitive();
}
void OpenGLGraphicsAdaptor::DrawPrimitive(RenderPrimitive& primitive)
{
    m_Wrapper.DrawPrimitive(primitive);
}
void OpenGLGraphicsAdaptor::BevelFrame(const CGUIRect& rect, int32_t state)
{
    m_Wrapper.BevelFrame(rect, state);
}
// The argument is ignored. Calling RefreshImpl directly skips the wrapper's Refresh, which gathers
// the damaged rectangles, so the present has no damage list and the whole frame is copied.
bool OpenGLGraphicsAdaptor::Present(int32_t)
{
    return m_Wrapper.RefreshImpl();
}
void OpenGLGraphicsAdaptor::CopyEnvironmentToWindow()
{
    m_Wrapper.CopyEnvironmentToWindow();
}
// Goes through the damage tracking, unlike Present. The wrapper's result, whether anything was
// drawn, is dropped.
void OpenGLGraphicsAdaptor::Refresh()
{
    m_Wrapper.Refresh();
}
void OpenGLGraphicsAdaptor::BlitImgExt(ImageResource_t id, uint32_t srcX, uint32_t srcY,
                                       uint32_t srcWidth, uint32_t srcHeight, float destX,
                                       float destY, float destWidth, float destHeight,
                                       uint8_t alpha, float angle, float rotCentreX,
                                       float rotCentreY)
{
    m_Wrapper.BlitImgExt(id, srcX, srcY, srcWidth, srcHeight, destX, destY, destWidth, destHeight,
                         alpha, angle, rotCentreX, rotCentreY);
}

namespace {
uint32_t Truncated(float v)
{
    // Casting a float outside the range of uint32_t is undefined, so both ends are caught first:
    // -3.5 and not-a-number give 0, 7.9 gives 7, and 1e10 gives 0xFFFFFFFF.
    return v > 0 ? (v < 4294967295.0f ? static_cast<uint32_t>(v) : 0xFFFFFFFFu) : 0;
}
} // namespace

void OpenGLGraphicsAdaptor::BlitImgInRect(ImageResource_t id, const CGUIRect& source,
                                          const CGUIRect& destination, uint8_t alpha)
{
    // Corners become sizes: a source from 10 to 42 is 32 texels wide. Source values are cut to
    // whole texels, while the destination keeps its fractions. The angle is 0, so the picture is
    // not turned.
    m_Wrapper.BlitImgExt(id, Truncated(source.GetX1()), Truncated(source.GetY1()),
                         Truncated(source.GetX2() - source.GetX1()),
                         Truncated(source.GetY2() - source.GetY1()), destination.GetX1(),
                         destination.GetY1(), destination.GetX2() - destination.GetX1(),
                         destination.GetY2() - destination.GetY1(), alpha, 0, 0.5f, 0.5f);
}
void OpenGLGraphicsAdaptor::BlitImgAt(ImageResource_t id, const CGUIRect& rect, bool stretch,
                                      uint8_t alpha)
{
    BlitImg(id, rect.GetX1(), rect.GetY1(), rect.GetX2() - rect.GetX1(),
            rect.GetY2() - rect.GetY1(), stretch, alpha);
}
void OpenGLGraphicsAdaptor::BlitImg(ImageResource_t id, float x, float y, float width, float height,
                                    bool stretch, uint8_t alpha)
{
    m_Wrapper.BlitImg(id, x, y, width, height, stretch, alpha);
}
// Without a font wrapper width and height keep the values the caller gave them, so they should be
// set before the call.
void OpenGLGraphicsAdaptor::GetTextExtent(const std::string& text, float& width, float& height)
{
    if (CFntWrap* font = m_Wrapper.GetFntWrap())
        font->GetTextExtent(text, width, height);
}
void OpenGLGraphicsAdaptor::Text(float x, float y, const std::string& text)
{
    if (CFntWrap* font = m_Wrapper.GetFntWrap())
        font->Text(x, y, text); // the renderer's font wrapper keeps the drawing order
}
void OpenGLGraphicsAdaptor::SetForegroundColorImpl(uint8_t red, uint8_t green, uint8_t blue,
                                                   uint8_t alpha)
{
    m_Wrapper.SetForegroundColorImpl(red, green, blue, alpha);
}
void OpenGLGraphicsAdaptor::SetFont(FontResource_t id)
{
    if (CFntWrap* font = m_Wrapper.GetFntWrap())
        font->SetFont(id);
}
// A missing font wrapper gives a gap of 0, so line spacing falls back to the bare text height.
int32_t OpenGLGraphicsAdaptor::GetLineGap()
{
    CFntWrap* font = m_Wrapper.GetFntWrap();
    return font ? font->GetLineGap() : 0;
}

} // namespace Rnd
