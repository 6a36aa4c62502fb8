// The scale tick painters of a bargraph, and the guard that gives the graphics facade back the
// drawing state a drawing function found.
#pragma once

#include <kit/GUIRect.h>

#include <cstdint>

namespace Controls {

class ScaleTickPainter
{
public:
    // The edge of the bar rectangle on which the scale lies.
    enum Edge : uint8_t
    {
        Left,
        Right,
        Top,
        Bottom,
    };
    static constexpr float Inset = 10;
    static constexpr float LongTick = 10;
    static constexpr float ShortTick = 5;

    ScaleTickPainter(Edge edge, uint8_t count, uint32_t colour)
        : m_Edge(edge), m_Count(count), m_Colour(colour)
    {}

    // The main line along the rectangle and count + 1 ticks at equal distances: long at both
    // ends, short between. A count of 0 draws the main line only.
    void Draw(const CGUIRect& bar) const;

private:
    Edge m_Edge;
    uint8_t m_Count;
    uint32_t m_Colour;
};

// Restores the clip rectangle and the antialiasing of the graphics facade, also on early returns.
class GraphicsStateGuard
{
public:
    GraphicsStateGuard();
    ~GraphicsStateGuard();
    GraphicsStateGuard(const GraphicsStateGuard&) = delete;
    GraphicsStateGuard& operator=(const GraphicsStateGuard&) = delete;

private:
    CGUIRect m_Clip;
    bool m_Antialiasing;
};

} // namespace Controls
