// The data source of a trend graph that is not bound to a graph block: curves whose points are
// the elements of array tags at this moment, with X from further arrays or from the element
// index. Element changes are gathered into one redraw per refresh period.
#pragma once

#include <app/RuntimeTables.h>
#include <graphs/ConstDynamic.h>
#include <graphs/GraphDataSource.h>

#include <kit/GUITimer.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace DataModel {
class DataAbs;
}

namespace Graphs {

// One array: its element tags by logical index (0 = the last element).
class GraphArraySource final : public GraphDataSource
{
public:
    // `values` are the element tags that exist, in element order; past them the source answers
    // 0 up to its capacity.
    GraphArraySource(std::uint32_t capacity, std::vector<Tag::Value*> values, bool isBool);

    double GetValue(std::uint32_t logical) const override;
    void GetRange(float& lower, float& upper) const override;
    void GetSecondRange(float& lower, float& upper) const override { GetRange(lower, upper); }
    std::uint32_t GetCount() const override { return m_Capacity; }
    std::uint32_t GetCapacity() const override { return m_Capacity; }
    bool HoldsTagValues() const override { return true; }

private:
    std::uint32_t m_Capacity;
    std::vector<Tag::Value*> m_Values;
    bool m_Bool;
};

// X as the element index: ((capacity - 1 - i) * step + offset).
class GraphIndexSource final : public GraphDataSource
{
public:
    GraphIndexSource(std::uint32_t capacity, std::int64_t offset, std::int64_t step)
        : m_Capacity(capacity), m_Offset(offset), m_Step(step)
    {}

    double GetValue(std::uint32_t logical) const override;
    std::uint32_t GetCapacity() const override { return m_Capacity; }
    bool IsSearchable() const override { return false; }

private:
    std::uint32_t m_Capacity;
    std::int64_t m_Offset;
    std::int64_t m_Step;
};

// What a data array asks of the graph control that made it (GUI thread).
class GraphArrayOwnerAbs
{
public:
    virtual ~GraphArrayOwnerAbs() = default;
    // Observe an element tag on the array's behalf; its changes come back through
    // GraphDataArray::OnValueChanged.
    virtual void ObserveValue(Tag::Value& value) = 0;
    virtual void WithdrawValue(Tag::Value& value) = 0;
    virtual void UpdateValueTexts() = 0;
};

// The inputs from the graph item.
struct GraphArraySettings
{
    static constexpr std::uint16_t IndexMode = 3;
    std::uint16_t xMode = 0; // 3: X is the element index
    std::int32_t xOffset = 0;
    std::int32_t xStep = 0;
    std::uint32_t maximumLength = 0xFFFFFFFF;
};

class GraphDataArray final : public GraphDataProvider, public CGUIAnimatable
{
public:
    static constexpr std::uint16_t RefreshPeriodMs = 100;

    // Throws CGUIException ("Unsupported array tag value type") when the first element of an
    // array is of a type a curve cannot show.
    GraphDataArray(GraphArrayOwnerAbs& owner, const ArrayTable& table, const TagFinder& tags,
                   const GraphArraySettings& settings, const std::vector<std::uint32_t>& yArrays,
                   const std::vector<std::uint32_t>& xArrays);
    ~GraphDataArray() override;
    GraphDataArray(const GraphDataArray&) = delete;
    GraphDataArray& operator=(const GraphDataArray&) = delete;

    // A change of an element tag: the first of a burst arms the refresh.
    void OnValueChanged(std::uint32_t tagId);
    bool HoldsElement(const Tag::Value* value) const;
    // The changed data object belongs to one of the element tags.
    bool HoldsData(const DataModel::DataAbs* data) const;

    // GraphDataProvider; the view flag has no meaning here.
    void AttachGraph(GraphViewerAbs& graph, bool view) override;
    void DetachGraph(GraphViewerAbs& graph, bool view) override;
    // The index source; without one (X from arrays) an empty source.
    GraphDataSource& GetTimeSource(bool view) override;
    // The source made for that array id, or null.
    GraphDataSource* FindTagSource(std::uint32_t arrayId, bool view) override;
    void ClearBuffer() override {}
    std::uint32_t GetCapacity() const override { return m_Capacity; }
    std::size_t GetCurveCount() const override { return m_CurveCount; }
    std::uint16_t GetIndex() const override { return m_Index; }
    std::int64_t GetSamplePeriod() const override { return m_Period.GetMilliseconds() / 1000; }
    const ConstDynamicTime& GetPeriod() const { return m_Period; }

    // The source at a position of the source list (y arrays first, then x arrays from the
    // curve count on); null where an array gave none.
    GraphDataSource* SourceAt(std::size_t position) const;
    std::size_t SourceListSize() const { return m_Sources.size(); }
    bool IsRefreshPending() const { return m_Changes != 0; }
    GraphViewerAbs* GetAttachedGraph() const { return m_Graph; }

    void DoAnimate(std::uint32_t elapsedMs) override;

private:
    void AddArrays(const std::vector<std::uint32_t>& ids, std::size_t firstPosition);

    GraphArrayOwnerAbs& m_Owner;
    const ArrayTable& m_Table;
    TagFinder m_Tags;
    std::uint32_t m_Capacity = 0;
    ConstDynamicTime m_Period;
    std::uint16_t m_Index;
    std::uint8_t m_CurveCount;
    GraphViewerAbs* m_Graph = nullptr;
    std::unique_ptr<GraphIndexSource> m_IndexSource;
    std::vector<std::unique_ptr<GraphArraySource>> m_Sources;
    std::vector<std::pair<std::uint32_t, GraphArraySource*>> m_ById;
    std::vector<Tag::Value*> m_Observed;
    std::uint32_t m_Changes = 0;
    std::uint32_t m_MaximumLength;
};

} // namespace Graphs
