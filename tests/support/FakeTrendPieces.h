// What the trend-graph pieces need around them in tests: data sources over plain vectors, a
// provider with a sample period, a graph control that counts the calls back, and a recording
// adaptor that measures texts and keeps the vertices of its primitives.
#pragma once

#include <graphs/GraphDataSource.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>
#include <tags/Value.h>
#include <trend/GraphPieces.h>

#include <support/RecordingGraphicsAdaptor.h>

#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Halyard::Test {

// Values by logical index (0 = newest).
class FakeTrendSource final : public Graphs::GraphDataSource
{
public:
    FakeTrendSource() = default;
    explicit FakeTrendSource(std::vector<double> v) : values(std::move(v)) {}

    double GetValue(std::uint32_t logical) const override
    {
        ++reads;
        return logical < values.size() ? values[logical] : 0;
    }
    void GetRange(float& lower, float& upper) const override
    {
        lower = limitLow;
        upper = limitHigh;
    }
    void GetSecondRange(float& lower, float& upper) const override
    {
        lower = rangeLow;
        upper = rangeHigh;
    }
    std::uint32_t GetCount() const override { return static_cast<std::uint32_t>(values.size()); }
    std::uint32_t GetCapacity() const override
    {
        return capacity ? capacity : static_cast<std::uint32_t>(values.size());
    }
    bool IsSegmentStart(std::uint32_t logical) const override
    {
        return segmentStarts.count(logical) != 0;
    }
    bool IsSearchable() const override { return timeOrdered; }

    std::vector<double> values;
    std::set<std::uint32_t> segmentStarts;
    float limitLow = -std::numeric_limits<float>::max();
    float limitHigh = std::numeric_limits<float>::max();
    float rangeLow = 0, rangeHigh = 100;
    std::uint32_t capacity = 0;
    bool timeOrdered = true;
    mutable std::size_t reads = 0;
};

// Sample times from `newest` back by `period` milliseconds.
inline std::vector<double> SampleTimes(double newest, double period, std::size_t count)
{
    std::vector<double> times;
    for (std::size_t i = 0; i < count; ++i)
        times.push_back(newest - period * static_cast<double>(i));
    return times;
}

class FakeTrendProvider final : public Graphs::GraphDataProvider
{
public:
    void AttachGraph(Graphs::GraphViewerAbs&, bool) override {}
    void DetachGraph(Graphs::GraphViewerAbs&, bool) override {}
    Graphs::GraphDataSource& GetTimeSource(bool) override { return times; }
    Graphs::GraphDataSource* FindTagSource(std::uint32_t, bool) override { return nullptr; }
    void ClearBuffer() override {}
    std::uint32_t GetCapacity() const override { return times.GetCapacity(); }
    std::size_t GetCurveCount() const override { return 0; }
    std::uint16_t GetIndex() const override { return 0; }
    std::int64_t GetSamplePeriod() const override { return period; }

    FakeTrendSource times;
    std::int64_t period = 1000;
};

class FakeGraphControl final : public Graphs::GraphControlAbs
{
public:
    FakeGraphControl()
        : autoscroll(Tag::Value::Create<std::uint8_t>(0).Release()),
          start(Tag::Value::Create<std::int64_t>(0).Release()),
          end(Tag::Value::Create<std::int64_t>(0).Release()),
          ruler(Tag::Value::Create<std::int64_t>(0).Release())
    {}

    void UpdateLayout() override { ++layouts; }
    void UpdateValueTexts() override { ++valueTexts; }
    void SetRulerTimeValue(double time) override { rulerTimes.push_back(time); }
    std::shared_ptr<Tag::Value> GetAutoscrollValue() override { return autoscroll; }
    std::shared_ptr<Tag::Value> GetStartTimeHolder() override { return start; }
    std::shared_ptr<Tag::Value> GetEndTimeHolder() override { return end; }
    std::shared_ptr<Tag::Value> GetRulerTimeHolder() override { return ruler; }
    std::uint8_t GetCurveKind() const override { return curveKind; }
    std::uint8_t GetTouchMode() const override { return touchMode; }

    std::shared_ptr<Tag::Value> autoscroll, start, end, ruler;
    std::vector<double> rulerTimes;
    int layouts = 0;
    int valueTexts = 0;
    std::uint8_t curveKind = 0;
    std::uint8_t touchMode = 0;
};

// A primitive that keeps its vertices, type, arc and translation.
class VertexPrimitive final : public Rnd::RenderPrimitive
{
public:
    bool SetVertices(const Rnd::Point* p, uint16_t count, int t) override
    {
        vertices.assign(p, p + count);
        type = t;
        return true;
    }
    bool Reserve(uint16_t) override { return true; }
    bool SetArc(const CGUIRect& r, int16_t s, bool p, float, float a, float b, float) override
    {
        arc = {r.GetX1(), r.GetY1(), r.GetX2(), r.GetY2(), a, b};
        segments = s;
        pie = p;
        return true;
    }
    void SetTranslation(Rnd::Point offset) override { translation = offset; }
    void SetRotation(const float[4]) override {}
    void SetTransform(const float[4], Rnd::Point) override {}
    void SetAntialiasing(bool) override {}
    void SetNativeLines(bool) override {}
    bool GetNativeLines() const override { return false; }
    void SetLineWidth(float) override {}
    void GetType(int& t) const override { t = type; }
    bool GetTransformedVertices(const Rnd::Point*&) const override { return false; }
    uint16_t GetVertexCount() const override { return static_cast<uint16_t>(vertices.size()); }
    bool IsFilled() const override { return type >= 4; }
    void Draw() override {}
    bool GetVertexBuffer(Rnd::Point*&) override { return false; }
    void Commit() override {}
    void SetType(int t) override { type = t; }

    std::vector<Rnd::Point> vertices;
    std::vector<float> arc;
    int type = -1;
    int segments = 0;
    bool pie = false;
    Rnd::Point translation;
};

// Texts measure 6 px per character and 12 px high; drawn texts are recorded as
// "Text x,y 'text' colour".
class MeasuringGraphicsAdaptor final : public RecordingGraphicsAdaptor
{
public:
    void GetTextExtent(const std::string& text, float& width, float& height) override
    {
        width = charWidth * static_cast<float>(text.size());
        height = 12.0f;
    }
    void Text(float x, float y, const std::string& text) override
    {
        calls.push_back("Text " + Coords({x, y}) + " '" + text + "' " + Hex(colour));
    }
    std::unique_ptr<Rnd::RenderPrimitive> CreatePrimitive() override
    {
        auto primitive = std::make_unique<VertexPrimitive>();
        primitives.push_back(primitive.get());
        return primitive;
    }
    void DrawPrimitive(Rnd::RenderPrimitive& primitive) override
    {
        auto& p = static_cast<VertexPrimitive&>(primitive);
        calls.push_back("Primitive " + std::to_string(p.type) + " at " +
                        Coords({p.translation.x, p.translation.y}) + " " + Hex(colour) + " w" +
                        Num(lineWidth));
    }

    // Owned by the markers that made them; valid while those live.
    std::vector<VertexPrimitive*> primitives;
    float charWidth = 6.0f;
};

class ScopedMeasuringGraphics
{
public:
    ScopedMeasuringGraphics() : adaptor(std::make_shared<MeasuringGraphicsAdaptor>())
    {
        Rnd::GraphicsFacade::Init(adaptor);
    }
    ~ScopedMeasuringGraphics() { Rnd::GraphicsFacade::Exit(); }
    ScopedMeasuringGraphics(const ScopedMeasuringGraphics&) = delete;
    ScopedMeasuringGraphics& operator=(const ScopedMeasuringGraphics&) = delete;

    std::shared_ptr<MeasuringGraphicsAdaptor> adaptor;
};

} // namespace Halyard::Test
