// The passive drawings of a screen: lines, rectangles (rounded or not), ellipses and arcs, and
// polygons, each an object control that draws itself through the graphics facade.
#pragma once

#include <controls/ObjectControl.h>

#include <render/Geometry.h>

#include <memory>
#include <span>
#include <vector>

namespace Rnd {
class RenderPrimitive;
}

namespace Controls {

struct ShapeStyle
{
    float lineWidth = 1.0f; // 0 or less: no outline
    uint32_t lineColour = 0xFF000000u;
    uint32_t fillColour = 0xFFFFFFFFu;
    bool filled = false;
};

// The shape is drawn, then the overlays of a rule in force and the fixed elements.
class ShapeBase : public ObjectControl
{
public:
    ShapeBase(CGUICompositeObject* parent, SubscriptionHostAbs* host, const CGUIRect& rect);

    ShapeStyle& Style() { return m_Style; }
    const ShapeStyle& Style() const { return m_Style; }
    bool DoDraw() override;

protected:
    virtual bool DrawShape() = 0;
    // The position of the kit object's parent on the screen.
    Rnd::Point ParentOffset() const;

    ShapeStyle m_Style;
};

class RectangleShape final : public ShapeBase
{
public:
    using ShapeBase::ShapeBase;

    // Item type 4: each radius is at most half the rectangle's side.
    void SetCornerValues(int16_t cornerX, int16_t cornerY);
    float GetRadiusX() const { return m_RadiusX; }
    float GetRadiusY() const { return m_RadiusY; }

protected:
    bool DrawShape() override;

private:
    float m_RadiusX = 0;
    float m_RadiusY = 0;
};

class LineShape final : public ShapeBase
{
public:
    // The rectangle spans the two end points; the geometry tags give the end point's edge.
    LineShape(CGUICompositeObject* parent, SubscriptionHostAbs* host, float x1, float y1, float x2,
              float y2);

    // The kit rectangle grows by the width on every side.
    void SetLineWidth(int32_t width);
    bool IsXReversed() const { return m_XReversed; }

protected:
    bool DrawShape() override;

private:
    bool m_XReversed;
    bool m_YReversed;
    float m_Offset = 0;
};

class EllipseShape final : public ShapeBase
{
public:
    static constexpr float FullCircle = 6.2831855f;

    EllipseShape(CGUICompositeObject* parent, SubscriptionHostAbs* host, const CGUIRect& rect);
    ~EllipseShape() override;

    // Radians, counter-clockwise.
    void SetAngles(float start, float end);
    void SetRect(const CGUIRect& rect);
    void SetLineWidth(float width);
    bool NeedsRebuild() const { return m_Rebuild; }

protected:
    bool DrawShape() override;
    void OnGeometryChanged() override;

private:
    float m_Start = 0;
    float m_End = FullCircle;
    std::unique_ptr<Rnd::RenderPrimitive> m_Arc;
    bool m_Rebuild = true;
};

class PolygonShape final : public ShapeBase
{
public:
    PolygonShape(CGUICompositeObject* parent, SubscriptionHostAbs* host, const CGUIRect& rect);

    // The outline is closed: the first point is repeated as the last.
    void SetPoints(std::span<const Rnd::Point> points);
    const std::vector<Rnd::Point>& GetPoints() const { return m_Points; }
    void SetLineWidth(int32_t width);

protected:
    bool DrawShape() override;
    void OnGeometryChanged() override;

private:
    CGUIRect Grown(const CGUIRect& rect) const;

    std::vector<Rnd::Point> m_Points;
    CGUIRect m_ShapeRect;
};

} // namespace Controls
