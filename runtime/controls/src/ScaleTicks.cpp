/*
 * Draws a scale along one edge of a bar, a main line with ticks pointing outwards, and offers a
 * guard that saves the clip rectangle and antialiasing and puts them back. Draw thinks in two
 * axes, along and across the edge, and its line lambda swaps them for a vertical edge, so one tick
 * loop serves all four edges.
 */
#include <controls/ScaleTicks.h>

#include <render/GraphicsFacade.h>

namespace Controls {

void ScaleTickPainter::Draw(const CGUIRect& bar) const
{
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    const bool vertical = m_Edge == Left || m_Edge == Right;
    // Along: the coordinate the ticks step through; across: the one of the main line.
    const float start = vertical ? bar.GetY1() : bar.GetX1();
    const float end = vertical ? bar.GetY2() : bar.GetX2();
    float main = 0;
    float outward = 1;
    switch (m_Edge) {
    case Left:
        main = bar.GetX1() + Inset;
        outward = -1;
        break;
    case Right:
        main = bar.GetX2() - Inset;
        break;
    case Top:
        main = bar.GetY1() + Inset;
        outward = -1;
        break;
    case Bottom:
        main = bar.GetY2() - Inset;
        break;
    }
    const auto line = [&](float along1, float across1, float along2, float across2) {
        if (vertical)
            gfx.DrawLine(across1, along1, across2, along2, m_Colour, 1.0f);
        else
            gfx.DrawLine(along1, across1, along2, across2, m_Colour, 1.0f);
    };
    line(start, main, end, main);
    // Returning here also keeps the step below from dividing by zero.
    if (m_Count == 0)
        return;
    const float step = (end - start) / m_Count;
    for (unsigned i = 0; i <= m_Count; ++i) {
        // A bar from 0 to 100 with a count of 4 gives five ticks, 25 apart. The last one takes the
        // end itself, so rounding cannot move it off the bar.
        const float at = i == m_Count ? end : start + step * static_cast<float>(i);
        const float length = (i == 0 || i == m_Count) ? LongTick : ShortTick;
        line(at, main, at, main + outward * length);
    }
}

GraphicsStateGuard::GraphicsStateGuard()
{
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    gfx.GetCliprect(m_Clip);
    m_Antialiasing = gfx.GetAntialiasing();
}

GraphicsStateGuard::~GraphicsStateGuard()
{
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    gfx.SetCliprect(m_Clip);
    gfx.SetAntialiasing(m_Antialiasing);
}

} // namespace Controls
