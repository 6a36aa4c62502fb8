// A kit object that draws a list of straight segments in one colour and width: the tick marks
// of a gauge. The segments reach the graphics adaptor only when they changed, so redrawing an
// unchanged scale costs one draw call.
#pragma once

#include <controls/ObjectControl.h>

#include <render/Geometry.h>

#include <memory>
#include <vector>

namespace Rnd {
class RenderPrimitive;
}

namespace Controls {

class LineList final : public ObjectControl
{
public:
    // One primitive holds at most this many points.
    static constexpr size_t MaxPoints = 0xFFFF;

    LineList(CGUICompositeObject* parent, SubscriptionHostAbs* host, float x, float y, float width,
             float height);
    ~LineList() override;

    void Clear();
    void Reserve(size_t lines);
    // In the object's own coordinates. Points beyond MaxPoints are not kept.
    void AddLine(float x1, float y1, float x2, float y2);
    size_t GetLineCount() const { return m_Points.size() / 2; }
    const std::vector<Rnd::Point>& GetPoints() const { return m_Points; }

    float lineWidth = 1.0f;
    uint32_t colour = 0xFF000000u;

    // False (nothing drawn) below a width of one whole pixel, without points, when the object
    // needs no drawing or when the adaptor refuses the points (retried on the next draw).
    bool DoDraw() override;

private:
    std::vector<Rnd::Point> m_Points;
    std::unique_ptr<Rnd::RenderPrimitive> m_Geometry;
    bool m_Changed = true;
};

} // namespace Controls
