// The needle and hub of a gauge: a polygon turned about the pivot by a 2 x 2 matrix and a filled
// circle that does not turn, both drawn at the object's position plus the pivot offset.
#pragma once

#include <render/Geometry.h>

#include <kit/GUIObject.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Rnd {
class RenderPrimitive;
}

namespace Controls {

// Gauge record bytes 156-163.
struct NeedleHubRecord
{
    uint16_t size = 0; // the hub diameter
    uint32_t hubColour = 0;
};

// Gauge record bytes 164-171.
struct NeedleStyleRecord
{
    uint8_t type = 0;
    uint8_t width = 0;
    int8_t lengthOffset = 0;
    uint32_t colour = 0;
};

class GaugeNeedle final : public CGUIObject
{
public:
    static constexpr int Kind = 6;

    GaugeNeedle(CGUICompositeObject* parent, const CGUIRect& rect, const NeedleHubRecord& hub,
                const NeedleStyleRecord& style);
    ~GaugeNeedle() override;

    // 1, 2 or 3 for those codes, else 0 (the arrow from the centre).
    static uint8_t NeedleType(uint8_t code);
    // The polygon of the type through the transform (Ax, Ay; Bx, By), tail offset m.
    static std::vector<Rnd::Point> BuildNeedle(uint8_t type, const std::array<float, 4>& transform,
                                               float tail);

    // An equal length does nothing; another rebuilds the polygon as a triangle fan.
    void SetLength(float length);
    void SetLengthBits(uint32_t bits);
    void SetRotation(float radians);
    void SetOffset(float x, float y);
    bool DoDraw() override;

    int GetKind() const { return Kind; }
    uint8_t GetType() const { return m_Type; }
    float GetLength() const { return m_Length; }
    float GetHubRadius() const { return m_HubRadius; }
    const std::array<float, 4>& GetMatrix() const { return m_Matrix; }
    uint32_t GetBuildCount() const { return m_Builds; }

private:
    std::unique_ptr<Rnd::RenderPrimitive> m_Polygon;
    std::unique_ptr<Rnd::RenderPrimitive> m_Hub;
    float m_Length = 0;
    float m_HubRadius;
    float m_StyleOffset;
    float m_Width;
    float m_Tail;
    uint32_t m_NeedleColour;
    uint32_t m_HubColour;
    Rnd::Point m_Offset;
    std::array<float, 4> m_Matrix{1, 0, 0, 1};
    uint8_t m_Type;
    uint32_t m_Builds = 0;
};

} // namespace Controls
