/*
 * Builds small curve symbols as reusable geometry. Create picks a shape by style; the base
 * constructor obtains the primitive first, then the shape's constructor fills it with points
 * centred on the origin. Draw only moves that geometry to a curve point, so one marker serves many
 * points.
 */
#include <trend/CurveMarker.h>

#include <render/GraphicsFacade.h>

#include <algorithm>

namespace Graphs {

namespace {

constexpr int kLines = 1;
constexpr int kTriangles = 4;
constexpr int kFan = 6;

class CircleMarker final : public CurveMarker
{
public:
    explicit CircleMarker(float s)
    {
        if (!m_Geometry)
            return;
        const float square = s * s;
        // The segment count grows with the area: size 8 gives 64 / 2 = 32. The largest size, 255,
        // gives 32512, which still fits 16 bits.
        const auto segments = static_cast<std::int16_t>(square < 2 ? 1 : square / 2);
        m_Geometry->SetArc(CGUIRect(-s / 2, -s / 2, s / 2, s / 2), segments, true, 1.0f, 0, 360, 0);
    }
};

class PlusMarker final : public CurveMarker
{
public:
    explicit PlusMarker(float s)
    {
        // Strokes scale with the marker, 2 pixels at size 10, but never get thinner than 1.
        m_LineWidth = std::max(s / 5, 1.0f);
        const Rnd::Point points[] = {{0, s / 2}, {0, -s / 2}, {-s / 2, 0}, {s / 2, 0}};
        Load(points, 4, kLines);
    }
};

class SquareMarker final : public CurveMarker
{
public:
    explicit SquareMarker(float s)
    {
        // Corners go round the outline in order, as a fan requires; swapping two would fold the
        // shape.
        const Rnd::Point points[] = {
            {s / 2, s / 2}, {-s / 2, s / 2}, {-s / 2, -s / 2}, {s / 2, -s / 2}};
        Load(points, 4, kFan);
    }
};

class CrossMarker final : public CurveMarker
{
public:
    explicit CrossMarker(float s)
    {
        m_LineWidth = std::max(s / 5, 1.0f);
        // Points are taken in pairs, each pair being one diagonal.
        const Rnd::Point points[] = {
            {-s / 2, -s / 2}, {s / 2, s / 2}, {-s / 2, s / 2}, {s / 2, -s / 2}};
        Load(points, 4, kLines);
    }
};

class DiamondMarker final : public CurveMarker
{
public:
    explicit DiamondMarker(float s)
    {
        const Rnd::Point points[] = {{0, s / 2}, {-s / 2, 0}, {0, -s / 2}, {s / 2, 0}};
        Load(points, 4, kFan);
    }
};

class TriangleMarker final : public CurveMarker
{
public:
    explicit TriangleMarker(float s)
    {
        const Rnd::Point points[] = {{0, s / 3}, {-s / 2, -s / 3}, {s / 2, -s / 3}};
        Load(points, 3, kTriangles);
    }
};

} // namespace

CurveMarker::CurveMarker()
{
    // The headless adaptor makes no geometry: such a marker draws nothing.
    try {
        m_Geometry = Rnd::GraphicsFacade::Gfx().CreatePrimitive();
    } catch (const std::exception&) {
        m_Geometry.reset();
    }
}

std::unique_ptr<CurveMarker> CurveMarker::Create(std::uint8_t style, std::uint8_t size)
{
    const auto s = static_cast<float>(size);
    switch (style) {
    case Circle:
        return std::make_unique<CircleMarker>(s);
    case Plus:
        return std::make_unique<PlusMarker>(s);
    case Square:
        return std::make_unique<SquareMarker>(s);
    case Cross:
        return std::make_unique<CrossMarker>(s);
    case Diamond:
        return std::make_unique<DiamondMarker>(s);
    case Triangle:
        return std::make_unique<TriangleMarker>(s);
    default:
        // An unknown style gives no marker, so callers must expect null.
        return nullptr;
    }
}

void CurveMarker::Load(const Rnd::Point* points, std::uint16_t count, int mode)
{
    if (m_Geometry)
        m_Geometry->SetVertices(points, count, mode);
}

void CurveMarker::Draw(Rnd::Point point, std::uint32_t colour)
{
    if (!m_Geometry)
        return;
    m_Geometry->SetTranslation(point);
    Rnd::GraphicsFacade::Gfx().DrawPrimitive(*m_Geometry, colour, m_LineWidth);
}

} // namespace Graphs
