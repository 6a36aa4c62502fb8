// The symbol a curve draws at each of its points: one geometry object built once per curve and
// moved to every point.
#pragma once

#include <render/Geometry.h>
#include <render/RenderPrimitive.h>

#include <cstdint>
#include <memory>

namespace Graphs {

class CurveMarker
{
public:
    enum Style : std::uint8_t
    {
        Circle = 0,
        Plus = 1,
        Square = 2,
        Cross = 3,
        Diamond = 4,
        Triangle = 5,
    };

    // The marker of a style 0 to 5; none for any other style.
    static std::unique_ptr<CurveMarker> Create(std::uint8_t style, std::uint8_t size);

    virtual ~CurveMarker() = default;
    CurveMarker(const CurveMarker&) = delete;
    CurveMarker& operator=(const CurveMarker&) = delete;

    // Nothing when the graphics adaptor could not make the geometry.
    virtual void Draw(Rnd::Point point, std::uint32_t colour);

    float GetLineWidth() const { return m_LineWidth; }
    const Rnd::RenderPrimitive* GetGeometry() const { return m_Geometry.get(); }

protected:
    CurveMarker();
    void Load(const Rnd::Point* points, std::uint16_t count, int mode);

    std::unique_ptr<Rnd::RenderPrimitive> m_Geometry;
    float m_LineWidth = 1.0f;
};

} // namespace Graphs
