#include <trend/GraphCurve.h>

#include <trend/GraphRuler.h>

#include <graphs/GraphBuffers.h>
#include <graphs/GraphDataSource.h>
#include <render/GLContextRegistry.h>
#include <render/GraphicsFacade.h>
#include <render/RenderTarget.h>
#include <tags/Value.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Graphs {

namespace {

// Samples are read in runs of this many, each run under one lock of the source.
constexpr std::uint32_t kChunk = 4096;

// One run of samples: times, values and segment marks, each read under one lock.
struct SampleChunk
{
    std::vector<double> times = std::vector<double>(kChunk);
    std::vector<double> values = std::vector<double>(kChunk);
    std::vector<std::uint8_t> ends = std::vector<std::uint8_t>(kChunk);

    void Read(const GraphDataSource& samples, const GraphDataSource& source, std::uint32_t at,
              std::uint32_t count)
    {
        ReadTimesAndValues(samples, source, at, count);
        samples.GetSegmentStarts(at, count, ends.data());
    }
    void ReadTimesAndValues(const GraphDataSource& samples, const GraphDataSource& source,
                            std::uint32_t at, std::uint32_t count)
    {
        samples.GetValues(at, count, times.data());
        source.GetValues(at, count, values.data());
    }
};

std::uint32_t WithAlpha(std::uint32_t colour, std::uint8_t maxAlpha)
{
    const std::uint32_t alpha = std::min<std::uint32_t>(colour >> 24, maxAlpha);
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

float Clamp(double y, float top, float bottom)
{
    if (std::isnan(y))
        return bottom;
    return static_cast<float>(std::clamp(y, static_cast<double>(top), static_cast<double>(bottom)));
}

} // namespace

GraphCurve::GraphCurve(std::uint8_t type, AxisScale& horizontal, AxisScale& vertical,
                       const GraphDataSource& samples, const GraphDataSource& values,
                       GraphRuler* ruler)
    : m_Type(type), m_Horizontal(horizontal), m_Vertical(vertical), m_Samples(samples),
      m_Values(values), m_Ruler(ruler)
{}

void GraphCurve::Configure(std::uint32_t colour1, std::uint32_t colour2, std::uint32_t colour3,
                           float lineWidth, bool limitColouring, bool lineVisible,
                           std::uint32_t maxSamples, bool markers, std::uint8_t markerStyle,
                           std::uint8_t markerSize, std::int32_t curveId, std::uint8_t maxAlpha)
{
    m_CurveId = curveId;
    m_MaxAlpha = maxAlpha;
    const std::uint32_t colours[3] = {colour1, colour2, colour3};
    for (int i = 0; i < 3; ++i) {
        m_Colours[i] = WithAlpha(colours[i], maxAlpha);
        for (int c = 0; c < 4; ++c) {
            const int shift = c == 3 ? 24 : 16 - 8 * c;
            m_FloatColours[i * 4 + c] = static_cast<float>((m_Colours[i] >> shift) & 0xFF) / 255;
        }
    }
    m_LineWidth = std::isfinite(lineWidth) && lineWidth >= 0 ? lineWidth : 1.0f;
    m_LimitColouring = limitColouring;
    m_LineVisible = lineVisible;
    m_MaxSamples = maxSamples;
    if (limitColouring)
        PrepareTarget();
    m_Marker = markers ? CurveMarker::Create(markerStyle, markerSize) : nullptr;
}

bool GraphCurve::ConfigureFromCurveRecord(const std::uint8_t* record, std::size_t size,
                                          std::uint32_t graphSamples, const TagFinder& tags)
{
    if (record == nullptr || size < 32)
        return false;
    const std::uint8_t flags = record[8];
    Configure(ReadU32(record + 16), ReadU32(record + 20), ReadU32(record + 24), record[10],
              (flags & 4) != 0, (flags & 1) != 0, graphSamples, (flags & 2) != 0, record[11],
              record[12], static_cast<std::int32_t>(ReadU32(record + 28)), record[13]);
    const std::uint32_t rulerTag = ReadU32(record + 4);
    m_RulerValueTag = rulerTag != 0xFFFFFFFFu && tags ? tags(rulerTag) : nullptr;
    return true;
}

bool GraphCurve::ConfigureFromXYRecord(const std::uint8_t* record, std::size_t size,
                                       std::uint32_t graphSamples)
{
    if (record == nullptr || size < 24)
        return false;
    const std::uint8_t flags = record[8];
    const std::uint32_t count = static_cast<std::uint32_t>(record[14] | record[15] << 8);
    const std::uint32_t colour = ReadU32(record + 16);
    Configure(colour, colour, colour, record[10], (flags & 4) != 0, (flags & 1) != 0,
              std::min(count, graphSamples), (flags & 2) != 0, record[11], record[12],
              static_cast<std::int32_t>(ReadU32(record + 20)), 255);
    return true;
}

void GraphCurve::UpdateRulerValue(bool clear)
{
    if (m_Ruler == nullptr || m_RulerValueTag == nullptr)
        return;
    if (clear || !m_Ruler->IsVisible()) {
        m_RulerValueTag->Set(0.0);
        m_LastRulerIndex = 0;
        return;
    }
    const std::int32_t index = m_Ruler->GetSampleIndex();
    if (index == m_LastRulerIndex && !m_Ruler->IsForceUpdate())
        return;
    const bool inside = index >= 0 && static_cast<std::uint32_t>(index) < m_Values.GetCount();
    m_RulerValueTag->Set(inside ? m_Values.GetValue(static_cast<std::uint32_t>(index)) : 0.0);
    m_LastRulerIndex = index;
}

std::uint32_t GraphCurve::BandColour(float y) const
{
    if (y > m_FirstLimit)
        return m_Colours[0];
    if (y < m_SecondLimit)
        return m_Colours[2];
    return m_Colours[1];
}

void GraphCurve::DrawStep(Rnd::Point from, Rnd::Point to)
{
    Rnd::GraphicsFacade::Gfx().DrawLine(from.x + m_RunOffset.x, from.y + m_RunOffset.y,
                                        to.x + m_RunOffset.x, to.y + m_RunOffset.y, m_RunColour,
                                        m_LineWidth);
}

double GraphCurve::PointValue(std::uint32_t, double value, double& lower)
{
    lower = 0;
    return value;
}

double GraphCurve::MapValue(double value, bool record)
{
    return m_Vertical.ValueToScreen(value, record);
}

std::uint32_t GraphCurve::FirstVisible(std::uint32_t from, std::uint32_t to) const
{
    std::uint32_t lo = from, hi = to;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (m_Horizontal.Classify(m_Samples.GetValue(mid)) > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::uint32_t GraphCurve::LastVisible(std::uint32_t first, std::uint32_t to) const
{
    std::uint32_t lo = first, hi = to;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (m_Horizontal.Classify(m_Samples.GetValue(mid)) >= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::min(lo, to - 1);
}

bool GraphCurve::DrawSamples(const CGUIRect& area)
{
    ++m_Frame;
    m_Drawn.clear();
    m_PointsDrawn = 0;
    const std::uint32_t n = std::min({m_Samples.GetCount(), m_Values.GetCount(), m_MaxSamples});
    if (n == 0 || !m_Horizontal.IsValid() || !m_Vertical.IsValid() || !(area.GetWidth() > 0) ||
        !(area.GetHeight() > 0)) {
        UpdateRulerValue(false);
        return false;
    }
    if (m_LimitColouring) {
        float low = 0, high = 0;
        m_Values.GetRange(low, high);
        // Tags without limits answer the largest singles: the lines stay on the plot.
        m_FirstLimit = Clamp(MapValue(low, false), area.GetY1(), area.GetY2());
        m_SecondLimit = Clamp(MapValue(high, false), area.GetY1(), area.GetY2());
    } else {
        m_FirstLimit = area.GetY2();
        m_SecondLimit = area.GetY1();
    }
    // Inside a bound render target the clip would be taken in screen coordinates; the target
    // is the area's size and cuts the curve itself.
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    CGUIRect saved;
    gfx.GetCliprect(saved);
    if (!m_InTarget)
        gfx.SetCliprect(area.Intersection(saved));

    const bool ordered = m_Samples.IsSearchable();
    std::vector<CurvePoint> run;
    auto flush = [&] {
        if (run.empty())
            return;
        DrawRun(run);
        m_Drawn.insert(m_Drawn.end(), run.begin(), run.end());
        run.clear();
    };
    // Times fall within each run only: after the clock went back the ring holds newer samples
    // stamped before older ones. Each run is searched and drawn alone, never joined to the next.
    std::vector<std::uint32_t> limits =
        ordered ? m_Samples.GetRunStarts() : std::vector<std::uint32_t>{};
    std::erase_if(limits, [n](std::uint32_t at) { return at == 0 || at >= n; });
    limits.push_back(n);
    std::uint32_t from = 0;
    for (const std::uint32_t to : limits) {
        DrawOrderedRun(area, from, to, ordered, run, flush);
        flush();
        from = to;
    }
    m_PointsDrawn = m_Drawn.size();
    if (!m_InTarget)
        gfx.SetCliprect(saved);
    UpdateRulerValue(false);
    return true;
}

template <class Flush>
void GraphCurve::DrawOrderedRun(const CGUIRect& area, std::uint32_t from, std::uint32_t to,
                                bool ordered, std::vector<CurvePoint>& run, Flush& flush)
{
    const std::uint32_t first = ordered ? FirstVisible(from, to) : from;
    const std::uint32_t last = ordered && first < to ? LastVisible(first, to) : to - 1;
    const bool thin =
        ordered && Thins() &&
        first<to&& static_cast<double>(last - first + 1)> std::max(1.0f, area.GetWidth());
    // Ordered samples end with the first one left of the range.
    const std::uint32_t end = ordered ? std::min(last + 1, to) : to;
    if (thin && !m_Horizontal.Settings().percent && !m_Horizontal.Settings().IsValueAxis())
        DrawThinned(first, end, run, flush);
    else
        DrawEvery(area, first, end, ordered, run, flush);
}

template <class Flush>
void GraphCurve::DrawEvery(const CGUIRect& area, std::uint32_t first, std::uint32_t end,
                           bool ordered, std::vector<CurvePoint>& run, Flush& flush)
{
    SampleChunk chunk;
    const std::vector<double>& times = chunk.times;
    const std::vector<double>& values = chunk.values;
    const std::vector<std::uint8_t>& ends = chunk.ends;
    Rnd::Point previous;
    bool havePrevious = false, previousEnded = first > 0 && m_Samples.IsSegmentStart(first - 1);
    for (std::uint32_t at = first; at < end; at += kChunk) {
        const std::uint32_t count = std::min(kChunk, end - at);
        chunk.Read(m_Samples, m_Values, at, count);
        for (std::uint32_t j = 0; j < count; ++j) {
            const std::uint32_t i = at + j;
            double lower = 0;
            const double shown = PointValue(i, values[j], lower);
            const double x = m_Horizontal.ValueToScreen(times[j], false);
            const double y = MapValue(shown, true);
            const bool finite = std::isfinite(x) && std::isfinite(y);
            const CurvePoint point{{static_cast<float>(x), static_cast<float>(y)},
                                   m_Type == Stacked ? static_cast<float>(MapValue(lower, false))
                                                     : 0.0f,
                                   i};
            if (previousEnded && m_LineVisible && i > 0) {
                flush();
                if (havePrevious && finite)
                    DrawStep(previous, point.point);
            }
            if (!finite)
                flush(); // a gap: the run ends here
            else if (ordered || (x >= area.GetX1() && x <= area.GetX2()))
                run.push_back(point);
            previous = point.point;
            havePrevious = finite;
            previousEnded = ends[j] != 0;
        }
    }
}

// The curve's copy of its ring's block summaries (see graphs/SampleSummaries.h), valid while the
// slots they cover are not written again. The ring keeps them with its samples; a block the ring
// could not give is summed up here from the samples when a frame first needs it.
class GraphCurve::BlockCache
{
public:
    using Summary = SampleSummary;

    // Fits the cache to the ring as it is now and answers its write slot; false without a ring
    // shared by times and values.
    bool Prepare(const GraphDataSource& times, const GraphDataSource& values, std::uint32_t& write)
    {
        const GraphRing* ring = times.GetRing();
        if (ring == nullptr || ring != values.GetRing() || ring->Capacity() == 0)
            return false;
        const RingIndices& indices = ring->Indices();
        double newest = 0;
        std::uint32_t count = 0;
        std::uint64_t generation = 0;
        // The newest time of the slot before this write slot: no append in between.
        for (;;) {
            write = indices.write.load(std::memory_order_acquire);
            generation = indices.generation.load(std::memory_order_acquire);
            count = ring->Count();
            newest = count > 0 ? times.GetValue(0) : 0;
            if (write == indices.write.load(std::memory_order_acquire) &&
                generation == indices.generation.load(std::memory_order_acquire))
                break;
        }
        const std::uint32_t capacity = ring->Capacity();
        if (ring != m_Ring || capacity != m_Capacity || generation != m_Generation) {
            m_Ring = ring;
            m_Capacity = capacity;
            m_Generation = generation;
            Restart(times, values, write);
        } else if (write != m_Write) {
            // The slots from the old write slot up to the new one were written. The old newest
            // sample still in its slot shows that no more than these were.
            const std::uint32_t written = (write + capacity - m_Write) % capacity;
            if (!m_HaveNewest || written >= count || times.GetValue(written) != m_Newest) {
                Restart(times, values, write);
            } else {
                for (std::uint32_t k = 0; k < written; ++k)
                    Invalidate((m_Write + k) % capacity);
                DropRunsOver(m_Write, written);
            }
        }
        m_Write = write;
        m_Newest = newest;
        m_HaveNewest = count > 0;
        return true;
    }
    // True while no append has come since Prepare: a summary read now may be kept.
    bool Unchanged() const
    {
        return m_Ring != nullptr &&
               m_Ring->Indices().write.load(std::memory_order_acquire) == m_Write &&
               m_Ring->Indices().generation.load(std::memory_order_acquire) == m_Generation;
    }
    std::uint32_t Capacity() const { return m_Capacity; }
    std::uint32_t Levels() const { return m_Layout.Levels(); }
    std::uint32_t LowOf(std::uint32_t level, std::uint32_t slot) const
    {
        return m_Layout.LowOf(level, slot);
    }
    bool IsTop(std::uint32_t level, std::uint32_t slot) const
    {
        return m_Layout.IsTop(level, slot);
    }
    Summary& At(std::uint32_t level, std::uint32_t slot)
    {
        return m_Levels[level][slot >> m_Layout.shifts[level]];
    }

    // What a frame found, block by block in the order it took them, by the highest slot: whole
    // blocks one after the other that lay in one column (with their summary), or one block that
    // a column boundary cut. While the range only slides on, the next frame finds most columns
    // again as they were and takes a column's whole blocks at once.
    static constexpr std::uint32_t kNoSamples = 0xFFFFFFFFu;
    struct Run
    {
        std::uint32_t top = 0;
        std::uint32_t count = 0;
        Summary summary;
        bool cut = false;
        // A cut block's samples in the store, once read.
        std::uint32_t samples = kNoSamples;
    };
    // The samples of a cut block, kept close together: the ring's lie a column apart, each
    // block in pages of its own, and reading them again each frame waits for memory.
    struct CutSamples
    {
        static constexpr std::uint32_t kSize = 1u << SummaryLayout::BlockShift;
        // Left unset until filled: a frame over a long range makes thousands.
        CutSamples() {}
        std::uint32_t count = 0; // 0 until filled
        double newest = 0;
        // Milliseconds before the newest, and the values as the ring stores them.
        std::uint32_t back[kSize];
        float values[kSize];
    };
    // The first call of a frame makes what the frame before found the last frame's runs; the
    // samples no run refers to any more are given up.
    void BeginFrame(std::uint64_t frame)
    {
        if (frame == m_Frame)
            return;
        m_Frame = frame;
        ++m_Frames;
        m_Runs.swap(m_NextRuns);
        m_NextRuns.clear();
        std::vector<bool> used(m_Store.size());
        for (const Run& run : m_Runs)
            if (run.samples != kNoSamples)
                used[run.samples] = true;
        m_Free.clear();
        for (std::uint32_t k = 0; k < used.size(); ++k)
            if (!used[k])
                m_Free.push_back(k);
    }
    // A place for a cut block's samples; they are filled once read.
    std::uint32_t NewSamples()
    {
        if (m_Free.empty()) {
            m_Store.emplace_back();
            return static_cast<std::uint32_t>(m_Store.size() - 1);
        }
        const std::uint32_t at = m_Free.back();
        m_Free.pop_back();
        m_Store[at].count = 0;
        return at;
    }
    const CutSamples& Samples(std::uint32_t at) const { return m_Store[at]; }
    // Keeps the samples where the store's form holds them exactly; else the place stays empty.
    void Fill(std::uint32_t at, const double* t, const double* v, std::uint32_t count)
    {
        CutSamples& kept = m_Store[at];
        kept.count = 0;
        if (count == 0 || count > CutSamples::kSize)
            return;
        kept.newest = t[0];
        for (std::uint32_t j = 0; j < count; ++j) {
            const double back = t[0] - t[j];
            if (!(back >= 0 && back <= 4294967295.0))
                return;
            kept.back[j] = static_cast<std::uint32_t>(back);
            kept.values[j] = static_cast<float>(v[j]);
            if (t[0] - kept.back[j] != t[j] || kept.values[j] != v[j])
                return;
        }
        kept.count = count;
    }
    // A frame was drawn over these summaries before this one.
    bool DrawnBefore() const { return m_Frames > 1; }
    const std::vector<Run>& LastRuns() const { return m_Runs; }
    void Record(const Run& run) { m_NextRuns.push_back(run); }
    std::size_t Recorded() const { return m_NextRuns.size(); }
    void ForgetRecordedFrom(std::size_t count)
    {
        if (count < m_NextRuns.size())
            m_NextRuns.resize(count);
    }
    // Adds whole blocks that follow on below the last run recorded; false where they do not.
    bool Extend(const Summary& summary, std::uint32_t top, std::uint32_t count)
    {
        if (m_NextRuns.empty() || m_NextRuns.back().cut)
            return false;
        Run& last = m_NextRuns.back();
        if (top + 1 + last.count != last.top + 1)
            return false;
        last.summary.Append(summary, last.count);
        last.count += count;
        return true;
    }

private:
    // Runs holding a slot written since are gone; both lists stay in the order of their
    // logical indices.
    void DropRunsOver(std::uint32_t from, std::uint32_t written)
    {
        const auto over = [&](const Run& run) {
            const std::uint32_t low = run.top + 1 - run.count;
            return (from + m_Capacity - low) % m_Capacity < run.count ||
                   (low + m_Capacity - from) % m_Capacity < written;
        };
        std::erase_if(m_Runs, over);
        std::erase_if(m_NextRuns, over);
    }

    // Starts over with the ring's summaries where it has them, else with none.
    void Restart(const GraphDataSource& times, const GraphDataSource& values, std::uint32_t write)
    {
        m_Layout = SummaryLayout(m_Capacity);
        m_Frames = 1;
        m_Runs.clear();
        m_NextRuns.clear();
        m_Store.clear();
        m_Free.clear();
        if (Adopt(times, values, write))
            return;
        m_Levels.clear();
        for (std::uint32_t level = 0; level < m_Layout.Levels(); ++level)
            m_Levels.emplace_back(m_Layout.BlocksOn(level), Summary{});
    }
    // Takes the ring's summaries of a ring tag's values over the ring's own times, into the
    // storage the cache already has. Those the ring made after this frame's write slot cover
    // slots the frame reads as older ones: they are dropped.
    bool Adopt(const GraphDataSource& times, const GraphDataSource& values, std::uint32_t write)
    {
        const std::optional<std::size_t> tag = values.GetRingTag();
        if (!tag || times.GetRingTag())
            return false;
        std::uint32_t keptWrite = 0;
        std::uint64_t keptGeneration = 0;
        if (!m_Ring->CopySummaries(*tag, m_Levels, keptWrite, keptGeneration) ||
            keptGeneration != m_Generation || m_Levels.size() != m_Layout.Levels())
            return false;
        for (std::uint32_t slot = write; slot != keptWrite; slot = (slot + 1) % m_Capacity)
            Invalidate(slot);
        return true;
    }
    void Invalidate(std::uint32_t slot)
    {
        for (std::size_t level = 0; level < m_Levels.size(); ++level)
            m_Levels[level][slot >> m_Layout.shifts[level]].valid = false;
    }

    const GraphRing* m_Ring = nullptr;
    std::uint32_t m_Capacity = 0;
    std::uint64_t m_Generation = 0;
    std::uint32_t m_Write = 0;
    double m_Newest = 0;
    bool m_HaveNewest = false;
    SummaryLayout m_Layout;
    SummaryLevels m_Levels;
    std::uint64_t m_Frame = 0;
    // Frames begun since the summaries were last started over.
    std::uint64_t m_Frames = 0;
    std::vector<Run> m_Runs, m_NextRuns;
    std::vector<CutSamples> m_Store;
    std::vector<std::uint32_t> m_Free;
};

// Defined after the block cache that the curve owns.
GraphCurve::~GraphCurve() = default;

template <class Flush>
void GraphCurve::DrawThinned(std::uint32_t first, std::uint32_t end, std::vector<CurvePoint>& run,
                             Flush& flush)
{
    // Per pixel column the first, lowest, highest and last sample; only those are mapped.
    struct Entry
    {
        std::uint32_t index;
        float x;
        double value;
    };
    Entry column[4] = {};
    bool used = false;
    long long current = 0;
    const bool observe = m_Vertical.IsAutoscaling();
    auto flushColumn = [&] {
        if (!used)
            return;
        used = false;
        if (observe) {
            MapValue(column[1].value, true);
            MapValue(column[2].value, true);
        }
        Entry* order[4] = {&column[0], &column[1], &column[2], &column[3]};
        std::sort(order, order + 4,
                  [](const Entry* a, const Entry* b) { return a->index < b->index; });
        std::uint32_t last = 0xFFFFFFFFu;
        for (const Entry* e : order) {
            if (e->index == last)
                continue;
            last = e->index;
            run.push_back({{e->x, static_cast<float>(MapValue(e->value, false))}, 0.0f, e->index});
        }
    };
    const AxisRange& h = m_Horizontal.Range();
    const double origin = h.pixelOrigin, minimum = h.displayedMinimum, scale = h.pixelsPerUnit;
    const auto xOf = [&](double t) { return origin + (t - minimum) * scale; };
    // Truncation: only the one sample left of the plot can lie below 0.
    const auto pixelOf = [](double x) { return static_cast<long long>(x); };
    auto take = [&](const Entry& entry, long long pixel) {
        if (used && pixel != current)
            flushColumn();
        if (!used) {
            used = true;
            current = pixel;
            column[0] = column[1] = column[2] = entry;
        }
        // Values grow upwards on the screen: the lowest value is the lowest point.
        if (entry.value < column[1].value)
            column[1] = entry;
        if (entry.value > column[2].value)
            column[2] = entry;
        column[3] = entry;
    };
    Entry previous{};
    const bool lines = m_LineVisible;
    bool havePrevious = false, previousEnded = first > 0 && m_Samples.IsSegmentStart(first - 1);
    auto sample = [&](std::uint32_t i, double t, double v, bool ends) {
        const double x = xOf(t);
        const bool finite = std::isfinite(x) && std::isfinite(v);
        if (previousEnded && lines && i > 0) {
            flushColumn();
            flush();
            if (havePrevious && finite)
                DrawStep({previous.x, static_cast<float>(MapValue(previous.value, false))},
                         {static_cast<float>(x), static_cast<float>(MapValue(v, false))});
        }
        previousEnded = ends;
        havePrevious = finite;
        if (!finite) {
            flushColumn();
            flush();
            return;
        }
        const Entry entry{i, static_cast<float>(x), v};
        previous = entry;
        take(entry, pixelOf(x));
    };
    // The first, lowest, highest and last of samples that follow on in one column.
    auto takeSpan = [&](const Entry& head, const Entry& low, const Entry& high, const Entry& last,
                        long long pixel) {
        take(head, pixel);
        if (low.value < column[1].value)
            column[1] = low;
        if (high.value > column[2].value)
            column[2] = high;
        column[3] = last;
        previous = last;
        havePrevious = true;
        previousEnded = false;
    };
    // The samples the chunk holds: [chunkAt, chunkAt + chunkCount), with their segment marks
    // when chunkMarks is set.
    SampleChunk chunk;
    std::uint32_t chunkAt = 0, chunkCount = 0;
    bool chunkMarks = false;
    auto holds = [&](std::uint32_t at, std::uint32_t count, bool marks) {
        return chunkCount == count && chunkAt == at && (chunkMarks || !marks);
    };
    auto readChunk = [&](std::uint32_t at, std::uint32_t count, bool marks) {
        if (holds(at, count, marks))
            return;
        if (marks)
            chunk.Read(m_Samples, m_Values, at, count);
        else
            chunk.ReadTimesAndValues(m_Samples, m_Values, at, count);
        chunkAt = at;
        chunkCount = count;
        chunkMarks = marks;
    };
    // Groups finite, unmarked samples by column in one tight pass.
    auto takeColumns = [&](const double* t, const double* v, std::uint32_t at,
                           std::uint32_t count) {
        for (std::uint32_t j = 0; j < count;) {
            const long long pixel = pixelOf(xOf(t[j]));
            // The times of an ordered run fall from sample to sample, so the column's end is
            // found by bisection.
            std::uint32_t k = j + 1;
            for (std::uint32_t hi = count; k < hi;) {
                const std::uint32_t mid = k + (hi - k) / 2;
                if (pixelOf(xOf(t[mid])) == pixel)
                    k = mid + 1;
                else
                    hi = mid;
            }
            std::uint32_t low = j, high = j;
            for (std::uint32_t n = j + 1; n < k; ++n) {
                if (v[n] < v[low])
                    low = n;
                if (v[n] > v[high])
                    high = n;
            }
            const auto entry = [&](std::uint32_t n) {
                return Entry{at + n, static_cast<float>(xOf(t[n])), v[n]};
            };
            takeSpan(entry(j), entry(low), entry(high), entry(k - 1), pixel);
            j = k;
        }
    };
    auto raw = [&](std::uint32_t at, std::uint32_t count) {
        readChunk(at, count, true);
        for (std::uint32_t j = 0; j < count; ++j)
            sample(at + j, chunk.times[j], chunk.values[j], chunk.ends[j] != 0);
    };

    if (!m_BlockCache)
        m_BlockCache = std::make_unique<BlockCache>();
    BlockCache& cache = *m_BlockCache;
    cache.BeginFrame(m_Frame);
    std::uint32_t write = 0;
    if (!cache.Prepare(m_Samples, m_Values, write)) {
        for (std::uint32_t at = first; at < end; at += kChunk)
            raw(at, std::min(kChunk, end - at));
        flushColumn();
        return;
    }
    // Logical indices run down the ring's slots from the one below the write slot, so a block
    // begins at its highest slot.
    const std::uint32_t capacity = cache.Capacity();
    // Logical indices stay below the capacity.
    const auto slotOf = [&](std::uint32_t i) {
        return write > i ? write - 1 - i : write + (capacity - 1 - i);
    };
    const auto logicalOf = [&](std::uint32_t slot) {
        return slot < write ? write - 1 - slot : write + (capacity - 1 - slot);
    };
    const auto lowOf = [&](std::uint32_t level, std::uint32_t slot) {
        return cache.LowOf(level, slot);
    };
    bool keep = true;
    // The summary of the block of the level whose highest slot is that of logical index i.
    const auto summaryOf = [&](const auto& self, std::uint32_t level, std::uint32_t i,
                               std::uint32_t slot) -> BlockCache::Summary {
        const std::uint32_t low = lowOf(level, slot);
        BlockCache::Summary& kept = cache.At(level, slot);
        if (kept.valid)
            return kept;
        BlockCache::Summary fresh;
        if (level == 0) {
            readChunk(i, slot - low + 1, true);
            fresh = BlockCache::Summary::Of(chunk.times.data(), chunk.values.data(),
                                            chunk.ends.data(), slot - low + 1);
        } else {
            for (std::uint32_t top = slot;; top = lowOf(level - 1, top) - 1) {
                const BlockCache::Summary part = self(self, level - 1, i + (slot - top), top);
                if (top == slot)
                    fresh = part;
                else
                    fresh.Append(part, slot - top);
                if (lowOf(level - 1, top) == low)
                    break;
            }
        }
        // An append since the frame began moved the logical indices: not kept.
        keep = keep && cache.Unchanged();
        if (keep)
            kept = fresh;
        return fresh;
    };
    // What the walk below found, taken in its order once the samples of the blocks that column
    // boundaries cut are read: those blocks lie a column apart, and read one by one each would
    // wait for memory alone.
    struct Step
    {
        Entry head, low, high, last;
        long long pixel = 0;
        // A cut block: its samples lie at `read` in the batch, or in the cache's store; read
        // ones are kept there when `stored` names a place.
        bool cut = false;
        bool fromStore = false;
        std::uint32_t read = 0;
        std::uint32_t stored = BlockCache::kNoSamples;
    };
    double storedTimes[BlockCache::CutSamples::kSize];
    double storedValues[BlockCache::CutSamples::kSize];
    std::vector<Step> steps;
    std::vector<SampleRun> cuts;
    std::uint32_t batched = 0;
    SampleChunk batch;
    const auto takeSteps = [&] {
        if (!cuts.empty()) {
            m_Samples.GetValueRuns(cuts.data(), cuts.size(), batch.times.data());
            m_Values.GetValueRuns(cuts.data(), cuts.size(), batch.values.data());
        }
        // Samples read while no append came are those of the slots the runs name.
        const bool fill = !cuts.empty() && keep && cache.Unchanged();
        for (const Step& step : steps) {
            if (!step.cut) {
                takeSpan(step.head, step.low, step.high, step.last, step.pixel);
                continue;
            }
            const std::uint32_t count = step.last.index - step.head.index + 1;
            if (step.fromStore) {
                const BlockCache::CutSamples& kept = cache.Samples(step.stored);
                for (std::uint32_t j = 0; j < count; ++j) {
                    storedTimes[j] = kept.newest - kept.back[j];
                    storedValues[j] = kept.values[j];
                }
                takeColumns(storedTimes, storedValues, step.head.index, count);
                continue;
            }
            const double* t = batch.times.data() + step.read;
            const double* v = batch.values.data() + step.read;
            if (fill && step.stored != BlockCache::kNoSamples)
                cache.Fill(step.stored, t, v, count);
            takeColumns(t, v, step.head.index, count);
        }
        steps.clear();
        cuts.clear();
        batched = 0;
    };
    // A block or run of blocks in one column, from its summary.
    const auto takeWhole = [&](const BlockCache::Summary& summary, std::uint32_t i,
                               std::uint32_t count, long long pixel) {
        steps.push_back(
            {{i, static_cast<float>(xOf(summary.firstTime)), summary.firstValue},
             {i + summary.minOffset, static_cast<float>(xOf(summary.minTime)), summary.minValue},
             {i + summary.maxOffset, static_cast<float>(xOf(summary.maxTime)), summary.maxValue},
             {i + count - 1, static_cast<float>(xOf(summary.lastTime)), summary.lastValue},
             pixel});
    };
    // A block that a column boundary cuts: its samples come from the store where the last
    // frames kept them, else they are read with the batch and kept at `stored`.
    const auto takeCut = [&](std::uint32_t i, std::uint32_t count, std::uint32_t stored) {
        Step step;
        step.head.index = i;
        step.last.index = i + count - 1;
        step.cut = true;
        step.stored = stored;
        step.fromStore = stored != BlockCache::kNoSamples && cache.Samples(stored).count == count;
        if (!step.fromStore) {
            if (batched + count > kChunk)
                takeSteps();
            step.read = batched;
            cuts.push_back({i, count});
            batched += count;
        }
        steps.push_back(step);
    };
    // What this frame finds, for the next one. Whole blocks in the same column join the run
    // before them. The first frame over the cache's summaries keeps nothing, and a cut block's
    // samples are kept once a later frame finds it cut again: a long range shows up as quickly
    // as it did, and a range that only changes now and then pays nothing for the next frame.
    long long runPixel = 0;
    bool runOpen = false;
    const std::size_t recordedBefore = cache.Recorded();
    const bool recording = cache.DrawnBefore();
    // Where a column holds no more than a couple of blocks, the cut blocks are most of the
    // samples in view and lie side by side in the ring: read there as quickly as from a copy.
    const double newestX = xOf(m_Samples.GetValue(first));
    const double oldestX = xOf(m_Samples.GetValue(end - 1));
    const bool keepCuts = std::isfinite(newestX) && std::isfinite(oldestX) &&
                          static_cast<double>(end - first) > 2.0 * BlockCache::CutSamples::kSize *
                                                                 (std::fabs(newestX - oldestX) + 1);
    // Answers where a cut block's samples are to be kept.
    const auto record = [&](const BlockCache::Summary& summary, std::uint32_t slot,
                            std::uint32_t count, long long pixel, bool cut, std::uint32_t samples,
                            bool seenBefore) {
        if (!recording)
            return BlockCache::kNoSamples;
        if (cut && seenBefore && keepCuts && samples == BlockCache::kNoSamples)
            samples = cache.NewSamples();
        if (cut || !runOpen || pixel != runPixel || !cache.Extend(summary, slot, count))
            cache.Record({slot, count, summary, cut, cut ? samples : BlockCache::kNoSamples});
        runOpen = !cut;
        runPixel = pixel;
        return samples;
    };
    const std::vector<BlockCache::Run>& known = cache.LastRuns();
    std::size_t nextKnown =
        static_cast<std::size_t>(std::partition_point(known.begin(), known.end(),
                                                      [&](const BlockCache::Run& run) {
                                                          return logicalOf(run.top) < first;
                                                      }) -
                                 known.begin());
    for (std::uint32_t i = first; i < end;) {
        if (steps.size() >= kChunk)
            takeSteps();
        const std::uint32_t slot = slotOf(i);
        const auto fits = [&](std::uint32_t level) {
            return cache.IsTop(level, slot) && slot - lowOf(level, slot) + 1 <= end - i;
        };
        if (previousEnded || !fits(0)) {
            // A block cut by the range's ends, or a segment end before it: sample by sample.
            takeSteps();
            runOpen = false;
            raw(i, std::min(slot - lowOf(0, slot) + 1, end - i));
            i = std::min(end, i + (slot - lowOf(0, slot) + 1));
            continue;
        }
        while (nextKnown < known.size() && logicalOf(known[nextKnown].top) < i)
            ++nextKnown;
        if (nextKnown < known.size() && known[nextKnown].top == slot &&
            known[nextKnown].count <= end - i) {
            // Found by the last frame: still in one column, or still cut by a boundary.
            const BlockCache::Run& run = known[nextKnown];
            const long long pixel = pixelOf(xOf(run.summary.firstTime));
            const bool whole = pixel == pixelOf(xOf(run.summary.lastTime));
            if (whole || run.cut) {
                const std::uint32_t stored =
                    record(run.summary, slot, run.count, pixel, !whole, run.samples, true);
                if (whole)
                    takeWhole(run.summary, i, run.count, pixel);
                else
                    takeCut(i, run.count, stored);
                previousEnded = false;
                ++nextKnown;
                i += run.count;
                continue;
            }
        }
        // The largest block that begins here and ends inside the range, then smaller ones
        // until one lies in a single column.
        std::uint32_t level = 0;
        while (level + 1 < cache.Levels() && fits(level + 1))
            ++level;
        for (;; --level) {
            const std::uint32_t count = slot - lowOf(level, slot) + 1;
            const BlockCache::Summary summary = summaryOf(summaryOf, level, i, slot);
            const long long pixel = pixelOf(xOf(summary.firstTime));
            if (summary.regular && pixel == pixelOf(xOf(summary.lastTime))) {
                // The whole block lies in one column: its extremes stand for its samples.
                takeWhole(summary, i, count, pixel);
                record(summary, slot, count, pixel, false, BlockCache::kNoSamples, false);
            } else if (level > 0) {
                continue;
            } else if (summary.regular) {
                takeCut(i, count,
                        record(summary, slot, count, pixel, true, BlockCache::kNoSamples, false));
            } else {
                takeSteps();
                runOpen = false;
                raw(i, count);
            }
            // A block taken ends no segment: what the walk asks next holds before the steps
            // are taken.
            previousEnded = previousEnded && steps.empty();
            i += count;
            break;
        }
    }
    takeSteps();
    flushColumn();
    // An append since the frame began moved the logical indices: what it found is not kept.
    if (!keep || !cache.Unchanged())
        cache.ForgetRecordedFrom(recordedBefore);
}

void GraphCurve::DrawMarkers()
{
    if (!m_Marker)
        return;
    for (const CurvePoint& p : m_Drawn)
        m_Marker->Draw(p.point, BandColour(p.point.y));
}

GraphLineCurve::GraphLineCurve(std::uint8_t type, AxisScale& horizontal, AxisScale& vertical,
                               const GraphDataSource& samples, const GraphDataSource& values,
                               GraphRuler* ruler)
    : GraphCurve(type, horizontal, vertical, samples, values, ruler)
{}

bool GraphLineCurve::Draw(std::uint32_t, std::uint32_t, const CGUIRect&, const CGUIRect&,
                          const CGUIRect& plot, const CGUIRect&)
{
    m_RunColour = m_Colours[1];
    m_RunOffset = {};
    if (DrawSamples(plot))
        DrawMarkers();
    return true;
}

void GraphLineCurve::DrawRun(const std::vector<CurvePoint>& run)
{
    if (!m_LineVisible || run.size() < 2)
        return;
    std::vector<Rnd::Point> points;
    points.reserve(run.size());
    for (const CurvePoint& p : run)
        points.push_back(p.point);
    Rnd::GraphicsFacade::Gfx().DrawPolyline(CGUIRect(0, 0, 0, 0), points.data(),
                                            static_cast<std::uint32_t>(points.size()), m_RunColour,
                                            m_LineWidth);
}

GraphTargetLineCurve::GraphTargetLineCurve(const CGUIRect& chartArea, std::uint8_t type,
                                           AxisScale& horizontal, AxisScale& vertical,
                                           const GraphDataSource& samples,
                                           const GraphDataSource& values, GraphRuler* ruler)
    : GraphCurve(type, horizontal, vertical, samples, values, ruler),
      m_Context(Rnd::GLContextRegistry::Instance().FindForCurrentThread()), m_ChartArea(chartArea)
{
    EnsureTarget(chartArea);
}

GraphTargetLineCurve::~GraphTargetLineCurve() = default;

bool GraphTargetLineCurve::EnsureTarget(const CGUIRect& area)
{
    const float w = area.GetWidth(), h = area.GetHeight();
    const auto width = w > 0 && w < 65536 ? static_cast<std::uint32_t>(w) : 0u;
    const auto height = h > 0 && h < 65536 ? static_cast<std::uint32_t>(h) : 0u;
    if (m_Target && m_Target->Width() == width && m_Target->Height() == height)
        return m_Target->IsCreated();
    m_Target = std::make_unique<Rnd::RenderTarget>(width, height, m_Context);
    m_ChartArea = area;
    return width > 0 && height > 0 && m_Context != nullptr && m_Target->Create();
}

void GraphTargetLineCurve::PrepareTarget()
{
    if (!m_Target)
        EnsureTarget(m_ChartArea);
}

void GraphTargetLineCurve::BeginTarget(const CGUIRect& area)
{
    m_Target->Bind();
    m_Target->ClearAll();
    m_Target->ClearAlpha();
    // Only the curve's coverage matters: the bands give it its colours.
    m_RunColour = 0xFF000000u;
    m_RunOffset = {-area.GetX1(), -area.GetY1()};
    m_InTarget = true;
}

void GraphTargetLineCurve::FinishTarget(const CGUIRect& area)
{
    const float width = static_cast<float>(m_Target->Width());
    const float height = static_cast<float>(m_Target->Height());
    const float first = m_FirstLimit - area.GetY1();
    const float second = m_SecondLimit - area.GetY1();
    const struct
    {
        float top, bottom;
        std::uint32_t colour;
    } bands[] = {
        {first, height, m_Colours[0]}, {second, first, m_Colours[1]}, {0, second, m_Colours[2]}};
    m_Target->BeginAlphaBlend();
    for (const auto& band : bands) {
        // A nearly transparent band colour erases the curve there.
        const bool erase = (band.colour >> 24) < 16;
        m_Target->SetAlphaOnly(erase);
        if (band.bottom > band.top)
            m_Target->FillBand(0, band.top, width, band.bottom,
                               erase ? band.colour & 0x00FFFFFFu : band.colour);
    }
    m_Target->SetAlphaOnly(false);
    m_Target->EndAlphaBlend();
    m_Target->Unbind();
    m_InTarget = false;
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    CGUIRect saved;
    gfx.GetCliprect(saved);
    gfx.SetCliprect(area.Intersection(saved));
    m_Target->DrawAt(area.GetX1(), area.GetY1());
    gfx.SetCliprect(saved);
}

bool GraphTargetLineCurve::Draw(std::uint32_t, std::uint32_t, const CGUIRect&, const CGUIRect&,
                                const CGUIRect& plot, const CGUIRect&)
{
    m_RunOffset = {};
    m_RunColour = m_Colours[1];
    // Without a target (no GL context, or too large) the line is drawn in its normal colour.
    m_Banded = m_LimitColouring && EnsureTarget(plot);
    const bool drawn = DrawSamples(plot);
    m_Banded = false;
    if (drawn)
        DrawMarkers();
    return true;
}

std::size_t GraphTargetLineCurve::LimitBandRows(float top, float bottom, float firstLimit,
                                                float secondLimit, const std::uint32_t colours[3],
                                                BandRows out[3])
{
    if (!(bottom > top))
        return 0;
    const auto inside = [&](float y) {
        return std::isnan(y) ? bottom : std::clamp(y, top, bottom);
    };
    const float first = inside(firstLimit), second = inside(secondLimit);
    // The quads in the order they go over the target: below the lower limit line, between the
    // lines, above the upper one. Crossed limits make the first and the last overlap.
    const struct
    {
        float top, bottom;
    } bands[3] = {{first, bottom}, {second, first}, {top, second}};
    const float edges[4] = {top, std::min(first, second), std::max(first, second), bottom};
    std::size_t count = 0;
    for (int k = 0; k < 3; ++k) {
        const float from = edges[k], to = edges[k + 1];
        if (!(to > from))
            continue;
        const float middle = from + (to - from) / 2;
        // Under destination-alpha blending a quad sets a curve pixel to its own colour plus
        // what the quads before left, weakened by its alpha; an alpha below 16 clears the
        // curve's alpha, and the target then leaves the plot untouched there.
        bool erased = false;
        std::uint32_t rgb[3] = {0, 0, 0};
        for (int band = 0; band < 3; ++band) {
            if (!(bands[band].top <= middle && middle < bands[band].bottom))
                continue;
            const std::uint32_t colour = colours[band], alpha = colour >> 24;
            if (alpha < 16) {
                erased = true;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t own = (colour >> (16 - 8 * c)) & 0xFFu;
                rgb[c] = std::min<std::uint32_t>(255, own + rgb[c] * (255 - alpha) / 255);
            }
        }
        if (!erased)
            out[count++] = {from, to, 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2]};
    }
    return count;
}

template <class Visit>
void GraphTargetLineCurve::ForEachBand(float low, float high, float pad, Visit&& draw)
{
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    CGUIRect clip;
    gfx.GetCliprect(clip);
    BandRows rows[3];
    const std::size_t count =
        LimitBandRows(clip.GetY1(), clip.GetY2(), m_FirstLimit, m_SecondLimit, m_Colours, rows);
    for (std::size_t k = 0; k < count; ++k) {
        const BandRows& band = rows[k];
        if (high + pad < band.top || low - pad >= band.bottom)
            continue;
        gfx.SetCliprect(CGUIRect(clip.GetX1(), band.top, clip.GetX2(), band.bottom));
        draw(band);
    }
    gfx.SetCliprect(clip);
}

void GraphTargetLineCurve::DrawRun(const std::vector<CurvePoint>& run)
{
    if (!m_LineVisible || run.size() < 2)
        return;
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    if (!m_Banded) {
        std::vector<Rnd::Point>& points = m_BandPoints;
        points.clear();
        for (const CurvePoint& p : run)
            points.push_back(p.point + m_RunOffset);
        gfx.DrawPolyline(CGUIRect(0, 0, 0, 0), points.data(),
                         static_cast<std::uint32_t>(points.size()), m_RunColour, m_LineWidth);
        return;
    }
    float low = run.front().point.y, high = low;
    for (const CurvePoint& p : run) {
        low = std::min(low, p.point.y);
        high = std::max(high, p.point.y);
    }
    // A wide line's mitred corner reaches up to five widths from its point.
    const float pad = 5 * m_LineWidth + 2;
    const std::size_t segments = run.size() - 1;
    ForEachBand(low, high, pad, [&](const BandRows& band) {
        const auto near = [&](std::size_t k) {
            const float a = run[k].point.y, b = run[k + 1].point.y;
            return std::max(a, b) + pad >= band.top && std::min(a, b) - pad < band.bottom;
        };
        // Only the stretches of the run that come near the rows, each with one segment more at
        // either end: the ends of a stretch then lie outside the rows, and the corners inside
        // are those of the whole run.
        for (std::size_t k = 0; k < segments;) {
            if (!near(k)) {
                ++k;
                continue;
            }
            std::size_t last = k;
            while (last + 1 < segments && near(last + 1))
                ++last;
            const std::size_t from = k > 0 ? k - 1 : 0;
            const std::size_t to = std::min(last + 2, segments);
            m_BandPoints.clear();
            for (std::size_t i = from; i <= to; ++i)
                m_BandPoints.push_back(run[i].point);
            gfx.DrawPolyline(CGUIRect(0, 0, 0, 0), m_BandPoints.data(),
                             static_cast<std::uint32_t>(m_BandPoints.size()), band.colour,
                             m_LineWidth);
            k = last + 1;
        }
    });
}

void GraphTargetLineCurve::DrawStep(Rnd::Point from, Rnd::Point to)
{
    if (!m_Banded) {
        GraphCurve::DrawStep(from, to);
        return;
    }
    ForEachBand(std::min(from.y, to.y), std::max(from.y, to.y), 5 * m_LineWidth + 2,
                [&](const BandRows& band) {
                    Rnd::GraphicsFacade::Gfx().DrawLine(from.x, from.y, to.x, to.y, band.colour,
                                                        m_LineWidth);
                });
}

GraphAreaCurve::GraphAreaCurve(std::uint8_t type, std::shared_ptr<std::vector<double>> sums,
                               std::uint32_t capacity, AxisScale& horizontal, AxisScale& vertical,
                               const GraphDataSource& samples, const GraphDataSource& values,
                               GraphRuler* ruler)
    : GraphCurve(type, horizontal, vertical, samples, values, ruler), m_Sums(std::move(sums))
{
    if (m_Type == Stacked) {
        if (!m_Sums)
            m_Sums = std::make_shared<std::vector<double>>();
        m_Sums->resize(capacity);
        m_Lower.resize(capacity);
    }
    float low = 0, high = 0;
    m_Values.GetSecondRange(low, high);
    m_Low = low;
    m_High = high;
}

void GraphAreaCurve::MeasureLabels(double& low, double& high)
{
    float rangeLow = 0, rangeHigh = 0;
    m_Values.GetSecondRange(rangeLow, rangeHigh);
    if (m_Type == Stacked && m_Vertical.IsAutoscaling()) {
        low -= rangeLow;
        high += rangeHigh;
    } else {
        low = rangeLow;
        high = rangeHigh;
    }
}

void GraphAreaCurve::Prepare(const CGUIRect& plot, bool layoutDirty, double& low, double& high)
{
    if (m_Type == Stacked) {
        if (layoutDirty)
            m_Vertical.SetPlotArea(plot);
        m_Low = static_cast<float>(low);
        m_High = static_cast<float>(high);
        return;
    }
    m_Values.GetSecondRange(m_Low, m_High);
}

double GraphAreaCurve::MapValue(double value, bool record)
{
    return m_Vertical.ValueToScreenIn(value, m_Low, m_High, record);
}

double GraphAreaCurve::PointValue(std::uint32_t index, double value, double& lower)
{
    if (m_Type != Stacked || index >= m_Sums->size()) {
        lower = 0;
        return value;
    }
    double& sum = (*m_Sums)[index];
    lower = sum;
    if (index < m_Lower.size())
        m_Lower[index] = sum;
    if (std::isfinite(value))
        sum += value;
    return sum;
}

bool GraphAreaCurve::Draw(std::uint32_t, std::uint32_t visibleIndex, const CGUIRect&,
                          const CGUIRect&, const CGUIRect& plot, const CGUIRect&)
{
    if (m_Type == Stacked && visibleIndex == 0)
        std::fill(m_Sums->begin(), m_Sums->end(), 0.0);
    m_RunColour = m_Colours[1];
    m_RunOffset = {};
    m_ZeroLine = static_cast<float>(MapValue(0, false));
    if (DrawSamples(plot))
        DrawMarkers();
    return true;
}

void GraphAreaCurve::DrawRun(const std::vector<CurvePoint>& run)
{
    if (run.size() < 2)
        return;
    std::vector<Rnd::Point> points;
    points.reserve(run.size() * 2 + 3);
    for (const CurvePoint& p : run)
        points.push_back(p.point);
    if (m_Type == Stacked) {
        for (auto p = run.rbegin(); p != run.rend(); ++p)
            points.push_back({p->point.x, p->lower});
    } else {
        points.push_back({run.back().point.x, m_ZeroLine});
        points.push_back({run.front().point.x, m_ZeroLine});
    }
    points.push_back(run.front().point);
    CGUIRect bounds(run.front().point.x, 0, run.back().point.x, 0);
    float top = points[0].y, bottom = points[0].y;
    for (const Rnd::Point& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    bounds = CGUIRect(std::min(run.front().point.x, run.back().point.x), top,
                      std::max(run.front().point.x, run.back().point.x), bottom);
    Rnd::GraphicsFacade::Gfx().DrawPolygon(bounds, points.data(),
                                           static_cast<std::uint32_t>(points.size()), m_LineWidth,
                                           m_Colours[1], 0);
}

void GraphAreaCurve::DrawStep(Rnd::Point from, Rnd::Point to)
{
    Rnd::GraphicsFacade::Gfx().DrawLine(from.x, from.y, to.x, to.y, m_Colours[1], m_LineWidth);
}

GraphBarCurve::GraphBarCurve(std::uint8_t type, AxisScale& horizontal, AxisScale& vertical,
                             const GraphDataSource& samples, const GraphDataSource& values,
                             GraphRuler* ruler)
    : GraphCurve(type, horizontal, vertical, samples, values, ruler)
{}

bool GraphBarCurve::Draw(std::uint32_t visibleCount, std::uint32_t visibleIndex, const CGUIRect&,
                         const CGUIRect&, const CGUIRect& plot, const CGUIRect&)
{
    const double pixels = m_Horizontal.GetPixelsPerStep();
    std::uint32_t slot = 1;
    if (std::isfinite(pixels) && pixels > 0)
        slot = static_cast<std::uint32_t>(std::min(std::round(pixels), 65535.0));
    if (slot == 0)
        slot = 1;
    if (m_Ruler != nullptr)
        m_Ruler->SetBand(static_cast<float>(slot));
    const std::uint32_t bars = std::max<std::uint32_t>(visibleCount, 1);
    const std::uint32_t gap = bars + 1 < slot ? slot / (bars + 1) : 1;
    std::uint32_t pitch = slot > gap ? (slot - gap) / bars : 0;
    if (pitch == 0)
        pitch = 1;
    m_Gap = static_cast<float>(gap);
    m_Pitch = static_cast<float>(pitch);
    m_BarWidth = m_Pitch;
    float spacing = 0;
    if (bars >= 2)
        spacing = m_Pitch > 20 ? m_WideGap : m_Pitch > 10 ? m_NarrowGap : 0;
    if (spacing < m_Pitch)
        m_BarWidth = m_Pitch - spacing;
    m_Offset = (static_cast<float>(slot) - static_cast<float>(bars) * m_Pitch) / 2;
    m_BarIndex = static_cast<std::uint16_t>(std::min<std::uint32_t>(visibleIndex, 65535));
    m_Baseline = Clamp(MapValue(0, false), -1e7f, 1e7f);
    m_RunColour = m_Colours[1];
    m_RunOffset = {};
    if (DrawSamples(plot))
        DrawMarkers();
    return true;
}

void GraphBarCurve::DrawRun(const std::vector<CurvePoint>& run)
{
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    const float shift = m_Offset + m_Pitch * m_BarIndex;
    for (const CurvePoint& p : run) {
        const float x = p.point.x + shift;
        gfx.DrawFilledRect(x, std::min(p.point.y, m_Baseline), x + m_BarWidth,
                           std::max(p.point.y, m_Baseline),
                           m_LimitColouring ? BandColour(p.point.y) : m_Colours[1], 1.0f);
    }
}

} // namespace Graphs
