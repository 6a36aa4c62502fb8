/*
 * Draws rectangle, line, ellipse and polygon shapes. ShapeBase::DoDraw decides whether a shape
 * needs drawing, calls its DrawShape and then draws the fixed elements. Rectangles, lines and
 * filled ellipses use the absolute rectangle, while arcs and polygons are kept relative to the
 * parent and moved by ParentOffset at each draw. Changes to an ellipse's angles, rectangle or line
 * width only set a rebuild flag, and the arc is built at the next draw that needs it.
 */
#include <controls/DrawFilter.h>
#include <controls/Shapes.h>

#include <render/GraphicsFacade.h>
#include <render/RenderPrimitive.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace Controls {

namespace {

Rnd::DrawRenderer& Gfx()
{
    return Rnd::GraphicsFacade::Gfx();
}

int32_t Whole(float value)
{
    return static_cast<int32_t>(value);
}

} // namespace

ShapeBase::ShapeBase(CGUICompositeObject* parent, SubscriptionHostAbs* host, const CGUIRect& rect)
    : ObjectControl(parent, host, rect, false, false, false)
{}

bool ShapeBase::DoDraw()
{
    if (!NeedsDrawing(*this))
        return false;
    bool drawn = DrawShape();
    // The operator |= does not skip its right side, so the fixed elements are drawn even when the
    // shape drew nothing.
    drawn |= DrawFixedElementsOf();
    return drawn;
}

// Absolute minus relative position leaves the parent's origin: 130 absolute and 30 relative give
// 100.
Rnd::Point ShapeBase::ParentOffset() const
{
    return {GetAbsXPos() - GetRelXPos(), GetAbsYPos() - GetRelYPos()};
}

// The corner values are halved into radii and limited to half the side: a corner of 40 gives 20 on
// a width of 60, but 15 on a width of 30. Negative values end as 0.
void RectangleShape::SetCornerValues(int16_t cornerX, int16_t cornerY)
{
    m_RadiusX = static_cast<float>(std::min(cornerX / 2, Whole(GetWidth() / 2)));
    m_RadiusY = static_cast<float>(std::min(cornerY / 2, Whole(GetHeight() / 2)));
    m_RadiusX = std::max(m_RadiusX, 0.0f);
    m_RadiusY = std::max(m_RadiusY, 0.0f);
}

bool RectangleShape::DrawShape()
{
    const CGUIRect rect = GetAbsRect();
    const uint32_t line = ApplyAlpha(m_Style.lineColour);
    const uint32_t fill = ApplyAlpha(m_Style.fillColour);
    if (m_RadiusX != 0 || m_RadiusY != 0) {
        if (m_Style.filled)
            Gfx().DrawFilledRoundRect(rect, m_RadiusX, m_RadiusY, fill, line, m_Style.lineWidth);
        else
            Gfx().DrawRoundRect(rect, m_RadiusX, m_RadiusY, line, m_Style.lineWidth);
        return true;
    }
    bool drawn = false;
    if (m_Style.filled) {
        CGUIRect inner = rect;
        // With antialiasing and a border wider than one pixel, the fill is pulled in by half the
        // border: a width of 4 turns 0 to 100 into 2 to 98. A rectangle too small for this turns
        // over and gets no fill.
        if (Gfx().GetAntialiasing() && Whole(m_Style.lineWidth) > 1) {
            const float half = m_Style.lineWidth / 2;
            inner = CGUIRect(rect.GetX1() + half, rect.GetY1() + half, rect.GetX2() - half,
                             rect.GetY2() - half);
        }
        if (inner.GetX2() >= inner.GetX1() && inner.GetY2() >= inner.GetY1()) {
            Graphics::DrawRectangle(Gfx(), inner, fill, 1.0f);
            drawn = true;
        }
    }
    if (Whole(m_Style.lineWidth) > 0) {
        Graphics::DrawRectangleAlt(Gfx(), rect, line, m_Style.lineWidth);
        drawn = true;
    }
    return drawn;
}

// The base rectangle needs its corners in order, so the direction of the line is kept in two
// flags, from which DrawShape finds the real ends.
LineShape::LineShape(CGUICompositeObject* parent, SubscriptionHostAbs* host, float x1, float y1,
                     float x2, float y2)
    : ShapeBase(parent, host,
                CGUIRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2))),
      m_XReversed(x2 < x1), m_YReversed(y2 < y1)
{
    SetSizeIsEdge(true);
}

void LineShape::SetLineWidth(int32_t width)
{
    m_Style.lineWidth = static_cast<float>(width);
    // Only the difference from the last width is applied, so repeated calls do not add up: going
    // from 2 to 5 grows each side by 3.
    const float grow = static_cast<float>(width) - m_Offset;
    m_Offset = static_cast<float>(width);
    const CGUIRect rect = GetObjectRect(*this);
    float x1 = rect.GetX1() - grow;
    float y1 = rect.GetY1() - grow;
    float x2 = rect.GetX2() + grow;
    float y2 = rect.GetY2() + grow;
    // A negative width that turns the rectangle over leaves nothing to draw.
    if (x2 < x1 || y2 < y1) {
        x2 = x1 = std::min(x1, x2);
        y2 = y1 = std::min(y1, y2);
    }
    SetObjectRect(*this, CGUIRect(x1, y1, x2, y2));
    SetInset(m_Offset);
}

bool LineShape::DrawShape()
{
    if (Whole(m_Style.lineWidth) <= 0)
        return false;
    const bool lineMode = Gfx().GetAntialiasing();
    Gfx().SetAntialiasing(true);
    const CGUIRect rect = GetAbsRect();
    // SetLineWidth grew the rectangle by m_Offset on each side, so taking it off gives the line's
    // own ends again.
    const float left = rect.GetX1() + m_Offset;
    const float top = rect.GetY1() + m_Offset;
    const float right = rect.GetX2() - m_Offset;
    const float bottom = rect.GetY2() - m_Offset;
    const float startX = m_XReversed ? right : left;
    const float startY = m_YReversed ? bottom : top;
    const float endX = m_XReversed ? left : right;
    const float endY = m_YReversed ? top : bottom;
    Gfx().DrawLine(startX, startY, endX, endY, ApplyAlpha(m_Style.lineColour), m_Style.lineWidth);
    Gfx().SetAntialiasing(lineMode);
    return true;
}

EllipseShape::EllipseShape(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                           const CGUIRect& rect)
    : ShapeBase(parent, host, rect)
{}

EllipseShape::~EllipseShape() = default;

void EllipseShape::SetAngles(float start, float end)
{
    m_Start = start;
    m_End = end;
    m_Rebuild = true;
    InvalidateArea();
}

void EllipseShape::SetRect(const CGUIRect& rect)
{
    SetObjectRect(*this, rect);
    m_Rebuild = true;
    InvalidateArea();
}

void EllipseShape::SetLineWidth(float width)
{
    m_Rebuild = true;
    m_Style.lineWidth = width;
    InvalidateArea();
}

bool EllipseShape::DrawShape()
{
    if (m_Style.filled) {
        Gfx().DrawFilledEllipse(GetAbsRect(), m_Style.lineWidth, ApplyAlpha(m_Style.fillColour),
                                ApplyAlpha(m_Style.lineColour));
        return true;
    }
    if (m_Style.lineWidth <= 0)
        return false;
    if (m_Rebuild) {
        try {
            if (!m_Arc)
                m_Arc = Gfx().CreatePrimitive();
        } catch (const std::exception&) {
            return false; // an adaptor without primitives draws no arcs
        }
        // Dividing by this value turns radians into degrees: 3.14159 gives about 180.
        constexpr float DegreesPerRadian = 0.017453292f;
        if (!m_Arc ||
            !m_Arc->SetArc(GetObjectRect(*this), Rnd::kAutomaticSegments, false, m_Style.lineWidth,
                           m_Start / DegreesPerRadian, m_End / DegreesPerRadian, 0))
            return false; // tried again at the next drawing
        m_Arc->Commit();
        m_Rebuild = false;
    }
    // The arc is built from the rectangle relative to the parent, so a moved parent needs only a
    // new translation, not a rebuild.
    m_Arc->SetTranslation(ParentOffset());
    Gfx().DrawPrimitive(*m_Arc, ApplyAlpha(m_Style.lineColour), m_Style.lineWidth);
    return true;
}

void EllipseShape::OnGeometryChanged()
{
    m_Rebuild = true;
    InvalidateArea();
}

PolygonShape::PolygonShape(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                           const CGUIRect& rect)
    : ShapeBase(parent, host, rect), m_ShapeRect(rect)
{}

// The first point is repeated at the end to close the outline, so three points are stored as four.
// An empty input leaves a single default point.
void PolygonShape::SetPoints(std::span<const Rnd::Point> points)
{
    m_Points.assign(points.begin(), points.end());
    m_Points.push_back(points.empty() ? Rnd::Point{} : points.front());
}

// With a line width of 4, the left and top edges move out by 2 and the right and bottom ones by 3.
CGUIRect PolygonShape::Grown(const CGUIRect& rect) const
{
    const float half = m_Style.lineWidth / 2;
    return CGUIRect(rect.GetX1() - half, rect.GetY1() - half, rect.GetX2() + half + 1,
                    rect.GetY2() + half + 1);
}

void PolygonShape::SetLineWidth(int32_t width)
{
    m_Style.lineWidth = static_cast<float>(width);
    m_ShapeRect = Grown(m_ShapeRect);
    SetObjectRect(*this, m_ShapeRect);
}

bool PolygonShape::DrawShape()
{
    if (!m_Style.filled && Whole(m_Style.lineWidth) < 1)
        return false;
    if (m_Points.empty())
        return false;
    const Rnd::Point offset = ParentOffset();
    // A copy is shifted, because m_Points must stay relative to the parent for the next draw.
    std::vector<Rnd::Point> points = m_Points;
    for (auto& point : points) {
        point.x += offset.x;
        point.y += offset.y;
    }
    const uint32_t fill = m_Style.filled ? ApplyAlpha(m_Style.fillColour) : 0;
    const uint32_t border = Whole(m_Style.lineWidth) >= 1 ? ApplyAlpha(m_Style.lineColour) : 0;
    Gfx().DrawPolygon(GetAbsRect(), points.data(), static_cast<uint32_t>(points.size()),
                      m_Style.lineWidth, fill, border);
    return true;
}

void PolygonShape::OnGeometryChanged()
{
    // The kit rectangle is the grown shape rectangle already: growing it again would shift
    // the points by half the line width on every update.
    const CGUIRect moved = GetObjectRect(*this);
    // The points follow the top left corner only: a rectangle moved from 10 to 25 shifts them by
    // 15, and a change of size does not scale them.
    const float dx = moved.GetX1() - m_ShapeRect.GetX1();
    const float dy = moved.GetY1() - m_ShapeRect.GetY1();
    for (auto& point : m_Points) {
        point.x += dx;
        point.y += dy;
    }
    m_ShapeRect = moved;
}

} // namespace Controls
