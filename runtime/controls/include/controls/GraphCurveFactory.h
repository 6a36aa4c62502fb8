// The curve factories of the trend graph: one curve object per curve record, of the class that
// the graph's curve kind and the process call for. The runtime processes draw the curves of
// kinds 0 and 4 to 255 into an off-screen texture; the web-server process, which has none,
// gets the plain curve.
#pragma once

#include <cstdint>
#include <new>

namespace Controls {

// The four floats of the graph's plot area in pixels.
struct PlotRect
{
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// Curves is the set of curve classes the factory makes: Curve (the base), Line, Bar, Texture
// and Plain, with the graph's PointList, DataValue and the five pass-through Values of its
// curves' base.
template <class Curves> class GraphFactoryOf
{
public:
    using Curve = typename Curves::Curve;
    using PointList = typename Curves::PointList;
    using DataValue = typename Curves::DataValue;
    using Values = typename Curves::Values;

    // The caller owns the curve; null when there was no memory for it. An exception of the
    // curve's constructor frees its memory and passes on.
    virtual Curve* CreateCurve(const PlotRect& plot, uint8_t kind, PointList& points,
                               uint32_t count, DataValue data, const Values& values) = 0;

protected:
    // The shared pointer that owns a factory destroys it as its own class.
    ~GraphFactoryOf() = default;

    // Kinds 1 and 2 are line curves, 3 bar curves; null for any other kind.
    static Curve* CreateCommon(uint8_t kind, PointList& points, uint32_t count, DataValue data,
                               const Values& values)
    {
        switch (kind) {
        case 1:
        case 2:
            return new (std::nothrow) typename Curves::Line(kind, points, count, values);
        case 3:
            return new (std::nothrow) typename Curves::Bar(3, data, values);
        default:
            return nullptr;
        }
    }
    static bool IsCommon(uint8_t kind) { return kind >= 1 && kind <= 3; }
};

// The runtime, the headless web daemon and the web daemon with a local GUI.
template <class Curves> class GraphFactoryDefaultOf final : public GraphFactoryOf<Curves>
{
public:
    using Base = GraphFactoryOf<Curves>;
    typename Base::Curve* CreateCurve(const PlotRect& plot, uint8_t kind,
                                      typename Base::PointList& points, uint32_t count,
                                      typename Base::DataValue data,
                                      const typename Base::Values& values) override
    {
        if (Base::IsCommon(kind))
            return Base::CreateCommon(kind, points, count, data, values);
        return new (std::nothrow) typename Curves::Texture(plot, kind, values);
    }
};

// The web-server process: no texture, the plain curve in its place.
template <class Curves> class GraphFactoryWebOf final : public GraphFactoryOf<Curves>
{
public:
    using Base = GraphFactoryOf<Curves>;
    typename Base::Curve* CreateCurve(const PlotRect&, uint8_t kind,
                                      typename Base::PointList& points, uint32_t count,
                                      typename Base::DataValue data,
                                      const typename Base::Values& values) override
    {
        if (Base::IsCommon(kind))
            return Base::CreateCommon(kind, points, count, data, values);
        return new (std::nothrow) typename Curves::Plain(kind, values);
    }
};

} // namespace Controls
