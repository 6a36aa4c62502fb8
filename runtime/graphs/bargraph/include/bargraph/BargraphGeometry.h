// The geometry objects of a bargraph: which part of the item the bar may use across its
// direction, where it starts and ends along it, the one-pixel zero line and the tick scale. One
// variant per direction, orientation or scale side, chosen once by the factory, so that the
// control itself never asks for its direction.
#pragma once

#include <controls/ScaleTicks.h>

#include <kit/GUIRect.h>

#include <cstdint>
#include <memory>

namespace Controls {

enum class BarDirection : uint8_t
{
    Up = 0,
    Down = 1,
    Right = 2,
    Left = 3,
};

enum class BarScalePosition : uint8_t
{
    None = 0,
    LeftOrTop = 1,
    RightOrBottom = 2,
};

// Writes the two cross-axis coordinates of the bar; the scale strip is left free on its side.
class BargraphBarArea
{
public:
    // A long tick, a short tick and one pixel.
    static constexpr float ScaleStrip = 5 + 10 + 1;

    virtual ~BargraphBarArea() = default;
    virtual void Apply(CGUIRect& bar, const CGUIRect& inset) const = 0;
};

// Writes the two coordinates along the bar from the zero position and the value position, both
// in pixels from the direction's origin edge.
class BargraphDirection
{
public:
    virtual ~BargraphDirection() = default;
    virtual void Place(CGUIRect& bar, const CGUIRect& inset, float zero, float value) const = 0;
};

// The line at the bar's zero edge: the same one-pixel row (vertical bars) or column (horizontal
// bars) whichever side of the zero point the value lies on.
class BargraphZeroLine
{
public:
    explicit BargraphZeroLine(uint32_t colour) : m_Colour(colour) {}
    virtual ~BargraphZeroLine() = default;

    void Draw() const;
    virtual void Place(const CGUIRect& bar, bool valueAboveZero) = 0;
    const CGUIRect& GetLine() const { return m_Line; }

protected:
    CGUIRect m_Line;

private:
    uint32_t m_Colour;
};

class BargraphScaleAbs
{
public:
    virtual ~BargraphScaleAbs() = default;
    virtual void Draw(const CGUIRect& area) const = 0;
};

class BargraphNoScale final : public BargraphScaleAbs
{
public:
    void Draw(const CGUIRect&) const override {}
};

// The base line and ticks on one side of the area, lines only.
class BargraphScale final : public BargraphScaleAbs
{
public:
    // Divisions 0 are taken as 1.
    BargraphScale(bool vertical, BarScalePosition side, uint8_t divisions, uint32_t colour);
    void Draw(const CGUIRect& area) const override { m_Painter.Draw(area); }

private:
    ScaleTickPainter m_Painter;
};

std::unique_ptr<BargraphBarArea> MakeBarArea(bool vertical, BarScalePosition scale);
std::unique_ptr<BargraphDirection> MakeBarDirection(BarDirection direction);
std::unique_ptr<BargraphZeroLine> MakeZeroLine(BarDirection direction, uint32_t colour);
std::unique_ptr<BargraphScaleAbs> MakeBarScale(bool vertical, BarScalePosition scale,
                                               uint8_t divisions, uint32_t colour);

inline bool IsVertical(BarDirection direction)
{
    return direction == BarDirection::Up || direction == BarDirection::Down;
}

} // namespace Controls
