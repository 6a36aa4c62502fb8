/*
 * Provides the interchangeable parts that place a bar: its extent across, its extent along, the
 * line at the zero point and the scale. Area, direction and zero line have one template instance
 * per case, chosen once by the Make functions, so placing a bar needs no further decision about
 * its orientation. The area and direction parts write complementary coordinates of the same
 * rectangle, and the zero line is then derived from the result.
 */
#include <bargraph/BargraphGeometry.h>

#include <render/GraphicsFacade.h>

#include <algorithm>

namespace Controls {

namespace {

using R = CGUIRect;

// Write is a stateless functor made on the spot. It takes the two coordinates across the bar from
// the inset and hands back the two along it as they came in.
template <class Write> class BarAreaOf final : public BargraphBarArea
{
public:
    void Apply(CGUIRect& bar, const CGUIRect& inset) const override { bar = Write{}(bar, inset); }
};

struct VerticalFull
{
    R operator()(const R& b, const R& i) const
    {
        return R(i.GetX1(), b.GetY1(), i.GetX2(), b.GetY2());
    }
};
// The bar gives up a strip of ScaleStrip on the side where the scale stands, so that the two do
// not overlap there.
struct VerticalScaleLeft
{
    R operator()(const R& b, const R& i) const
    {
        return R(i.GetX1() + BargraphBarArea::ScaleStrip, b.GetY1(), i.GetX2(), b.GetY2());
    }
};
struct VerticalScaleRight
{
    R operator()(const R& b, const R& i) const
    {
        return R(i.GetX1(), b.GetY1(), i.GetX2() - BargraphBarArea::ScaleStrip, b.GetY2());
    }
};
// For a horizontal bar the roles swap: y comes from the inset and x is left to DirectionOf.
struct HorizontalFull
{
    R operator()(const R& b, const R& i) const
    {
        return R(b.GetX1(), i.GetY1(), b.GetX2(), i.GetY2());
    }
};
struct HorizontalScaleTop
{
    R operator()(const R& b, const R& i) const
    {
        return R(b.GetX1(), i.GetY1() + BargraphBarArea::ScaleStrip, b.GetX2(), i.GetY2());
    }
};
struct HorizontalScaleBottom
{
    R operator()(const R& b, const R& i) const
    {
        return R(b.GetX1(), i.GetY1(), b.GetX2(), i.GetY2() - BargraphBarArea::ScaleStrip);
    }
};

template <BarDirection D> class DirectionOf final : public BargraphDirection
{
public:
    // Measures both offsets from the inset edge where the minimum lies. For an inset from y 10 to
    // 210, zero 20 and value 150, Up gives 60 to 190 and Down gives 30 to 160.
    void Place(CGUIRect& b, const CGUIRect& i, float zero, float value) const override
    {
        // Ordering the offsets keeps the corners in order when the value lies below the zero
        // point.
        const float lo = std::min(zero, value);
        const float hi = std::max(zero, value);
        if constexpr (D == BarDirection::Up)
            b = R(b.GetX1(), i.GetY2() - hi, b.GetX2(), i.GetY2() - lo);
        else if constexpr (D == BarDirection::Down)
            b = R(b.GetX1(), i.GetY1() + lo, b.GetX2(), i.GetY1() + hi);
        else if constexpr (D == BarDirection::Right)
            b = R(i.GetX1() + lo, b.GetY1(), i.GetX1() + hi, b.GetY2());
        else
            b = R(i.GetX2() - hi, b.GetY1(), i.GetX2() - lo, b.GetY2());
    }
};

// The edge at the zero position is the bar's far edge when the value lies beyond the zero
// point, else its near edge; the strip is taken on the same side of that edge either way.
template <BarDirection D> class ZeroLineOf final : public BargraphZeroLine
{
public:
    using BargraphZeroLine::BargraphZeroLine;
    // Example for Up with the zero point at y 190: a larger value gives a bar from 60 to 190, a
    // smaller one a bar from 190 to 205, and in both cases the line covers 190 to 191. When value
    // and zero coincide, the bar's ends do too, so either branch gives the same strip.
    void Place(const CGUIRect& b, bool above) override
    {
        if constexpr (D == BarDirection::Up)
            m_Line = above ? R(b.GetX1(), b.GetY2() + 1, b.GetX2(), b.GetY2())
                           : R(b.GetX1(), b.GetY1(), b.GetX2(), b.GetY1() + 1);
        else if constexpr (D == BarDirection::Down)
            m_Line = above ? R(b.GetX1(), b.GetY1(), b.GetX2(), b.GetY1() + 1)
                           : R(b.GetX1(), b.GetY2() + 1, b.GetX2(), b.GetY2());
        else if constexpr (D == BarDirection::Right)
            m_Line = above ? R(b.GetX1(), b.GetY1(), b.GetX1() - 1, b.GetY2())
                           : R(b.GetX2() - 1, b.GetY1(), b.GetX2(), b.GetY2());
        else
            m_Line = above ? R(b.GetX2() - 1, b.GetY1(), b.GetX2(), b.GetY2())
                           : R(b.GetX1(), b.GetY1(), b.GetX1() - 1, b.GetY2());
    }
};

// Any side other than LeftOrTop ends up right or bottom; MakeBarScale sorts out None beforehand.
ScaleTickPainter::Edge EdgeOf(bool vertical, BarScalePosition side)
{
    if (vertical)
        return side == BarScalePosition::LeftOrTop ? ScaleTickPainter::Left
                                                   : ScaleTickPainter::Right;
    return side == BarScalePosition::LeftOrTop ? ScaleTickPainter::Top : ScaleTickPainter::Bottom;
}

} // namespace

void BargraphZeroLine::Draw() const
{
    Rnd::GraphicsFacade::Gfx().DrawFilledRect(m_Line.GetX1(), m_Line.GetY1(), m_Line.GetX2(),
                                              m_Line.GetY2(), m_Colour, 1.0f);
}

// A count of 0, which a short record yields, is raised to 1, so the painter is not given zero
// divisions.
BargraphScale::BargraphScale(bool vertical, BarScalePosition side, uint8_t divisions,
                             uint32_t colour)
    : m_Painter(EdgeOf(vertical, side), std::max<uint8_t>(divisions, 1), colour)
{}

std::unique_ptr<BargraphBarArea> MakeBarArea(bool vertical, BarScalePosition scale)
{
    switch (scale) {
    case BarScalePosition::LeftOrTop:
        if (vertical)
            return std::make_unique<BarAreaOf<VerticalScaleLeft>>();
        return std::make_unique<BarAreaOf<HorizontalScaleTop>>();
    case BarScalePosition::RightOrBottom:
        if (vertical)
            return std::make_unique<BarAreaOf<VerticalScaleRight>>();
        return std::make_unique<BarAreaOf<HorizontalScaleBottom>>();
    // Without a scale the bar takes the whole inset across.
    default:
        if (vertical)
            return std::make_unique<BarAreaOf<VerticalFull>>();
        return std::make_unique<BarAreaOf<HorizontalFull>>();
    }
}

std::unique_ptr<BargraphDirection> MakeBarDirection(BarDirection direction)
{
    switch (direction) {
    case BarDirection::Up:
        return std::make_unique<DirectionOf<BarDirection::Up>>();
    case BarDirection::Down:
        return std::make_unique<DirectionOf<BarDirection::Down>>();
    case BarDirection::Right:
        return std::make_unique<DirectionOf<BarDirection::Right>>();
    // Left shares the default case; BargraphFactory::Create has already refused direction values
    // above 3.
    default:
        return std::make_unique<DirectionOf<BarDirection::Left>>();
    }
}

// Needs the same direction as MakeBarDirection, because the line relies on which end of the bar
// that part puts at the zero point.
std::unique_ptr<BargraphZeroLine> MakeZeroLine(BarDirection direction, uint32_t colour)
{
    switch (direction) {
    case BarDirection::Up:
        return std::make_unique<ZeroLineOf<BarDirection::Up>>(colour);
    case BarDirection::Down:
        return std::make_unique<ZeroLineOf<BarDirection::Down>>(colour);
    case BarDirection::Right:
        return std::make_unique<ZeroLineOf<BarDirection::Right>>(colour);
    default:
        return std::make_unique<ZeroLineOf<BarDirection::Left>>(colour);
    }
}

std::unique_ptr<BargraphScaleAbs> MakeBarScale(bool vertical, BarScalePosition scale,
                                               uint8_t divisions, uint32_t colour)
{
    // An object is returned even when no scale is shown, so the bar can install and draw it
    // without asking for the position.
    if (scale == BarScalePosition::None)
        return std::make_unique<BargraphNoScale>();
    return std::make_unique<BargraphScale>(vertical, scale, divisions, colour);
}

} // namespace Controls
