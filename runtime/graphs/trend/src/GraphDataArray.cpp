/*
 * Turns array tags into data sources for a graph, one source per array, with X taken either from
 * further arrays or from a computed line of index values. The sources count backwards: logical
 * index 0 is the last slot and the highest index is the first element. The constructor resolves
 * the tags, while observing them starts in AttachGraph and ends in DetachGraph or the destructor.
 * Changes reported to OnValueChanged are gathered behind a timer, and DoAnimate then asks the
 * owner for a single refresh.
 */
#include <trend/GraphDataArray.h>

#include <services/LogSetup.h>
#include <tags/Value.h>

#include <kit/GUIException.h>

#include <algorithm>
#include <limits>

namespace Graphs {

namespace {

// The counter is 16 bits wide and wraps: the call after 65535 gets 0 again.
std::uint16_t NextIndex()
{
    static std::uint16_t counter = 0;
    return counter++;
}

bool IsSupported(int type)
{
    switch (type) {
    case Tag::Value::TypeBool:
    case Tag::Value::TypeInt8:
    case Tag::Value::TypeInt16:
    case Tag::Value::TypeInt32:
    case Tag::Value::TypeUInt8:
    case Tag::Value::TypeUInt16:
    case Tag::Value::TypeUInt32:
    case Tag::Value::TypeFloat:
        return true;
    default:
        return false;
    }
}

// Answers nothing: the X of a graph whose X comes from arrays.
class EmptySource final : public GraphDataSource
{
public:
    double GetValue(std::uint32_t) const override { return 0; }
    std::uint32_t GetCapacity() const override { return 0; }
};

} // namespace

GraphArraySource::GraphArraySource(std::uint32_t capacity, std::vector<Tag::Value*> values,
                                   bool isBool)
    : m_Capacity(capacity), m_Values(std::move(values)), m_Bool(isBool)
{
    // Slots past the end of a short array become null and read as 0; elements beyond the capacity
    // are cut off. GetValue relies on the vector having exactly m_Capacity entries.
    m_Values.resize(capacity, nullptr);
}

double GraphArraySource::GetValue(std::uint32_t logical) const
{
    if (logical >= m_Capacity) {
        return 0;
    }
    // With capacity 10 and an array of 4 elements, logical 9 reads element 0, logical 6 reads
    // element 3, and logical 0 to 5 meet null slots and give 0.
    const Tag::Value* value = m_Values[m_Capacity - 1 - logical];
    return value != nullptr ? value->AsDouble() : 0;
}

void GraphArraySource::GetRange(float& lower, float& upper) const
{
    // The first element stands for the whole array: its limits give the range. If it is missing,
    // the base class decides.
    if (m_Values.empty() || m_Values.front() == nullptr) {
        GraphDataSource::GetRange(lower, upper);
    } else if (m_Bool) {
        lower = 0;
        upper = 1;
    } else {
        TagLimitRange(m_Values.front(), lower, upper);
    }
}

double GraphIndexSource::GetValue(std::uint32_t logical) const
{
    if (logical >= m_Capacity) {
        return 0;
    }
    // Widened to 64 bits first, so that the subtraction does not run in 32-bit unsigned
    // arithmetic. With capacity 10, offset 5 and step 2, logical 0 gives 9 * 2 + 5 = 23 and
    // logical 9 gives 5.
    const auto position = static_cast<std::int64_t>(m_Capacity) - 1 - logical;
    return static_cast<double>(position * m_Step + m_Offset);
}

GraphDataArray::GraphDataArray(GraphArrayOwnerAbs& owner, const ArrayTable& table,
                               const TagFinder& tags, const GraphArraySettings& settings,
                               const std::vector<std::uint32_t>& yArrays,
                               const std::vector<std::uint32_t>& xArrays)
    : m_Owner(owner), m_Table(table), m_Tags(tags), m_Period(tags, 1, false), m_Index(NextIndex()),
      m_CurveCount(static_cast<std::uint8_t>(std::max(yArrays.size(), xArrays.size()))),
      m_MaximumLength(settings.maximumLength)
{
    // AddArrays raises m_Capacity, so it has to run before the index source below takes its length
    // from it. Y sources fill the positions from 0, X sources those from m_CurveCount.
    AddArrays(yArrays, 0);
    if (!xArrays.empty()) {
        AddArrays(xArrays, m_CurveCount);
    } else if (settings.xMode == GraphArraySettings::IndexMode) {
        m_IndexSource = std::make_unique<GraphIndexSource>(m_Capacity, 0, 1);
    } else {
        m_IndexSource =
            std::make_unique<GraphIndexSource>(m_Capacity, settings.xOffset, settings.xStep);
    }
}

GraphDataArray::~GraphDataArray()
{
    StopAnimationTimer();
    // DetachGraph clears m_Graph, so values are withdrawn here only if a graph is still attached,
    // not a second time.
    if (m_Graph != nullptr) {
        for (Tag::Value* value : m_Observed) {
            m_Owner.WithdrawValue(*value);
        }
    }
}

void GraphDataArray::AddArrays(const std::vector<std::uint32_t>& ids, std::size_t firstPosition)
{
    m_Sources.resize(m_Sources.size() + m_CurveCount);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::uint32_t id = ids[i];
        const std::uint16_t n = m_Table.GetElementCount(id);
        // Follows the longest array met so far, up to m_MaximumLength: 500 elements with a maximum
        // of 300 give a capacity of 300.
        m_Capacity = std::min(std::max<std::uint32_t>(m_Capacity, n), m_MaximumLength);
        std::vector<Tag::Value*> values;
        // The elements' tags have consecutive ids counted from the first one. NoTag skips the loop
        // and leaves the array without values.
        const std::uint32_t first = m_Table.GetFirstTagId(id);
        for (std::uint32_t k = 0; k < n && first != ArrayTable::NoTag; ++k) {
            if (Tag::Value* value = m_Tags ? m_Tags(first + k) : nullptr) {
                values.push_back(value);
            }
        }
        if (values.empty()) {
            // The id stays listed with no source behind it, so FindTagSource answers null, just as
            // it does for an id that is not listed.
            m_ById.emplace_back(id, nullptr);
            continue;
        }
        // The type of the first element decides for the whole array. A throw here ends the
        // construction before any value is observed, so there is nothing to withdraw.
        const int type = values.front()->GetDataType();
        if (!IsSupported(type)) {
            HALYARD_LOG(kc::Logger::Log::Error, "GraphBlock")
                << "Unsupported array tag value type" << std::endl;
            throw CGUIException("Unsupported array tag value type");
        }
        // Copied before the vector is moved into the source below.
        m_Observed.insert(m_Observed.end(), values.begin(), values.end());
        auto source = std::make_unique<GraphArraySource>(m_Capacity, std::move(values),
                                                         type == Tag::Value::TypeBool);
        m_ById.emplace_back(id, source.get());
        if (firstPosition + i < m_Sources.size()) {
            m_Sources[firstPosition + i] = std::move(source);
        }
    }
}

void GraphDataArray::OnValueChanged(std::uint32_t /*tagId*/)
{
    // The first change of a burst starts the timer and later ones are just counted, so 200 changes
    // within one period lead to one UpdateValueTexts call.
    if (m_Changes == 0) {
        StartAnimationTimer(RefreshPeriodMs, true);
    }
    ++m_Changes;
}

bool GraphDataArray::HoldsElement(const Tag::Value* value) const
{
    return std::find(m_Observed.begin(), m_Observed.end(), value) != m_Observed.end();
}

bool GraphDataArray::HoldsData(const DataModel::DataAbs* data) const
{
    return std::any_of(m_Observed.begin(), m_Observed.end(),
                       [data](const Tag::Value* value) { return value->GetData() == data; });
}

void GraphDataArray::DoAnimate(std::uint32_t /*elapsedMs*/)
{
    // Timer and count are reset together: OnValueChanged restarts the timer only from a count of
    // zero.
    StopAnimationTimer();
    m_Changes = 0;
    if (m_Graph != nullptr) {
        m_Owner.UpdateValueTexts();
    }
}

void GraphDataArray::AttachGraph(GraphViewerAbs& graph, bool /*view*/)
{
    // Attaching the same graph again must not observe each value twice, since DetachGraph
    // withdraws it once.
    if (m_Graph == &graph) {
        return;
    }
    m_Graph = &graph;
    for (Tag::Value* value : m_Observed) {
        m_Owner.ObserveValue(*value);
    }
}

void GraphDataArray::DetachGraph(GraphViewerAbs& graph, bool /*view*/)
{
    if (m_Graph != &graph) {
        return;
    }
    for (Tag::Value* value : m_Observed) {
        m_Owner.WithdrawValue(*value);
    }
    m_Graph = nullptr;
}

GraphDataSource& GraphDataArray::GetTimeSource(bool /*view*/)
{
    // Stands in when X comes from arrays and no index source exists. One shared instance is enough
    // because it holds no state.
    static EmptySource empty;
    return m_IndexSource ? static_cast<GraphDataSource&>(*m_IndexSource) : empty;
}

GraphDataSource* GraphDataArray::FindTagSource(std::uint32_t arrayId, bool /*view*/)
{
    for (const auto& [id, source] : m_ById) {
        if (id == arrayId) {
            return source;
        }
    }
    return nullptr;
}

GraphDataSource* GraphDataArray::SourceAt(std::size_t position) const
{
    return position < m_Sources.size() ? m_Sources[position].get() : nullptr;
}

} // namespace Graphs
