/*
 * Draws a gauge's needle and hub from two primitives that are kept between draws. The polygon is
 * built along the x axis with the pivot at the origin and rebuilt only when the length changes;
 * rotation and offset are applied at drawing time. The needle stays without a polygon until
 * SetLength is first given a new length.
 */
#include <gauge/GaugeNeedle.h>

#include <controls/ScaleTicks.h>

#include <render/GraphicsFacade.h>
#include <render/RenderPrimitive.h>

#include <bit>
#include <cmath>

namespace Controls {

namespace {

constexpr int TriangleFan = 6;

} // namespace

GaugeNeedle::GaugeNeedle(CGUICompositeObject* parent, const CGUIRect& rect,
                         const NeedleHubRecord& hub, const NeedleStyleRecord& style)
    : CGUIObject(parent, rect), m_HubRadius(static_cast<float>(hub.size >> 1)),
      m_StyleOffset(static_cast<float>(style.lengthOffset)),
      m_Width(static_cast<float>(style.width)), m_NeedleColour(style.colour),
      m_HubColour(hub.hubColour), m_Type(NeedleType(style.type))
{
    // Only shapes 1 and 3 have a tail. It keeps the half that the hub radius drops: size 15 gives
    // a radius of 7 but a tail of 7.5.
    m_Tail = (m_Type == 1 || m_Type == 3) ? static_cast<float>(hub.size) / 2 : 0.0f;
    if (!Rnd::GraphicsFacade::IsInstalled())
        return;
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    m_Polygon = gfx.CreatePrimitive();
    m_Hub = gfx.CreatePrimitive();
    const float r = m_HubRadius;
    // A hub without a circle draws nothing.
    if (m_Hub && !m_Hub->SetArc(CGUIRect(-r, -r, r, r), Rnd::kAutomaticSegments, true, 0.0f, 0.0f,
                                360.0f, 0.0f))
        m_Hub.reset();
}

GaugeNeedle::~GaugeNeedle() = default;

// Unknown codes fall back to 0, the five-point shape.
uint8_t GaugeNeedle::NeedleType(uint8_t code)
{
    return code >= 1 && code <= 3 ? code : 0;
}

std::vector<Rnd::Point> GaugeNeedle::BuildNeedle(uint8_t type, const std::array<float, 4>& t,
                                                 float tail)
{
    // s runs along the needle and u across it, both scaled by t; back is subtracted unscaled.
    const auto at = [&](float s, float u, float back = 0) {
        return Rnd::Point{t[0] * s + t[1] * u - back, t[2] * s + t[3] * u};
    };
    const bool behind = type == 1 || type == 3;
    const float e = behind ? -0.1f : 0.0f;
    // The tip comes first because the fan's triangles all share it. Length 100, width 10 and tail
    // 15 give type 3 the points (100, 0), (-25, 5) and (-25, -5).
    if (type == 2 || type == 3)
        return {at(1, 0), at(e, 0.5f, tail), at(e, -0.5f, tail)};
    return {at(1, 0), at(e + 0.8f, 0.5f, tail), at(e, 0.5f), at(e, -0.5f),
            at(e + 0.8f, -0.5f, tail)};
}

void GaugeNeedle::SetLength(float length)
{
    // An unchanged length costs neither a rebuild nor a redraw.
    if (length == m_Length)
        return;
    const auto points = BuildNeedle(m_Type, {length, 0, 0, m_Width}, m_Tail);
    if (m_Polygon) {
        m_Polygon->SetVertices(points.data(), static_cast<uint16_t>(points.size()), TriangleFan);
        m_Polygon->Commit();
    }
    ++m_Builds;
    m_Length = length;
    InvalidateArea();
}

void GaugeNeedle::SetLengthBits(uint32_t bits)
{
    SetLength(std::bit_cast<float>(bits));
}

void GaugeNeedle::SetRotation(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // Only the matrix changes; the vertices stay as they are.
    m_Matrix = {c, s, -s, c};
    InvalidateArea();
}

void GaugeNeedle::SetOffset(float x, float y)
{
    m_Offset = {x, y};
    InvalidateArea();
}

bool GaugeNeedle::DoDraw()
{
    const CGUIRect rect = GetAbsRect();
    const Rnd::Point position{rect.GetX1() + m_Offset.x, rect.GetY1() + m_Offset.y};
    GraphicsStateGuard saved;
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    // A needle without width is left out, but its hub is still drawn. The hub comes second so that
    // it covers the pivot.
    if (m_Polygon && m_Width > 0) {
        m_Polygon->SetTransform(m_Matrix.data(), position);
        gfx.DrawPrimitive(*m_Polygon, m_NeedleColour, 1.0f);
    }
    if (m_Hub) {
        m_Hub->SetTranslation(position);
        gfx.DrawPrimitive(*m_Hub, m_HubColour, 1.0f);
    }
    return true;
}

} // namespace Controls
