// The curves of a trend graph: lines (drawn directly or through a render target that colours
// them by limit bands), filled and stacked areas, and bars, each with optional point markers
// and a ruler-value tag.
#pragma once

#include <trend/AxisScale.h>
#include <trend/CurveMarker.h>
#include <trend/GraphPieces.h>

#include <graphs/ConstDynamic.h>
#include <render/Geometry.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Rnd {
class RenderTarget;
struct GLContextEntry;
} // namespace Rnd

namespace Graphs {

class GraphDataSource;
class GraphRuler;

class GraphCurve : public GraphDrawable
{
public:
    enum Type : std::uint8_t
    {
        Line = 0,
        Area = 1,
        Stacked = 2,
        Bars = 3,
    };

    // Scales, sources and ruler belong to the graph control and outlive the curve. `samples`
    // gives the time (or X value) of each sample, `values` the curve's values, its limits
    // (GetRange) and its value range (GetSecondRange).
    GraphCurve(std::uint8_t type, AxisScale& horizontal, AxisScale& vertical,
               const GraphDataSource& samples, const GraphDataSource& values, GraphRuler* ruler);
    ~GraphCurve() override;

    // Each colour's alpha is limited to maxAlpha. Markers of a style above 5 are none.
    void Configure(std::uint32_t colour1, std::uint32_t colour2, std::uint32_t colour3,
                   float lineWidth, bool limitColouring, bool lineVisible, std::uint32_t maxSamples,
                   bool markers, std::uint8_t markerStyle, std::uint8_t markerSize,
                   std::int32_t curveId, std::uint8_t maxAlpha);
    // The 36-byte curve record of the time and text graphs; false when it is shorter. A
    // ruler-value tag id that `tags` does not know leaves the curve without one.
    bool ConfigureFromCurveRecord(const std::uint8_t* record, std::size_t size,
                                  std::uint32_t graphSamples, const TagFinder& tags);
    // The 28-byte record of the XY graph.
    bool ConfigureFromXYRecord(const std::uint8_t* record, std::size_t size,
                               std::uint32_t graphSamples);

    bool IsCurve() const override { return true; }
    void Hide() override { UpdateRulerValue(true); }

    virtual void PrepareTarget() {}
    virtual void BeginTarget(const CGUIRect& /*area*/) {}
    virtual void FinishTarget(const CGUIRect& /*area*/) {}
    // Writes the value at the ruler's sample into the ruler-value tag (0 when cleared or the
    // ruler is hidden).
    void UpdateRulerValue(bool clear);

    std::uint8_t GetType() const { return m_Type; }
    std::int32_t GetCurveId() const { return m_CurveId; }
    std::uint32_t GetColour(int band) const { return m_Colours[band]; }
    float GetLineWidth() const { return m_LineWidth; }
    std::uint32_t GetMaxSamples() const { return m_MaxSamples; }
    const CurveMarker* GetMarker() const { return m_Marker.get(); }
    Tag::Value* GetRulerValueTag() const { return m_RulerValueTag; }
    void SetRulerValueTag(Tag::Value* tag) { m_RulerValueTag = tag; }
    float GetFirstLimitLine() const { return m_FirstLimit; }
    float GetSecondLimitLine() const { return m_SecondLimit; }
    // Points handed to the drawing in the last draw (after thinning to the plot's columns).
    std::size_t GetPointsDrawn() const { return m_PointsDrawn; }

protected:
    struct CurvePoint
    {
        Rnd::Point point;
        float lower; // the stacked area's lower boundary at the point
        std::uint32_t index;
    };

    // The common drawing: visible samples mapped, thinned and cut into runs at segment ends.
    // False when nothing can be drawn this turn.
    bool DrawSamples(const CGUIRect& area);
    // Every drawn point gets the marker in the colour of its band.
    void DrawMarkers();
    std::uint32_t BandColour(float y) const;
    // Kinds: a run of connected points, and the step across a segment end.
    virtual void DrawRun(const std::vector<CurvePoint>& run) = 0;
    virtual void DrawStep(Rnd::Point from, Rnd::Point to);
    // The value the point shows (stacked areas add the curves below) and its lower boundary.
    virtual double PointValue(std::uint32_t index, double value, double& lower);
    virtual double MapValue(double value, bool record);
    // XY curves and the stacked areas need every point.
    virtual bool Thins() const { return true; }

    std::uint8_t m_Type;
    AxisScale& m_Horizontal;
    AxisScale& m_Vertical;
    const GraphDataSource& m_Samples;
    const GraphDataSource& m_Values;
    GraphRuler* m_Ruler;
    std::uint32_t m_Colours[3] = {0xFF000000u, 0xFF000000u, 0xFF000000u};
    float m_FloatColours[12] = {};
    float m_FirstLimit = 0;
    float m_SecondLimit = 0;
    float m_LineWidth = 1;
    bool m_LimitColouring = false;
    bool m_LineVisible = true;
    std::unique_ptr<CurveMarker> m_Marker;
    Tag::Value* m_RulerValueTag = nullptr;
    std::uint32_t m_MaxSamples = 0;
    std::int32_t m_LastRulerIndex = 0;
    std::int32_t m_CurveId = -1;
    std::uint8_t m_MaxAlpha = 255;
    // Colour and offset of the line while it goes into a render target.
    std::uint32_t m_RunColour = 0;
    Rnd::Point m_RunOffset;
    bool m_InTarget = false;
    std::size_t m_PointsDrawn = 0;

private:
    template <class Flush>
    void DrawEvery(const CGUIRect& area, std::uint32_t first, std::uint32_t end, bool ordered,
                   std::vector<CurvePoint>& run, Flush& flush);
    template <class Flush>
    void DrawThinned(std::uint32_t first, std::uint32_t end, std::vector<CurvePoint>& run,
                     Flush& flush);
    // Bisections inside one ordered run [from, to) of the samples.
    std::uint32_t FirstVisible(std::uint32_t from, std::uint32_t to) const;
    std::uint32_t LastVisible(std::uint32_t first, std::uint32_t to) const;
    template <class Flush>
    void DrawOrderedRun(const CGUIRect& area, std::uint32_t from, std::uint32_t to, bool ordered,
                        std::vector<CurvePoint>& run, Flush& flush);

    std::vector<CurvePoint> m_Drawn;
    // The first, lowest, highest and last sample of each block of ring slots, in levels of
    // growing blocks, kept between frames: a long range reads again only the blocks written
    // since and the small ones that a pixel column boundary cuts, and a column takes a few
    // large blocks whatever the number of samples in it.
    class BlockCache;
    std::unique_ptr<BlockCache> m_BlockCache;
    // Counts the frames drawn: the block cache tells the last frame's findings from this one's.
    std::uint64_t m_Frame = 0;
};

// The line curve of the web-server process: drawn directly in colour 2.
class GraphLineCurve : public GraphCurve
{
public:
    GraphLineCurve(std::uint8_t type, AxisScale& horizontal, AxisScale& vertical,
                   const GraphDataSource& samples, const GraphDataSource& values,
                   GraphRuler* ruler);

    bool Draw(std::uint32_t visibleCount, std::uint32_t visibleIndex, const CGUIRect& outer,
              const CGUIRect& inner, const CGUIRect& plot, const CGUIRect& relativePlot) override;

private:
    void DrawRun(const std::vector<CurvePoint>& run) override;
};

// The line curve of the runtime: with limit colouring it takes colour 1 below the lower limit, 2
// between the limits and 3 above the upper one, as its off-screen target's band quads would
// colour it; Draw paints those colours band by band straight onto the plot, and the target
// (while it can be made) says that limit colouring is possible.
class GraphTargetLineCurve : public GraphCurve
{
public:
    // The target has the chart area's size, truncated to whole pixels, for the calling
    // thread's GL context.
    GraphTargetLineCurve(const CGUIRect& chartArea, std::uint8_t type, AxisScale& horizontal,
                         AxisScale& vertical, const GraphDataSource& samples,
                         const GraphDataSource& values, GraphRuler* ruler);
    ~GraphTargetLineCurve() override;

    bool Draw(std::uint32_t visibleCount, std::uint32_t visibleIndex, const CGUIRect& outer,
              const CGUIRect& inner, const CGUIRect& plot, const CGUIRect& relativePlot) override;
    void PrepareTarget() override;
    void BeginTarget(const CGUIRect& area) override;
    void FinishTarget(const CGUIRect& area) override;

    const Rnd::RenderTarget* GetTarget() const { return m_Target.get(); }

    // The rows between the plot's edges and the limit lines, each with the colour that the
    // band quads over the target leave on a curve pixel there; rows whose bands erase the curve
    // are left out. `top` < `bottom`; the limit lines lie between them.
    struct BandRows
    {
        float top, bottom;
        std::uint32_t colour; // opaque
    };
    static std::size_t LimitBandRows(float top, float bottom, float firstLimit, float secondLimit,
                                     const std::uint32_t colours[3], BandRows out[3]);

private:
    void DrawRun(const std::vector<CurvePoint>& run) override;
    void DrawStep(Rnd::Point from, Rnd::Point to) override;
    // A target of the area's size, made again when the area has another size.
    bool EnsureTarget(const CGUIRect& area);
    // Calls draw(band) once per band row range that [low, high] comes within `pad` of, with the
    // clip narrowed to those rows.
    template <class Visit> void ForEachBand(float low, float high, float pad, Visit&& draw);

    std::unique_ptr<Rnd::RenderTarget> m_Target;
    const Rnd::GLContextEntry* m_Context;
    CGUIRect m_ChartArea;
    bool m_TargetTried = false;
    // Limit colouring drawn straight onto the plot, band by band under a clip of the band's
    // rows: the colours of the target's quads without clearing, filling and blending the whole
    // target for every curve and frame.
    bool m_Banded = false;
    std::vector<Rnd::Point> m_BandPoints;
};

// Filled down to the zero line (type 1), or stacked on the shown curves before it (type 2).
class GraphAreaCurve : public GraphCurve
{
public:
    // Type 2 sizes the shared sums and its own lower boundary to the capacity.
    GraphAreaCurve(std::uint8_t type, std::shared_ptr<std::vector<double>> sums,
                   std::uint32_t capacity, AxisScale& horizontal, AxisScale& vertical,
                   const GraphDataSource& samples, const GraphDataSource& values,
                   GraphRuler* ruler);

    void MeasureLabels(double& low, double& high) override;
    void Prepare(const CGUIRect& plot, bool layoutDirty, double& low, double& high) override;
    bool Draw(std::uint32_t visibleCount, std::uint32_t visibleIndex, const CGUIRect& outer,
              const CGUIRect& inner, const CGUIRect& plot, const CGUIRect& relativePlot) override;

    const std::vector<double>& GetLowerBoundary() const { return m_Lower; }

private:
    void DrawRun(const std::vector<CurvePoint>& run) override;
    void DrawStep(Rnd::Point from, Rnd::Point to) override;
    double PointValue(std::uint32_t index, double value, double& lower) override;
    double MapValue(double value, bool record) override;
    bool Thins() const override { return m_Type != Stacked; }

    std::shared_ptr<std::vector<double>> m_Sums;
    std::vector<double> m_Lower;
    float m_Low = 0, m_High = 0;
    float m_ZeroLine = 0;
};

// One bar per sample, side by side with the other shown bar curves.
class GraphBarCurve : public GraphCurve
{
public:
    GraphBarCurve(std::uint8_t type, AxisScale& horizontal, AxisScale& vertical,
                  const GraphDataSource& samples, const GraphDataSource& values, GraphRuler* ruler);

    // visibleCount: the shown bar curves; visibleIndex: this curve's place among them.
    bool Draw(std::uint32_t visibleCount, std::uint32_t visibleIndex, const CGUIRect& outer,
              const CGUIRect& inner, const CGUIRect& plot, const CGUIRect& relativePlot) override;

    float GetBarWidth() const { return m_BarWidth; }
    float GetPitch() const { return m_Pitch; }
    float GetOffset() const { return m_Offset; }
    float GetGap() const { return m_Gap; }

private:
    void DrawRun(const std::vector<CurvePoint>& run) override;
    void DrawStep(Rnd::Point, Rnd::Point) override {}

    float m_BarWidth = 0, m_Pitch = 0, m_Offset = 0, m_Gap = 0;
    std::uint16_t m_BarIndex = 0;
    float m_Baseline = 0;
    float m_NarrowGap = 1.0f, m_WideGap = 1.0f;
};

} // namespace Graphs
