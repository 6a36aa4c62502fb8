// The curve classes in the shape the curve factories build them: the five values every curve's
// base receives, and one constructor per factory slot (line: the area curves of kinds 1 and 2,
// bar, texture: the render-target line, plain: the direct line).
#pragma once

#include <controls/GraphCurveFactory.h>
#include <trend/GraphCurve.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Graphs {

struct TrendCurves
{
    using Curve = GraphCurve;
    // The stack sums that the graph's area curves share.
    using PointList = std::shared_ptr<std::vector<double>>;
    // The bar curves learn their count and place from each draw; the value is not needed.
    using DataValue = std::uint32_t;
    struct Values
    {
        AxisScale* horizontal = nullptr;
        AxisScale* vertical = nullptr;
        const GraphDataSource* samples = nullptr;
        const GraphDataSource* values = nullptr;
        GraphRuler* ruler = nullptr;
    };

    class Line final : public GraphAreaCurve
    {
    public:
        Line(std::uint8_t kind, PointList& sums, std::uint32_t count, const Values& v)
            : GraphAreaCurve(kind, sums, count, *v.horizontal, *v.vertical, *v.samples, *v.values,
                             v.ruler)
        {}
    };

    class Bar final : public GraphBarCurve
    {
    public:
        Bar(std::uint8_t kind, DataValue, const Values& v)
            : GraphBarCurve(kind, *v.horizontal, *v.vertical, *v.samples, *v.values, v.ruler)
        {}
    };

    // Any rectangle of four floats left, top, right and bottom.
    class Texture final : public GraphTargetLineCurve
    {
    public:
        template <class Rect>
        Texture(const Rect& plot, std::uint8_t kind, const Values& v)
            : GraphTargetLineCurve(CGUIRect(plot.left, plot.top, plot.right, plot.bottom), kind,
                                   *v.horizontal, *v.vertical, *v.samples, *v.values, v.ruler)
        {}
    };

    class Plain final : public GraphLineCurve
    {
    public:
        Plain(std::uint8_t kind, const Values& v)
            : GraphLineCurve(kind, *v.horizontal, *v.vertical, *v.samples, *v.values, v.ruler)
        {}
    };
};

// The curve factories of the run modes: the runtime processes' and the web-server process's.
using GraphFactoryDefault = Controls::GraphFactoryDefaultOf<TrendCurves>;
using GraphFactoryWeb = Controls::GraphFactoryWebOf<TrendCurves>;

} // namespace Graphs
