// The halyard program on a virtual display with a trend graph on its screen: where the graph's
// curve lies in a screenshot, by the band of values it crosses.
#pragma once

#include "ProgramOnDisplay.h"

#include <chrono>
#include <string>
#include <utility>

namespace Halyard::Test {

class TrendOnDisplay : public ProgramOnDisplay
{
protected:
    // The graph's area on the screen, with a value axis from 0 to 100 and its time labels in
    // the bottom 40 px, and the colour of its curve.
    TrendOnDisplay(std::string projectSource, Area graph, uint32_t curveColour)
        : ProgramOnDisplay(std::move(projectSource)), m_Graph(graph), m_CurveColour(curveColour)
    {}

    // True when the curve's colour lies in the band of values [low, high] anywhere along the
    // graph (a young block's samples start at its left edge), or in the part of its width
    // between the fractions given. The bands are taken well inside the value range so that the
    // plot's exact edges do not matter.
    bool CurveIn(const Screenshot& shot, double low, double high, double from = 0,
                 double to = 1) const
    {
        const double top = m_Graph.y + 10, bottom = m_Graph.y + m_Graph.height - 40;
        const auto yOf = [&](double value) {
            return static_cast<uint32_t>(bottom - (bottom - top) * value / 100.0);
        };
        const double left = m_Graph.x + 10, width = m_Graph.width - 20.0;
        for (uint32_t y = yOf(high); y <= yOf(low); ++y)
            for (auto x = static_cast<uint32_t>(left + width * from); x < left + width * to; ++x)
                if (Near(shot.At(m_Left + x, m_Top + y), m_CurveColour))
                    return true;
        return false;
    }
    bool CurveShows(double low, double high,
                    std::chrono::milliseconds time = std::chrono::seconds(30))
    {
        return ShotShows([&](const Screenshot& shot) { return CurveIn(shot, low, high); }, time);
    }

    Area m_Graph;
    uint32_t m_CurveColour;
};

} // namespace Halyard::Test
