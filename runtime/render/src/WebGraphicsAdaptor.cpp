/*
 * Turns the drawing calls of the Rnd interface into calls on a shared browser wrapper, which holds
 * the current colour, line width, font and frame styles. Most methods forward directly; the rest
 * first convert corner rectangles to position and size, set colours in order, or split vertex
 * lists into lines and triangles. Primitives go from DrawPrimitive to DrawPrimitiveKind, which
 * picks the browser shape by kind. Bevel frames take another path: they are queued as commands,
 * with the style table ahead of the first frame. Colours and line widths set on the way stay set
 * in the wrapper afterwards.
 */
#include <render/WebGraphicsAdaptor.h>

#include <render/RenderPrimitiveWeb.h>

#include <kit/FntWrap.h>
#include <kit/GUI.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Rnd {
namespace {

// Rounds to the nearest pixel, halves upwards (2.5 gives 3, -2.5 gives -2), and clamps to the
// 16-bit range, because casting an out-of-range float is undefined.
int16_t ToPixel16(float v)
{
    const float r = std::floor(v + 0.5f);
    // The negated test also catches NaN, which fails every ordered comparison and so comes out as
    // -32768.
    if (!(r >= -32768.0f))
        return -32768;
    if (r > 32767.0f)
        return 32767;
    return static_cast<int16_t>(r);
}

// Drops the fraction (3.9 gives 3) and turns negatives and NaN into 0. The constant is 4294967296
// once stored as a float, so each value below it fits the cast and larger ones saturate.
uint32_t Truncated(float v)
{
    return v > 0 ? (v < 4294967295.0f ? static_cast<uint32_t>(v) : 0xFFFFFFFFu) : 0;
}

} // namespace

// Draws the vertices by kind: 1 separate segments, 2 a closed and 3 an open line, 4 separate
// triangles, 5 a triangle strip, 6 one polygon, 7 an arc. Other kinds draw nothing.
void WebGraphicsWrapperAbs::DrawPrimitiveKind(RenderPrimitive& primitive, int32_t kind)
{
    const Point* p = nullptr;
    const uint32_t n = primitive.GetVertexCount();
    if (!primitive.GetTransformedVertices(p) || !p)
        return;
    // A line width of 0 suppresses the PointList outlines of kinds 4 to 6; kinds 1 to 3 and 7 do
    // not consult it here.
    const bool stroked = GetLineWidth() != 0;
    switch (kind) {
    case 1:
        for (uint32_t i = 0; n >= 2 && i + 1 < n; i += 2)
            WebLine(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, false);
        break;
    case 2:
    case 3:
        // Needed before the closing line below: with n == 0 the unsigned n - 1 would wrap round to
        // a huge index.
        if (n < 2)
            break;
        for (uint32_t i = 0; i + 1 < n; ++i)
            WebLine(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, false);
        // Only kind 2 joins the last point to the first, so four points give four lines, against
        // three for kind 3.
        if (kind == 2)
            WebLine(p[0].x, p[0].y, p[n - 1].x, p[n - 1].y, false);
        break;
    case 4:
        // Incomplete triangles are left out: 7 vertices give triangles at 0 and 3, and the last
        // vertex is ignored.
        for (uint32_t i = 0; stroked && n >= 3 && i + 2 < n; i += 3)
            PointList(p + i, 3, 2, 0);
        break;
    case 5:
        // The browser draws no strips: each vertex with the two before it is one triangle.
        for (uint32_t i = 0; stroked && n >= 3 && i + 2 < n; ++i)
            PointList(p + i, 3, 2, 0);
        break;
    case 6:
        if (stroked)
            PointList(p, n, 2, 0);
        break;
    case 7:
        if (n == 2)
            WebArc(p[0].x, p[0].y, p[1].x, p[1].y, primitive.IsFilled(), std::trunc(p[2].x + 0.5f),
                   std::trunc(p[2].y + 0.5f));
        break;
    default:
        break;
    }
}

WebGraphicsAdaptor::WebGraphicsAdaptor(std::unique_ptr<WebGraphicsWrapperAbs> wrapper,
                                       std::shared_ptr<WebDrawCommandSinkAbs> commands)
    : m_pWrapper(std::move(wrapper)), m_pCommands(std::move(commands))
{
    // Tests the member, since the parameter has been moved from. The command sink may be null;
    // BevelFrame then draws nothing.
    if (!m_pWrapper)
        throw std::invalid_argument("WebGraphicsAdaptor: no wrapper");
}

WebGraphicsAdaptor::~WebGraphicsAdaptor() = default;

void WebGraphicsAdaptor::Line(float x1, float y1, float x2, float y2)
{
    m_pWrapper->WebLine(x1, y1, x2, y2, false);
}
void WebGraphicsAdaptor::DashedLine(float x1, float y1, float x2, float y2)
{
    m_pWrapper->WebLine(x1, y1, x2, y2, true);
}
void WebGraphicsAdaptor::Polygon(const CGUIRect&, const Point* points, uint32_t count, float,
                                 uint32_t fill, uint32_t border)
{
    // The fill travels as the wrapper's foreground colour and the border as an argument, so the
    // foreground is still the fill colour on return.
    m_pWrapper->SetForegroundColor(fill);
    m_pWrapper->PointList(points, count, 3, border);
}
void WebGraphicsAdaptor::Polyline(const CGUIRect&, const Point* points, uint32_t count)
{
    if (m_pWrapper->GetLineWidth() != 0)
        m_pWrapper->PointList(points, count, 0, 0);
}
// Each pair of points is a segment of its own (a scale's ticks): as a polygon of all points the
// browser would join them into one zig-zag shape.
void WebGraphicsAdaptor::LineSegments(const Point* points, uint32_t count)
{
    if (points == nullptr || m_pWrapper->GetLineWidth() == 0)
        return;
    // An odd last point has no partner and is skipped: 5 points give the segments 0-1 and 2-3.
    for (uint32_t i = 0; i + 1 < count; i += 2)
        m_pWrapper->WebLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, false);
}
void WebGraphicsAdaptor::Rect(float x1, float y1, float x2, float y2)
{
    m_pWrapper->Rect(x1, y1, x2, y2);
}
void WebGraphicsAdaptor::FilledRect(float x1, float y1, float x2, float y2)
{
    m_pWrapper->FilledRect(x1, y1, x2, y2);
}
void WebGraphicsAdaptor::RoundRect(const CGUIRect& rect, float radiusX, float radiusY)
{
    m_pWrapper->WebRoundRect(rect, radiusX, radiusY, false);
}
void WebGraphicsAdaptor::FilledRoundRect(const CGUIRect& rect, float radiusX, float radiusY,
                                         uint32_t fill, uint32_t border)
{
    // The fill must come first, or it would cover the inner part of the border. The foreground is
    // left at the border colour.
    m_pWrapper->SetForegroundColor(fill);
    m_pWrapper->WebRoundRect(rect, radiusX, radiusY, true);
    m_pWrapper->SetForegroundColor(border);
    m_pWrapper->WebRoundRect(rect, radiusX, radiusY, false);
}
void WebGraphicsAdaptor::Ellipse(float x1, float y1, float x2, float y2, bool filled)
{
    m_pWrapper->Ellipse(x1, y1, x2, y2, filled);
}
void WebGraphicsAdaptor::Arc(float x1, float y1, float x2, float y2, bool filled, float startAngle,
                             float endAngle)
{
    m_pWrapper->WebArc(x1, y1, x2, y2, filled, startAngle, endAngle);
}
void WebGraphicsAdaptor::FilledEllipse(const CGUIRect& rect, float lineWidth, uint32_t fill,
                                       uint32_t border)
{
    m_pWrapper->SetForegroundColor(fill);
    m_pWrapper->WebArc(rect.GetX1(), rect.GetY1(), rect.GetX2(), rect.GetY2(), true, 0, 360);
    // The line width is set for the outline pass only after the filled pass, and it stays in force
    // for later drawing.
    m_pWrapper->SetLineWidth(lineWidth);
    m_pWrapper->SetForegroundColor(border);
    m_pWrapper->WebArc(rect.GetX1(), rect.GetY1(), rect.GetX2(), rect.GetY2(), false, 0, 360);
}
void WebGraphicsAdaptor::DrawTextObjectRotated(CGUIText& text, int32_t angle)
{
    m_pWrapper->DrawTextObject(text, angle);
}
void WebGraphicsAdaptor::DrawTextObject(CGUIText& text)
{
    m_pWrapper->DrawTextObject(text, 0);
}
void WebGraphicsAdaptor::RefreshTextObject(CGUIText& text)
{
    RefreshTextObjectOf(text);
}
std::unique_ptr<RenderPrimitive> WebGraphicsAdaptor::CreatePrimitive()
{
    return std::make_unique<RenderPrimitiveWeb>();
}
void WebGraphicsAdaptor::DrawPrimitive(RenderPrimitive& primitive)
{
    // Starting at 0 means that a primitive which reports no type is not drawn.
    int kind = 0;
    primitive.GetType(kind);
    if (kind >= 1 && kind <= 7)
        m_pWrapper->DrawPrimitiveKind(primitive, kind);
}
void WebGraphicsAdaptor::BevelFrame(const CGUIRect& rect, int32_t state)
{
    if (!m_pCommands)
        return;
    // The styles go out before the first frame that refers to them. The flag lives in the wrapper,
    // so it outlasts this call and the table is not queued again while it stays set.
    if (!m_pWrapper->frameStyleSent) {
        m_pCommands->QueueFrameStyles(m_pWrapper->frameStyles);
        m_pWrapper->frameStyleSent = true;
    }
    const int16_t x = ToPixel16(rect.GetX1()), y = ToPixel16(rect.GetY1());
    const int16_t x2 = ToPixel16(rect.GetX2()), y2 = ToPixel16(rect.GetY2());
    // The size is the difference of the rounded edges, so frames sharing an edge meet without a
    // gap: 10.4 to 20.6 becomes 10 to 21, width 11, where rounding 10.2 would give 10.
    m_pCommands->QueueFrame(state, x, y, static_cast<int16_t>(x2 - x),
                            static_cast<int16_t>(y2 - y));
}
bool WebGraphicsAdaptor::Present(int32_t)
{
    return m_pWrapper->RefreshImpl();
}
void WebGraphicsAdaptor::CopyEnvironmentToWindow()
{
    CGUIRect area =
        CGUI::Instance() ? CGUI::Instance()->GetAbsRect() : m_pWrapper->GetPhysicalScreenRect();
    // Only the left and top are clamped to 0: (-5, -5, 100, 100) becomes (0, 0, 100, 100).
    m_pWrapper->CopyToWindow(CGUIRect(std::max(0.0f, area.GetX1()), std::max(0.0f, area.GetY1()),
                                      area.GetX2(), area.GetY2()));
}
void WebGraphicsAdaptor::Refresh()
{
    m_pWrapper->Refresh();
}
void WebGraphicsAdaptor::BlitImgExt(ImageResource_t id, uint32_t srcX, uint32_t srcY,
                                    uint32_t srcWidth, uint32_t srcHeight, float destX, float destY,
                                    float destWidth, float destHeight, uint8_t alpha, float angle,
                                    float rotCentreX, float rotCentreY)
{
    m_pWrapper->BlitImgExt(id, srcX, srcY, srcWidth, srcHeight, destX, destY, destWidth, destHeight,
                           alpha, angle, rotCentreX, rotCentreY);
}
void WebGraphicsAdaptor::BlitImgInRect(ImageResource_t id, const CGUIRect& source,
                                       const CGUIRect& destination, uint8_t alpha)
{
    // Position and size are truncated separately: a source from 10.7 to 20.5 starts at 10 with
    // width 9. A reversed source rectangle gives size 0.
    m_pWrapper->BlitImgExt(id, Truncated(source.GetX1()), Truncated(source.GetY1()),
                           Truncated(source.GetX2() - source.GetX1()),
                           Truncated(source.GetY2() - source.GetY1()), destination.GetX1(),
                           destination.GetY1(), destination.GetX2() - destination.GetX1(),
                           destination.GetY2() - destination.GetY1(), alpha, 0, 0.5f, 0.5f);
}
void WebGraphicsAdaptor::BlitImgAt(ImageResource_t id, const CGUIRect& rect, bool stretch,
                                   uint8_t alpha)
{
    BlitImg(id, rect.GetX1(), rect.GetY1(), rect.GetX2() - rect.GetX1(),
            rect.GetY2() - rect.GetY1(), stretch, alpha);
}
void WebGraphicsAdaptor::BlitImg(ImageResource_t id, float x, float y, float width, float height,
                                 bool stretch, uint8_t alpha)
{
    m_pWrapper->BlitImg(id, x, y, width, height, stretch, alpha);
}
void WebGraphicsAdaptor::GetTextExtent(const std::string& text, float& width, float& height)
{
    // Without a font, width and height keep the caller's values, so the caller must initialise
    // them.
    if (CFntWrap* font = m_pWrapper->GetFntWrap())
        font->GetTextExtent(text, width, height);
}
void WebGraphicsAdaptor::Text(float x, float y, const std::string& text)
{
    if (CFntWrap* font = m_pWrapper->GetFntWrap())
        font->Text(x, y, text);
}
void WebGraphicsAdaptor::SetForegroundColorImpl(uint8_t red, uint8_t green, uint8_t blue,
                                                uint8_t alpha)
{
    m_pWrapper->SetForegroundColorImpl(red, green, blue, alpha);
}
void WebGraphicsAdaptor::SetFont(FontResource_t id)
{
    if (CFntWrap* font = m_pWrapper->GetFntWrap())
        font->SetFont(id);
}
int32_t WebGraphicsAdaptor::GetLineGap()
{
    CFntWrap* font = m_pWrapper->GetFntWrap();
    return font ? font->GetLineGap() : 0;
}
float WebGraphicsAdaptor::GetFrameThickness(int32_t state)
{
    // The check must precede the cast, which would turn a negative state into a huge index. States
    // outside 0 to 2 have no thickness.
    if (state < 0 || state > 2)
        return 0;
    const FrameStyle& style = m_pWrapper->frameStyles[static_cast<size_t>(state)];
    return style.outerWidth + style.bevelWidth;
}

} // namespace Rnd
