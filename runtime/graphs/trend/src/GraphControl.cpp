/*
 * Builds a trend graph from its item record and draws it: an X axis, up to two value axes, curves
 * and an optional ruler. The data source is resolved first, because the other pieces take their
 * samples from it; an EmptyProvider stands in when none is found. m_Drawables holds the pieces in
 * drawing order, m_Handlers those that take input. New data arrives as a GraphCommand, which
 * redoes the layout, updates the value tags and invalidates the graph. DoDraw then draws the
 * pieces and fits the autoscaled axes, which can make the next draw lay out again.
 */
#include <trend/GraphControl.h>

#include <trend/GraphMenu.h>
#include <trend/GraphRuler.h>
#include <trend/GraphTimeAxis.h>
#include <trend/GraphValueAxis.h>

#include <controls/BorderElement.h>
#include <controls/ControlServices.h>
#include <controls/Element.h>
#include <controls/GraphCurveFactory.h>

#include <render/GraphicsFacade.h>
#include <tags/NumericValue.h>
#include <tags/Value.h>

#include <kit/GUICommand.h>
#include <kit/GUIException.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace Graphs {

namespace {

// Returns a reference to the static pointer, so that Install can assign through it while Get reads
// it. It is null until Install has run, and the GraphControl constructor throws in that case.
GraphRuntimeAbs*& InstalledRuntime()
{
    static GraphRuntimeAbs* runtime = nullptr;
    return runtime;
}

// One counter serves both TakeInstance and PeekInstanceCounter. Being 16 bits wide, it wraps from
// 65535 to 0, after which numbers repeat.
std::uint16_t& InstanceCounter()
{
    static std::uint16_t counter = 0;
    return counter;
}

// Answers nothing: the values of a curve whose channel is missing, and the times of a graph
// without a source.
class EmptySource final : public GraphDataSource
{
public:
    double GetValue(std::uint32_t) const override { return 0; }
    std::uint32_t GetCapacity() const override { return 0; }
};

// One shared instance is enough because the source has no state. As a static it outlives the
// curves that keep a pointer to it.
const EmptySource& Empty()
{
    static const EmptySource empty;
    return empty;
}

// The source of a graph whose block or data array could not be found: no samples, a 1 s period.
class EmptyProvider final : public GraphDataProvider
{
public:
    void AttachGraph(GraphViewerAbs&, bool) override {}
    void DetachGraph(GraphViewerAbs&, bool) override {}
    // Hands out a reference to a member, so whoever keeps it depends on this provider staying
    // alive.
    GraphDataSource& GetTimeSource(bool) override { return m_Times; }
    GraphDataSource* FindTagSource(std::uint32_t, bool) override { return nullptr; }
    void ClearBuffer() override {}
    std::uint32_t GetCapacity() const override { return 0; }
    std::size_t GetCurveCount() const override { return 0; }
    std::uint16_t GetIndex() const override { return 0xFFFF; }
    std::int64_t GetSamplePeriod() const override { return 1000; }

private:
    EmptySource m_Times;
};

// Runs the graph's data-changed or reset-view step on the GUI thread while the graph lives.
class GraphCommand final : public CGUICommand
{
public:
    GraphCommand(CGUIObjectHandle graph, bool reset) : m_Graph(std::move(graph)), m_Reset(reset) {}
    void Do() override
    {
        // The command may run long after it was queued. The handle yields null once the graph is
        // gone, and the command then does nothing.
        if (auto* graph = m_Graph.GetAs<GraphControl>()) {
            if (m_Reset) {
                graph->OnResetView();
            } else {
                graph->OnDataChanged();
            }
        }
    }

private:
    CGUIObjectHandle m_Graph;
    bool m_Reset;
};

using DefaultFactory = GraphFactoryDefault;
using WebFactory = GraphFactoryWeb;

// Tells whether the curve with this record index is switched on. With mask 5 (binary 101), curves
// 0 and 2 show and curve 1 is hidden. The range test comes first because shifting a 32-bit value
// by 32 or more is undefined.
bool MaskShows(std::uint32_t mask, std::size_t index)
{
    // The mask has 32 bits; later curves are always shown.
    return index >= 32 || (mask >> index & 1u) != 0;
}

} // namespace

GraphRuntimeAbs* GraphRuntimeAbs::Get()
{
    return InstalledRuntime();
}

void GraphRuntimeAbs::Install(GraphRuntimeAbs* runtime)
{
    InstalledRuntime() = runtime;
}

// Shows the number the next fresh instance would get without using it up.
std::uint16_t GraphControl::PeekInstanceCounter()
{
    return InstanceCounter();
}

// Gives a graph its instance number, under which the runtime stores the operator's curve choice. A
// graph rebuilt for the same screen and item gets its old number back, provided the earlier graph
// is gone. If item 7 of screen 3 first got 0, a second graph made while the first lives gets 1,
// and one made after the first has died gets 0 again.
std::uint16_t GraphControl::TakeInstance(std::uint16_t screenId, std::uint32_t itemId,
                                         CGUIObject* graph)
{
    struct Holder
    {
        std::uint16_t instance;
        CGUIObjectHandle graph;
    };
    static std::map<std::pair<std::uint16_t, std::uint32_t>, Holder> numbers;
    // Without a real screen id there is no key to remember, so each such graph takes a fresh
    // number.
    if (screenId == 0xFFFF) {
        return InstanceCounter()++;
    }
    const auto key = std::make_pair(screenId, itemId);
    auto found = numbers.find(key);
    // An empty handle means that the previous holder was destroyed, so its number is free to take
    // over.
    if (found != numbers.end() && !found->second.graph) {
        found->second.graph = CGUIObjectHandle(graph);
        return found->second.instance;
    }
    const std::uint16_t instance = InstanceCounter()++;
    // While the first holder lives, its entry is left alone: a simultaneous second graph gets a
    // number that is not remembered for the key.
    if (found == numbers.end()) {
        numbers.emplace(key, Holder{instance, CGUIObjectHandle(graph)});
    }
    return instance;
}

GraphControl::GraphControl(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* container,
                           const GraphItemHead& head, const std::vector<std::uint8_t>& bytes,
                           const std::vector<std::vector<std::uint8_t>>& curves)
    : Controls::GestureObjectControl(parent, container, head.rect, true),
      m_Runtime(GraphRuntimeAbs::Get())
{
    // Checked before anything else in the body, since the steps below use the runtime without
    // further null tests.
    if (m_Runtime == nullptr) {
        throw CGUIException("GraphControl: no graph runtime installed");
    }
    const GraphItemRecord record(bytes);
    SetItemType(ItemType);
    m_Variant = record.Variant();
    m_CurveCountField = record.CurveCount();
    m_Instance = TakeInstance(head.screenId, head.itemId, this);
    m_ItemId = head.itemId;
    m_PlotBackground = record.PlotBackground();
    m_IndicatorColour = record.IndicatorColour();
    m_MenuBorderColour = record.MenuBorderColour();
    m_InputEnabled = record.InputEnabled();
    m_MenuAllowed = record.MenuAllowed();
    m_IndicatorShown = record.StatusIndicator();
    m_SourceKind = record.SourceKind();
    m_CurveKind = record.CurveKind();
    m_MenuButtons = record.MenuButtons();
    m_ViewBuffer = m_SourceKind == 1;
    // The variant decides which value tags are kept up to date and where samples come from. Time
    // graphs read a graph block, text graphs a data array, and XY graphs either one, depending on
    // the source kind.
    switch (m_Variant) {
    case GraphVariant::Time:
        m_TimeTexts = true;
        m_SourceIsBlock = true;
        break;
    case GraphVariant::Text:
        m_RulerText = true;
        m_SourceIsBlock = false;
        break;
    case GraphVariant::XY:
        m_SourceIsBlock = m_SourceKind != 3;
        break;
    }
    // The runtime pointer is captured by value, so the copies of this lookup handed to the axes,
    // ruler and curves do not depend on the graph object.
    m_Tags = [runtime = m_Runtime](std::uint32_t id) { return runtime->FindTag(id); };
    const bool printout = m_Runtime->IsPrintout(container);
    // Autoscroll starts at 1 for time and text graphs on screen, and at 0 for XY graphs and
    // printouts.
    m_Autoscroll.reset(
        Tag::Value::Create<std::uint8_t>(m_Variant != GraphVariant::XY && !printout ? 1 : 0)
            .Release());
    m_StartTime.reset(Tag::Value::Create<std::uint64_t>(0).Release());
    m_EndTime.reset(Tag::Value::Create<std::uint64_t>(0).Release());
    m_RulerTime.reset(Tag::Value::Create<std::uint64_t>(0).Release());
    m_SharedSums = std::make_shared<std::vector<double>>();

    std::vector<CurveRecordView> views;
    // Takes the smaller of the two counts, so neither surplus curve records nor a count field that
    // is too large leads to reading outside the vector. With 3 records and a field of 5, three
    // views are parsed.
    for (std::size_t i = 0; i < std::min<std::size_t>(curves.size(), m_CurveCountField); ++i) {
        views.push_back(CurveRecordView::Parse(curves[i], m_Variant == GraphVariant::XY));
    }
    // The parameter is taken from the first curve alone. It is either a constant or the current
    // value of a tag, and a tag that cannot be found leaves m_CurveParameter as it was.
    if (!views.empty() && views[0].hasParameter) {
        if (views[0].parameterIsTag) {
            m_BoundParameter = m_Runtime->FindTag(views[0].parameter);
            if (m_BoundParameter != nullptr) {
                AttachTag(m_BoundParameter);
                m_CurveParameter = m_BoundParameter->AsUInt32();
            }
        } else {
            m_CurveParameter = views[0].parameter;
        }
    }

    // From here the order matters. The X axis needs the source, the ruler needs the X axis, and
    // the curves need the ruler and the scales of all axes.
    AttachDataSource(record, views);
    if (GetDataSource() == nullptr) {
        // Must exist before BuildXAxis, because Source() dereferences it whenever there is no real
        // provider.
        m_EmptySource = std::make_unique<EmptyProvider>();
    }
    AxisSettingsInputs inputs;
    inputs.tags = m_Tags;
    inputs.formats = [runtime = m_Runtime](const std::uint8_t* format, FontResource_t& font,
                                           std::uint32_t& colour) {
        runtime->ResolveTextFormat(format, font, colour);
    };
    inputs.missingTag = [runtime = m_Runtime](const std::string& text) {
        runtime->PostError(text);
    };
    inputs.printout = printout;
    BuildXAxis(record, inputs);
    BuildRuler(record);
    CreateValueAxes(record, head, inputs);
    BuildCurves(record, curves, views);
    // The ruler is built before the curves, which receive a pointer to it, but is listed after
    // them. It is therefore drawn on top of the curves and, as the last handler, is offered input
    // first.
    if (m_Ruler != nullptr) {
        auto ruler = std::static_pointer_cast<GraphRuler>(m_RulerOwner);
        m_Drawables.push_back(ruler);
        m_Handlers.push_back(ruler);
    }
    m_Self = CGUIObjectHandle(this);
}

GraphControl::~GraphControl()
{
    // No worker may reach the graph once its members go.
    DetachFromSource();
    // The timer holds a reference to this graph, so it goes before the members it could still
    // reach.
    m_MenuTimer.reset();
    CloseMenu();
    StopAnimationTimer();
    m_Buttons.clear();
    for (Tag::Value* tag : m_AttachedTags) {
        DetachTag(tag);
    }
    // This tag was attached in the constructor without being entered in m_AttachedTags, so the
    // loop above does not cover it.
    if (m_BoundParameter != nullptr) {
        DetachTag(m_BoundParameter);
    }
    // The curves hold the scales of the axes and the ruler.
    m_Curves.clear();
    m_Drawables.clear();
    m_Handlers.clear();
    m_Array.reset();
    RemoveFromRegistry();
}

// Returns the real provider or null. The block is a plain pointer found through the runtime, while
// the array is owned by the graph. Callers that need a provider in every case use Source()
// instead.
GraphDataProvider* GraphControl::GetDataSource() const
{
    if (m_SourceIsBlock) {
        return m_Block;
    }
    return m_Array.get();
}

GraphDataProvider& GraphControl::Source() const
{
    if (GraphDataProvider* source = GetDataSource()) {
        return *source;
    }
    return *m_EmptySource;
}

// The view buffer is asked for only when the source is a block; a data array is always asked with
// false, whatever the source kind says.
GraphDataSource& GraphControl::TimeSource() const
{
    return Source().GetTimeSource(m_ViewBuffer && m_SourceIsBlock);
}

// Finds the block or builds the array, and posts an error when that fails. The caller then sees a
// null GetDataSource and installs the empty provider. Registering as a viewer does not happen here
// but when the screen is shown.
void GraphControl::AttachDataSource(const GraphItemRecord& record,
                                    const std::vector<CurveRecordView>& curves)
{
    if (m_SourceIsBlock) {
        m_Block = m_Runtime->FindGraphBlock(record.BlockId());
        if (m_Block == nullptr) {
            m_Runtime->PostTextWithDetail("Graph block not found", record.BlockId());
        }
        return;
    }
    // For XY graphs both lists grow together, so values[i] and xs[i] belong to the same curve. For
    // other variants xs stays empty.
    std::vector<std::uint32_t> values, xs;
    for (const CurveRecordView& curve : curves) {
        values.push_back(curve.series);
        if (m_Variant == GraphVariant::XY) {
            xs.push_back(curve.xSeries);
        }
    }
    GraphArraySettings settings;
    settings.xMode = record.XDataKind();
    settings.xOffset = record.XStart();
    settings.xStep = record.XStep();
    settings.maximumLength = m_Runtime->GetMaximumArrayLength();
    try {
        m_Array = std::make_unique<GraphDataArray>(*this, m_Runtime->GetArrayTagTable(), m_Tags,
                                                   settings, values, xs);
    } catch (const std::exception&) {
        // A failed construction is handled like a missing array: the graph is still built, without
        // data, and the error is posted below.
        m_Array.reset();
    }
    if (m_Array == nullptr) {
        m_Runtime->PostError("Graph data array not found");
    }
}

void GraphControl::BuildXAxis(const GraphItemRecord& record, const AxisSettingsInputs& inputs)
{
    AxisSettings settings = ReadXAxisSettings(record, m_Variant, inputs);
    std::shared_ptr<GraphAxis> axis;
    switch (m_Variant) {
    case GraphVariant::Time:
        axis = std::make_shared<GraphTimeAxis>(nullptr, GetHost(), *this, settings,
                                               m_Runtime->GetText(record.TimeFormatText()),
                                               Source(), TimeSource());
        break;
    case GraphVariant::Text: {
        // Turns the sample count into intervals: 10 samples span 9. Bars need one slot per sample,
        // so they get 10. An empty source counts as one interval, which keeps the axis from having
        // zero length and the unsigned subtraction from wrapping.
        const std::uint32_t capacity = Source().GetCapacity();
        std::uint32_t count = capacity == 0 ? 1 : capacity - 1;
        if (m_CurveKind == GraphCurve::Bars) {
            ++count;
        }
        // With a start of 5, a step of 2 and 9 intervals, the axis runs from 5 to 9 * 2 + 5 = 23.
        // In index mode the same axis runs from 0 to 9, and start and step are ignored.
        double start = record.XStart();
        double end = static_cast<double>(count) * record.XStep() + start;
        if (record.XDataKind() == GraphArraySettings::IndexMode) {
            start = 0;
            end = count;
        }
        // These limits replace those read from the record, so the settings have to be normalised
        // again before the axis takes them.
        settings.lower = ConstantLimit(static_cast<float>(start));
        settings.upper = ConstantLimit(static_cast<float>(end));
        settings.Normalise();
        axis = std::make_shared<GraphTextAxis>(
            nullptr, GetHost(), *this, settings, TimeSource(), count,
            static_cast<std::uint16_t>(TextAxisLabels::Numbers), GraphItemRecord::NoTag, m_Tags,
            [runtime = m_Runtime](std::uint32_t id) { return runtime->GetText(id); });
        break;
    }
    case GraphVariant::XY:
        axis = std::make_shared<GraphValueAxis>(nullptr, GetHost(), *this, settings);
        break;
    }
    m_XAxis = axis.get();
    m_Drawables.push_back(axis);
    m_Handlers.push_back(axis);
    // The two flags are set for time and text graphs, which leaves XY as the one variant whose X
    // axis can be autoscaled.
    if (!m_TimeTexts && !m_RulerText && record.XAutoscaleListed()) {
        m_Autoscale.push_back(m_XAxis);
    }
}

void GraphControl::BuildRuler(const GraphItemRecord& record)
{
    // m_Ruler stays null here, so every use of it has to test for null first. The same holds when
    // constructing the ruler fails.
    if (m_Variant == GraphVariant::XY || record.RulerMode() == RulerSettings::None) {
        return;
    }
    RulerSettings settings;
    settings.mode = record.RulerMode();
    settings.enableTagId = record.RulerEnableTag();
    settings.saveTimeTagId = record.RulerSaveTimeTag();
    settings.width = record.RulerWidth();
    settings.colour = record.RulerColour();
    const std::int64_t period = Source().GetSamplePeriod();
    try {
        // A negative period is raised to 0 first; cast directly, -1 would become the largest
        // 64-bit value.
        auto ruler = std::make_shared<GraphRuler>(
            settings, static_cast<std::uint64_t>(std::max<std::int64_t>(period, 0)),
            m_Variant == GraphVariant::Time, *this, GetHost(), *m_XAxis, TimeSource(), m_Tags);
        m_Ruler = ruler.get();
        // m_Ruler is the typed pointer used throughout, while m_RulerOwner keeps the object alive.
        // The constructor casts the owner back when it adds the ruler to the lists.
        m_RulerOwner = ruler;
    } catch (const std::exception& error) {
        m_Runtime->PostError(error.what());
    }
}

void GraphControl::CreateValueAxes(const GraphItemRecord& record, const GraphItemHead& head,
                                   const AxisSettingsInputs& inputs)
{
    // The appearance element comes first because the border element is given it just below.
    SetAppearanceElement(Controls::CreateAppearanceElement(this, Controls::GetAppearanceSettings(),
                                                           head.appearanceKind, false));
    AddFixedElement(std::make_unique<Controls::BorderElement>(
        this, GetAppearanceElement(), record.BorderColour(), 0xFFC0C0C0u, false));
    m_MenuTimer = std::make_unique<GraphMenuTimer>(
        *this, static_cast<std::int32_t>(m_Runtime->GetGraphMenuDelay()));
    ResolvePendingButtons();
    // The value axes use the same lookups as the X axis but must not inherit its time and
    // whole-unit handling, so both flags are cleared in a copy.
    AxisSettingsInputs valueInputs = inputs;
    valueInputs.timeAxis = false;
    valueInputs.wholeUnits = false;
    const struct
    {
        bool exists;
        AxisSide side;
        bool listed;
        GraphAxis** slot;
    } sides[] = {
        {record.HasLeftAxis(), AxisSide::Left, record.LeftAutoscaleListed(), &m_LeftAxis},
        {record.HasRightAxis(), AxisSide::Right, record.RightAutoscaleListed(), &m_RightAxis},
    };
    // Left comes before right, which fixes their order in both lists. A side missing from the
    // record keeps a null slot, and a listed one also joins the axes that CheckAutoscale fits.
    for (const auto& side : sides) {
        if (!side.exists) {
            continue;
        }
        auto axis = std::make_shared<GraphValueAxis>(
            nullptr, GetHost(), *this, ReadValueAxisSettings(record, side.side, valueInputs));
        *side.slot = axis.get();
        m_Drawables.push_back(axis);
        m_Handlers.push_back(axis);
        if (side.listed) {
            m_Autoscale.push_back(axis.get());
        }
    }
    // The operator's choice is stored per instance number, which is why a rebuilt graph has to get
    // its old number back. A stored -1 becomes 0xFFFFFFFF and shows every curve.
    const std::int32_t stored = m_Runtime->GetGraphActiveChart(m_Instance);
    m_CurveMask = static_cast<std::uint32_t>(stored);
    AddToRegistry();
}

// Looks up a channel by id and returns null if there is no source or no such channel. When asked,
// it also records the channel's label, so m_CurveNames has entries only for channels that were
// found.
const GraphDataSource* GraphControl::FindSeries(std::uint32_t id, bool appendName)
{
    GraphDataProvider* source = GetDataSource();
    if (source == nullptr) {
        return nullptr;
    }
    GraphDataSource* found = source->FindTagSource(id, m_ViewBuffer && m_SourceIsBlock);
    if (found != nullptr && appendName) {
        m_CurveNames.push_back(m_Runtime->GetText(found->GetLabelTextId()));
    }
    return found;
}

// Makes one curve per parsed record. A record without an axis, or whose curve cannot be made, is
// skipped after posting an error where one is known; the remaining curves are still built.
void GraphControl::BuildCurves(const GraphItemRecord& record,
                               const std::vector<std::vector<std::uint8_t>>& curves,
                               const std::vector<CurveRecordView>& views)
{
    const bool xy = m_Variant == GraphVariant::XY;
    const bool names = m_ViewBuffer && m_SourceIsBlock;
    std::unique_ptr<DefaultFactory> defaultFactory;
    std::unique_ptr<WebFactory> webFactory;
    if (m_Runtime->IsWebProcess()) {
        webFactory = std::make_unique<WebFactory>();
    } else {
        defaultFactory = std::make_unique<DefaultFactory>();
    }
    const std::uint32_t capacity = Source().GetCapacity();
    const auto channels = static_cast<std::uint32_t>(Source().GetCurveCount());
    for (std::size_t i = 0; i < views.size(); ++i) {
        const CurveRecordView& view = views[i];
        // Added before any of the checks that skip a curve, so legend entries stay aligned with
        // the record index even when a curve is not made.
        m_Legend.push_back({view.colour, view.nameText});
        const GraphDataSource* values = FindSeries(view.series, names);
        const GraphDataSource* samples = &TimeSource();
        if (xy) {
            samples = FindSeries(view.xSeries, names);
        } else if (values != nullptr) {
            // The graph listens to the limit tags of the channel. Each attach is noted so that the
            // destructor can undo it; a tag shared by two curves is attached twice and detached
            // twice.
            for (Tag::Value* limit : {values->GetUpperLimitTag(), values->GetLowerLimitTag()}) {
                if (limit != nullptr) {
                    AttachTag(limit);
                    m_AttachedTags.push_back(limit);
                }
            }
        }
        // XY curves prefer the left axis and other curves the side their record names. If that
        // side does not exist, the other one is used, and only with neither is the curve dropped.
        GraphAxis* valueAxis = xy || !view.rightAxis ? m_LeftAxis : m_RightAxis;
        if (valueAxis == nullptr) {
            valueAxis = valueAxis == m_LeftAxis ? m_RightAxis : m_LeftAxis;
        }
        if (valueAxis == nullptr) {
            m_Runtime->PostError("Graph curve without a value axis: " + std::to_string(i));
            continue;
        }
        TrendCurves::Values pass;
        pass.horizontal = &m_XAxis->GetScale();
        pass.vertical = &valueAxis->GetScale();
        // A curve always gets valid pointers: a missing channel is replaced by the shared empty
        // source, which has a capacity of 0.
        pass.samples = samples != nullptr ? samples : &Empty();
        pass.values = values != nullptr ? values : &Empty();
        pass.ruler = xy ? nullptr : m_Ruler;
        const Controls::PlotRect plot{m_Plot.GetX1(), m_Plot.GetY1(), m_Plot.GetX2(),
                                      m_Plot.GetY2()};
        GraphCurve* made = nullptr;
        try {
            made = webFactory ? webFactory->CreateCurve(plot, m_CurveKind, m_SharedSums, capacity,
                                                        channels, pass)
                              : defaultFactory->CreateCurve(plot, m_CurveKind, m_SharedSums,
                                                            capacity, channels, pass);
        } catch (const std::exception& error) {
            m_Runtime->PostError(error.what());
        }
        if (made == nullptr) {
            continue;
        }
        // The factory returns a raw pointer that is owned from here on; the curve is then shared
        // between m_Curves and m_Drawables.
        std::shared_ptr<GraphCurve> curve(made);
        if (xy) {
            curve->ConfigureFromXYRecord(curves[i].data(), curves[i].size(), capacity);
        } else {
            curve->ConfigureFromCurveRecord(curves[i].data(), curves[i].size(), capacity, m_Tags);
        }
        m_Curves.push_back(curve);
        // Keeps the record index beside the curve, because skipped records make the positions
        // differ. If the second of three records fails, m_CurveIndex holds 0 and 2. It must grow
        // in step with the curves in m_Drawables, since DoDraw pairs the two by order.
        m_CurveIndex.push_back(i);
        m_Drawables.push_back(curve);
    }
    (void)record;
}

// Takes the record index, not the position in m_Curves, and returns null for a record whose curve
// was not made.
GraphCurve* GraphControl::GetCurve(std::size_t index) const
{
    for (std::size_t k = 0; k < m_Curves.size(); ++k) {
        if (m_CurveIndex[k] == index) {
            return m_Curves[k].get();
        }
    }
    return nullptr;
}

void GraphControl::ElementsScreenShown()
{
    ObjectControl::ElementsScreenShown();
    // The flag keeps attach and detach paired: showing twice attaches once, and DetachFromSource
    // does nothing unless an attach came before.
    if (!m_Active) {
        m_Active = true;
        Source().AttachGraph(*this, m_ViewBuffer);
    }
    UpdateValueTexts();
}

void GraphControl::ElementsScreenHidden()
{
    DetachFromSource();
    ObjectControl::ElementsScreenHidden();
}

// Called both when the screen is hidden and from the destructor, so it has to tolerate a second
// call. The flag is cleared before the provider is called.
void GraphControl::DetachFromSource()
{
    if (m_Active) {
        m_Active = false;
        if (GraphDataProvider* source = GetDataSource()) {
            source->DetachGraph(*this, m_ViewBuffer);
        }
    }
}

// Copies the axis ends and the ruler position into the value tags, then tells the buttons and asks
// for a redraw. The cast goes through a signed integer because converting a negative double
// straight to an unsigned type is undefined.
void GraphControl::UpdateValueTexts()
{
    if (m_TimeTexts && m_XAxis != nullptr) {
        m_StartTime->Set(
            static_cast<std::uint64_t>(static_cast<std::int64_t>(m_XAxis->GetStart())));
        m_EndTime->Set(static_cast<std::uint64_t>(static_cast<std::int64_t>(m_XAxis->GetEnd())));
    }
    if ((m_TimeTexts || m_RulerText) && m_Ruler != nullptr) {
        m_RulerTime->Set(
            static_cast<std::uint64_t>(static_cast<std::int64_t>(m_Ruler->GetPosition())));
    }
    NotifyButtons();
    InvalidateArea();
}

void GraphControl::NotifyButtons()
{
    // Entries whose object has died are dropped first, since the loop below calls through a plain
    // button pointer that would then dangle.
    std::erase_if(m_Buttons, [](const BoundButton& bound) { return !bound.object; });
    for (const BoundButton& bound : m_Buttons) {
        bound.button->OnGraphValuesChanged();
    }
}

void GraphControl::SetRulerTimeValue(double time)
{
    if (m_TimeTexts || m_RulerText) {
        m_RulerTime->Set(static_cast<std::uint64_t>(static_cast<std::int64_t>(time)));
        // A ruler time button shows the ruler while it is dragged, not at the next redraw.
        NotifyButtons();
    }
}

void GraphControl::RequestValueTextUpdate()
{
    // Does nothing while no menu is open.
    if (GetMenu() != nullptr) {
        m_TextsDirty = true;
        UpdateValueTexts();
    }
}

// Appends to what the caller already has and skips names that are present, so curves with the same
// label give one entry and first-seen order is kept.
void GraphControl::CollectCurveNames(std::vector<std::string>& names) const
{
    for (const std::string& name : m_CurveNames) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
}

void GraphControl::SetCurvesVisible(bool visible)
{
    // Shown again with the operator's choice: the mask decides at the next draw.
    if (!visible) {
        for (const auto& curve : m_Curves) {
            curve->Hide();
        }
    }
    InvalidateArea();
}

void GraphControl::ObserveValue(Tag::Value& value)
{
    AttachTag(&value);
}

void GraphControl::WithdrawValue(Tag::Value& value)
{
    DetachTag(&value);
}

// A change of array data is passed to the array and ends here. Any other change may affect
// geometry, rules, visibility or the bound parameter, and these are all checked because one tag
// can drive several of them.
void GraphControl::OnValueChanged(DataModel::DataAbs* changed)
{
    if (m_Array != nullptr && changed != nullptr && m_Array->HoldsData(changed)) {
        m_Array->OnValueChanged(0xFFFFFFFF);
        return;
    }
    if (UpdateGeometry(changed, false)) {
        m_LayoutDirty = true;
    }
    UpdateRules(changed, false);
    // A change of visibility also closes the menu, so it does not stay open over a graph that has
    // just changed state.
    if (UpdateVisibility(changed, false)) {
        m_LayoutDirty = true;
        CloseMenu();
        InvalidateArea();
    }
    if (m_BoundParameter != nullptr && changed != nullptr &&
        m_BoundParameter->GetData() == changed) {
        m_LayoutDirty = true;
    }
}

// Counts curves that were really made and are switched on by the mask, not the records. DoDraw
// passes the result to each drawable as the total.
std::uint32_t GraphControl::CountVisibleCurves() const
{
    std::uint32_t n = 0;
    for (std::size_t index : m_CurveIndex) {
        if (MaskShows(m_CurveMask, index)) {
            ++n;
        }
    }
    return n;
}

void GraphControl::PostDataChanged()
{
    Post(false);
}

void GraphControl::PostResetView()
{
    Post(true);
}

// Queues the step instead of running it, so the graph's members are touched when the GUI thread
// handles the command. The command carries a handle and thus does not keep the graph alive.
void GraphControl::Post(bool reset)
{
    CGUICommandHandler::Instance().AddCommand(std::make_shared<GraphCommand>(m_Self, reset));
}

void GraphControl::OnDataChanged()
{
    // The first sample of a time graph moves the axis to the start. The count is read from the
    // source requested with false, even if the graph shows the view buffer.
    if (m_TimeTexts && m_Block != nullptr) {
        if (m_Block->GetTimeSource(false).GetCount() == 1) {
            m_XAxis->ScrollToStart(false);
        }
    }
    Refresh();
}

void GraphControl::OnResetView()
{
    // Autoscale is turned back on before the zoom is reset about the middle of the plot, and the
    // layout is refreshed once, after the axis has scrolled.
    SetAxesAutoscale(true);
    for (const auto& handler : m_Handlers) {
        handler->OnResetZoom(0.5, 0.5);
    }
    m_XAxis->ScrollToStart(true);
    Refresh();
}

void GraphControl::Refresh()
{
    UpdateLayout();
    UpdateValueTexts();
}

// ---- layout and drawing

void GraphControl::GetInnerRect(CGUIRect& outer, CGUIRect& inner) const
{
    outer = GetAbsRect();
    inner = CGUIRect(0, 0, GetWidth(), GetHeight());
    float border = 0;
    if (const Controls::Element* appearance = GetAppearanceElement()) {
        border = appearance->GetFrameWidth();
    }
    for (CGUIRect* rect : {&outer, &inner}) {
        *rect = CGUIRect(rect->GetX1() + border, rect->GetY1() + border, rect->GetX2() - border,
                         rect->GetY2() - border);
    }
}

// Finds the plot rectangle left over by the axis labels. Suppose the outer area is 400 by 200,
// value labels are 12 high, left labels 40 wide, and X labels 30 high and 25 wide, all above the
// minimum margin. The margins are then 40 left, 25 right, 12 top and 30 bottom, so the plot runs
// from 40 to 375 and from 12 to 170.
void GraphControl::ComputePlotArea(const CGUIRect& outer, const CGUIRect& inner)
{
    AxisScale& xScale = m_XAxis->GetScale();
    const float t = xScale.GetVerticalExtent();
    const float l =
        m_LeftAxis ? std::max(m_LeftAxis->GetScale().GetVerticalExtent(), MinimumMargin) : 0.0f;
    const float r =
        m_RightAxis ? std::max(m_RightAxis->GetScale().GetVerticalExtent(), MinimumMargin) : 0.0f;
    const float v = std::max(l, r);
    const float top = v;
    const float bottom = std::max(v, t);
    const float lw = m_LeftAxis ? m_LeftAxis->GetScale().GetHorizontalExtent() : 0.0f;
    const float rw = m_RightAxis ? m_RightAxis->GetScale().GetHorizontalExtent() : 0.0f;
    auto area = [&](const CGUIRect& rect, float x) {
        return CGUIRect(rect.GetX1() + std::max(x, lw), rect.GetY1() + top,
                        rect.GetX2() - std::max(rw, x), rect.GetY2() - bottom);
    };
    // The value axes get the vertical placement first; their labels decide the width.
    float x = std::max(xScale.GetHorizontalExtent(), MinimumMargin);
    m_AbsPlotArea = area(outer, x);
    for (GraphAxis* axis : {m_LeftAxis, m_RightAxis}) {
        if (axis != nullptr) {
            axis->GetScale().SetPlotArea(m_AbsPlotArea);
        }
    }
    xScale.SetPlotArea(m_AbsPlotArea);
    // Placing the X axis can make its labels wider. The margin is then enlarged once and the X
    // scale placed again; it is never reduced, so the layout cannot swing between two widths.
    const float again = std::max(xScale.GetHorizontalExtent(), MinimumMargin);
    if (again > x) {
        x = again;
        m_AbsPlotArea = area(outer, x);
        xScale.SetPlotArea(m_AbsPlotArea);
    }
    m_RelPlotArea = area(inner, x);
    // Margins larger than the graph would swap the corners. Sorting them keeps the width and
    // height used for drawing and for pointer fractions from going negative.
    m_Plot = CGUIRect(std::min(m_AbsPlotArea.GetX1(), m_AbsPlotArea.GetX2()),
                      std::min(m_AbsPlotArea.GetY1(), m_AbsPlotArea.GetY2()),
                      std::max(m_AbsPlotArea.GetX1(), m_AbsPlotArea.GetX2()),
                      std::max(m_AbsPlotArea.GetY1(), m_AbsPlotArea.GetY2()));
}

void GraphControl::UpdateLayout()
{
    CGUIRect outer, inner;
    GetInnerRect(outer, inner);
    ComputePlotArea(outer, inner);
    m_LastAbsRect = GetAbsRect();
}

// Compares absolute positions, so a moved parent counts as well. Size is not compared; a resize
// has to reach the layout through m_LayoutDirty.
bool GraphControl::HasMoved() const
{
    const CGUIRect now = GetAbsRect();
    return now.GetX1() != m_LastAbsRect.GetX1() || now.GetY1() != m_LastAbsRect.GetY1();
}

bool GraphControl::DoDraw()
{
    std::vector<AxisScale*> scales{&m_XAxis->GetScale()};
    for (GraphAxis* axis : {m_LeftAxis, m_RightAxis}) {
        if (axis != nullptr) {
            scales.push_back(&axis->GetScale());
        }
    }
    if (m_LayoutDirty || HasMoved()) {
        UpdateLayout();
        // The flags are cleared after the new layout so that the test at the end of this draw
        // reports changes made since then.
        for (AxisScale* scale : scales) {
            scale->ClearRangeChanged();
        }
    }
    CGUIRect outer, inner;
    GetInnerRect(outer, inner);
    double low = 0, high = 0;
    // A separate pass before drawing: low and high gather the label measurements of all pieces,
    // and the curves receive the finished pair in Prepare.
    for (const auto& drawable : m_Drawables) {
        drawable->Update(outer, inner, m_AbsPlotArea, m_RelPlotArea);
        drawable->MeasureLabels(low, high);
    }
    if (Controls::Element* appearance = GetAppearanceElement()) {
        appearance->Draw();
    }
    DrawFixedElementsOf();
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    gfx.DrawFilledRect(m_Plot.GetX1(), m_Plot.GetY1(), m_Plot.GetX2(), m_Plot.GetY2(),
                       m_PlotBackground, 1.0f);
    const std::uint32_t visible = CountVisibleCurves();
    // Cleared before the curves are drawn, so that CheckAutoscale afterwards fits to this draw and
    // not to older values.
    for (GraphAxis* axis : m_Autoscale) {
        axis->GetScale().ResetObserved();
    }
    if (m_RulerText && m_Ruler != nullptr) {
        m_Ruler->SetForceUpdate(true);
    }
    std::uint32_t visibleIndex = 0;
    std::size_t curve = 0;
    for (const auto& drawable : m_Drawables) {
        if (!drawable->IsCurve()) {
            if (!drawable->Draw(visible, visibleIndex, outer, inner, m_AbsPlotArea,
                                m_RelPlotArea)) {
                // Giving up early leaves m_LayoutDirty as it is, so a pending layout is done again
                // on the next attempt.
                return false;
            }
            continue;
        }
        // The counter advances for hidden curves too, to stay in step with m_CurveIndex, whereas
        // visibleIndex counts drawn curves only. With the middle one of three hidden, the drawn
        // curves get 0 and 1.
        const std::size_t index = m_CurveIndex[curve++];
        drawable->Prepare(m_AbsPlotArea, m_LayoutDirty, low, high);
        if (!MaskShows(m_CurveMask, index)) {
            drawable->Hide();
            continue;
        }
        if (!drawable->Draw(visible, visibleIndex, outer, inner, m_AbsPlotArea, m_RelPlotArea)) {
            return false;
        }
        ++visibleIndex;
    }
    DrawStatusIndicator();
    CheckAutoscale();
    m_LayoutDirty = false;
    // A range changed during this draw, for example by the autoscale fit, can alter the label
    // widths. The next draw therefore computes the layout again.
    for (AxisScale* scale : scales) {
        if (scale->HasRangeChanged()) {
            m_LayoutDirty = true;
        }
    }
    return true;
}

bool GraphControl::IsSourceRunning() const
{
    return m_Block != nullptr && m_Block->IsRunning();
}

void GraphControl::DrawStatusIndicator()
{
    if (!m_IndicatorShown || !m_SourceIsBlock || m_Block == nullptr) {
        return;
    }
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    const float right = m_AbsPlotArea.GetX2();
    const float top = m_AbsPlotArea.GetY1();
    const CGUIRect square(right - IndicatorSize, top, right, top + IndicatorSize);
    // Replaces the top byte with a fixed opacity and keeps the colour: 0xFF123456 becomes
    // 0xC0123456.
    const std::uint32_t colour = (m_IndicatorColour & 0x00FFFFFFu) | 0xC0000000u;
    Controls::Graphics::DrawRectangle(gfx, square, 0x40000000u, 1.0f);
    Controls::Graphics::DrawRectangleAlt(gfx, square, colour, 1.0f);
    // Insets the square on each side. If the inset is more than half its size, the corners would
    // cross, and the rectangle is marked invalid instead.
    auto shrunk = [&square](float by) {
        CGUIRect rect(square.GetX1() + by, square.GetY1() + by, square.GetX2() - by,
                      square.GetY2() - by);
        if (rect.GetX2() < rect.GetX1() || rect.GetY2() < rect.GetY1()) {
            rect.Invalidate();
        }
        return rect;
    };
    // A running block shows a triangle pointing right, any other state a small filled square.
    if (IsSourceRunning()) {
        const CGUIRect box = shrunk(3);
        const Rnd::Point points[] = {{box.GetX1(), box.GetY1()},
                                     {box.GetX1(), box.GetY2()},
                                     {box.GetX2(), (box.GetY1() + box.GetY2()) / 2}};
        gfx.DrawPolygon(box, points, 3, 1.0f, colour, colour);
    } else {
        Controls::Graphics::DrawRectangle(gfx, shrunk(4), colour, 1.0f);
    }
}

void GraphControl::CheckAutoscale()
{
    GraphDataProvider* source = GetDataSource();
    // With at most one sample of capacity there is no range to fit, and the axes keep their
    // limits.
    if (source == nullptr || source->GetCapacity() <= 1) {
        return;
    }
    bool changed = false;
    for (GraphAxis* axis : m_Autoscale) {
        // The compound assignment does not short-circuit, so each axis is fitted even after an
        // earlier one has changed.
        changed |= axis->GetScale().FitToObserved(m_AbsPlotArea);
    }
    if (changed) {
        InvalidateArea();
    }
}

} // namespace Graphs
