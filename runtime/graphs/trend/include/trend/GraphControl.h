// The trend graph screen item (item type 1007): bound to a graph block or to array tags, it lays
// out its axes, curves and ruler, follows new samples, answers pointer input, gestures and the
// special functions, opens its curve menu on a tap and feeds its screen's graph command buttons.
#pragma once

#include <trend/GraphDataArray.h>
#include <trend/GraphItemRecord.h>
#include <trend/GraphPieces.h>
#include <trend/TrendCurves.h>

#include <controls/GestureReceiver.h>
#include <controls/GraphChartArea.h>

#include <graphs/GraphBlock.h>

#include <kit/GUITimer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Graphs {

class GraphAxis;
class GraphMenu;
class GraphMenuTimer;
class GraphRuler;

// What a graph reaches of the runtime (GUI thread unless said otherwise). Installed once; the
// tests install a fake.
class GraphRuntimeAbs
{
public:
    virtual ~GraphRuntimeAbs() = default;
    virtual GraphBlock* FindGraphBlock(std::uint16_t id) = 0;
    virtual Tag::Value* FindTag(std::uint32_t id) = 0;
    virtual std::string GetText(std::uint32_t id) = 0;
    // The project's array tags.
    virtual const ArrayTable& GetArrayTagTable() = 0;
    // Milliseconds.
    virtual std::uint32_t GetGraphMenuDelay() = 0;
    // The stored curve mask of that instance; -1 (all bits) when there is none.
    virtual std::int32_t GetGraphActiveChart(std::uint16_t instance) = 0;
    virtual void SetGraphsActiveCharts(std::uint16_t instance, std::int32_t mask) = 0;
    virtual void PostError(const std::string& text) = 0;
    virtual void PostTextWithDetail(const std::string& text, int number) = 0;
    // The web-server process draws its line curves directly.
    virtual bool IsWebProcess() { return false; }
    virtual bool IsPrintout(Controls::SubscriptionHostAbs* /*container*/) { return false; }
    virtual void ResolveTextFormat(const std::uint8_t* /*record*/, FontResource_t& /*font*/,
                                   std::uint32_t& /*colour*/)
    {}
    // The longest data array a graph shows.
    virtual std::uint32_t GetMaximumArrayLength() { return 0xFFFF; }
    // The project's list font in that size; the size setting of the list font.
    virtual FontResource_t GetListFont(std::uint16_t /*size*/) { return 0; }
    virtual std::uint16_t GetListFontSize() { return 12; }

    static GraphRuntimeAbs* Get();
    static void Install(GraphRuntimeAbs* runtime);
};

// What a graph command button (codes 3072-3074, 3090) needs of the graph: the value it shows or
// switches. Implemented beside the screen's command button, which owns it; the graph installs
// its binding.
class GraphCommandButtonAbs
{
public:
    virtual ~GraphCommandButtonAbs() = default;
    // 3072-3074: the time value and the time format text id; 3090: the autoscroll value (no
    // format). Replaces an earlier binding.
    virtual void BindGraphValue(std::uint16_t code, std::shared_ptr<Tag::Value> value,
                                std::uint32_t parameter) = 0;
    // The graph wrote its time values: a shown time follows.
    virtual void OnGraphValuesChanged() {}
    // The kit object of the button: while it lives, so does this binding.
    virtual CGUIObject* GetKitObject() = 0;
};

// The graph's item head as the graph needs it.
struct GraphItemHead
{
    CGUIRect rect;
    std::uint32_t itemId = 0;
    std::uint8_t appearanceKind = 0;
    // The screen the graph belongs to; 0xFFFF: none (every such graph gets a new instance).
    std::uint16_t screenId = 0xFFFF;
};

class GraphControl final : public Controls::GestureObjectControl,
                           public CGUIAnimatable,
                           public GraphControlAbs,
                           public GraphViewerAbs,
                           public GraphArrayOwnerAbs,
                           public Controls::GraphChartOwnerAbs
{
public:
    static constexpr std::uint16_t ItemType = 1007;
    static constexpr std::uint32_t MenuAutoCloseMs = 3000;
    static constexpr float TapTolerance = 5.0f;
    static constexpr float MinimumMargin = 4.0f;
    static constexpr float IndicatorSize = 18.0f;

    // `curves` are the curve records in record order. Never throws for bad data: a missing
    // source or piece is reported and the graph is shown as far as it can be.
    GraphControl(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* container,
                 const GraphItemHead& head, const std::vector<std::uint8_t>& record,
                 const std::vector<std::vector<std::uint8_t>>& curves);
    ~GraphControl() override;

    // The graph of that item id in the current screen, or null.
    static GraphControl* Find(std::uint32_t itemId);
    // The command button reader: binds the button to the graph of that id now or, before the
    // graph is built, when it is.
    static void RegisterCommandButton(std::uint32_t itemId, std::uint32_t parameter,
                                      GraphCommandButtonAbs& button, std::uint16_t code);
    // Every screen change, before the new screen is built.
    static void ClearButtonRegistry();
    static void ClearControlRegistry();
    // The process-wide count of graphs built so far (the next instance number).
    static std::uint16_t PeekInstanceCounter();

    GraphDataProvider* GetDataSource() const;
    GraphBlock* GetGraphBlock() const { return m_Block; }
    GraphDataArray* GetDataArray() const { return m_Array.get(); }
    GraphVariant GetVariant() const { return m_Variant; }

    // Screen activation: joins and leaves the source's viewers.
    void ElementsScreenShown() override;
    void ElementsScreenHidden() override;
    void DetachFromSource();
    void OnValueChanged(DataModel::DataAbs* changed) override;

    // Special functions and pieces (Part of the operations; each ends with layout and texts).
    void Zoom(float factor, float x, float y);
    void Scroll(double dx, double dy);
    void ScrollToStart(bool refresh, bool stopAutoscroll);
    void ScrollToEnd();
    void MoveRuler(float fraction);
    void MoveRulerOneSample(int direction);
    void RulerToStart();
    void RulerToEnd();
    void SetAutoscroll(bool on);
    void SetAxesAutoscale(bool on);
    // Any thread: the work runs on the GUI thread, and not at all once the graph is gone.
    void PostDataChanged();
    void PostResetView();
    void OnDataChanged();
    void OnResetView();

    // Kit input (absolute coordinates).
    bool DoClick(float x, float y) override;
    bool DoDoubleClick(float x, float y) override;
    bool DoButtonDown(float x, float y) override;
    bool DoButtonUp(float x, float y) override;
    bool DoDrag(float dx, float dy, float x, float y) override;
    bool DoDraw() override;
    // Gestures.
    bool OnGestureZoom(float x, float y, float scale, float dx, float dy) override;
    bool OnGestureFlick(float x, float y, std::int32_t direction, float speed) override;
    void OnGestureIdle() override;

    // Menu.
    static bool IsLargeEnoughForMenu(const CGUIRect& rect);
    void ToggleMenu();
    void CloseMenu();
    // The open menu, or null.
    GraphMenu* GetMenu() const;
    GraphMenuTimer& GetMenuTimer() const { return *m_MenuTimer; }
    // The auto-close timer.
    void DoAnimate(std::uint32_t elapsedMs) override;

    // Curves.
    std::uint32_t& ActiveCurveMask() { return m_CurveMask; }
    std::uint32_t CountVisibleCurves() const;
    std::uint16_t GetCurveCount() const { return m_CurveCountField; }
    std::size_t GetCurvesMade() const { return m_Curves.size(); }
    GraphCurve* GetCurve(std::size_t index) const;
    struct LegendEntry
    {
        std::uint32_t colour;
        std::uint32_t nameText;
    };
    const std::vector<LegendEntry>& GetLegend() const { return m_Legend; }
    void CollectCurveNames(std::vector<std::string>& names) const;
    std::uint16_t GetInstance() const { return m_Instance; }
    std::uint32_t GetItemId() const { return m_ItemId; }
    std::uint32_t GetCurveParameter() const { return m_CurveParameter; }
    std::uint32_t GetMenuBorderColour() const { return m_MenuBorderColour; }
    std::uint8_t GetMenuButtons() const { return m_MenuButtons; }
    // 1 while the graph shows an archive (the block's viewer buffer), else 0.
    std::uint8_t GetArchiveMode() const { return m_ViewBuffer ? 1 : 0; }
    bool IsInputEnabled() const { return m_InputEnabled; }
    bool IsPressRecorded() const { return m_Pressed; }
    bool AreTextsDirty() const { return m_TextsDirty; }
    bool IsLayoutDirty() const { return m_LayoutDirty; }

    // Pieces.
    GraphAxis* GetXAxis() const { return m_XAxis; }
    GraphAxis* GetLeftAxis() const { return m_LeftAxis; }
    GraphAxis* GetRightAxis() const { return m_RightAxis; }
    GraphRuler* GetRuler() const { return m_Ruler; }
    std::size_t GetAutoscaleCount() const { return m_Autoscale.size(); }
    const CGUIRect& GetPlotRect() const { return m_Plot; }
    // (fx, fy) of a point over the plot; -1 or a point not strictly inside gives 0.5.
    void ToPlotFraction(float x, float y, double& fx, double& fy) const;
    // Filled by the draw of the status indicator: running triangle or stopped square.
    bool IsSourceRunning() const;

    // GraphControlAbs
    void UpdateLayout() override;
    void UpdateValueTexts() override;
    void SetRulerTimeValue(double time) override;
    std::shared_ptr<Tag::Value> GetAutoscrollValue() override { return m_Autoscroll; }
    std::shared_ptr<Tag::Value> GetStartTimeHolder() override { return m_StartTime; }
    std::shared_ptr<Tag::Value> GetEndTimeHolder() override { return m_EndTime; }
    std::shared_ptr<Tag::Value> GetRulerTimeHolder() override { return m_RulerTime; }
    std::uint8_t GetCurveKind() const override { return m_CurveKind; }
    std::uint8_t GetTouchMode() const override { return m_InputEnabled ? 1 : 0; }

    // GraphViewerAbs (the block's worker and archive loading)
    void OnNewData() override { PostDataChanged(); }
    void Invalidate() override { InvalidateArea(); }
    void SetCurvesVisible(bool visible) override;
    void AddCurveNames(std::vector<std::string>& names) override { CollectCurveNames(names); }

    // GraphArrayOwnerAbs
    void ObserveValue(Tag::Value& value) override;
    void WithdrawValue(Tag::Value& value) override;

    // GraphChartOwnerAbs (the menu's curve list)
    void RequestValueTextUpdate() override;
    void SetAutoScale(bool on) override { SetAxesAutoscale(on); }

private:
    void AttachDataSource(const GraphItemRecord& record,
                          const std::vector<CurveRecordView>& curves);
    void BuildXAxis(const GraphItemRecord& record, const AxisSettingsInputs& inputs);
    void BuildRuler(const GraphItemRecord& record);
    void CreateValueAxes(const GraphItemRecord& record, const GraphItemHead& head,
                         const AxisSettingsInputs& inputs);
    void BuildCurves(const GraphItemRecord& record,
                     const std::vector<std::vector<std::uint8_t>>& curves,
                     const std::vector<CurveRecordView>& views);
    const GraphDataSource* FindSeries(std::uint32_t id, bool appendName);
    void ResolvePendingButtons();
    void BindButton(GraphCommandButtonAbs& button, std::uint16_t code, std::uint32_t parameter);
    // The bound command buttons show the time values as they are now.
    void NotifyButtons();
    void Refresh();
    void GetInnerRect(CGUIRect& outer, CGUIRect& inner) const;
    void ComputePlotArea(const CGUIRect& outer, const CGUIRect& inner);
    void DrawStatusIndicator();
    void CheckAutoscale();
    bool HasMoved() const;
    template <class Handler> bool Offer(Handler handler);
    void Post(bool reset);
    // The instance number of the graph's screen and item id for this run, a new one for the
    // first graph there (or while another graph there holds it).
    static std::uint16_t TakeInstance(std::uint16_t screenId, std::uint32_t itemId,
                                      CGUIObject* graph);
    GraphDataSource& TimeSource() const;
    // The data source, or the empty one that stands in for a missing source.
    GraphDataProvider& Source() const;
    void AddToRegistry();
    void RemoveFromRegistry();

    GraphRuntimeAbs* m_Runtime;
    struct BoundButton
    {
        CGUIObjectHandle object;
        GraphCommandButtonAbs* button;
    };
    std::vector<BoundButton> m_Buttons;
    std::vector<std::shared_ptr<GraphDrawable>> m_Drawables;
    std::vector<std::shared_ptr<GraphInputHandler>> m_Handlers;
    std::vector<GraphAxis*> m_Autoscale;
    std::vector<std::shared_ptr<GraphCurve>> m_Curves;
    // Per made curve its record index: the bit of the curve mask.
    std::vector<std::size_t> m_CurveIndex;
    std::shared_ptr<GraphRuler> m_RulerOwner;
    // Made on the GUI thread; posted commands copy it.
    CGUIObjectHandle m_Self;
    std::uint32_t m_CurveMask = 0xFFFFFFFF;
    std::uint32_t m_CurveParameter = 0xFFFFFFFF;
    std::uint16_t m_CurveCountField;
    std::uint16_t m_Instance;
    std::uint32_t m_ItemId;
    GraphVariant m_Variant;
    GraphBlock* m_Block = nullptr;
    std::unique_ptr<GraphDataArray> m_Array;
    // Stands in for a source that could not be found, so that frame and axes still draw.
    std::unique_ptr<GraphDataProvider> m_EmptySource;
    std::uint32_t m_PlotBackground;
    std::uint32_t m_IndicatorColour;
    std::uint32_t m_MenuBorderColour;
    GraphAxis* m_XAxis = nullptr;
    GraphAxis* m_LeftAxis = nullptr;
    GraphAxis* m_RightAxis = nullptr;
    GraphRuler* m_Ruler = nullptr;
    // Its kit parent owns the menu; the handle notices when that deleted it first.
    CGUIObjectHandle m_Menu;
    CGUIRect m_AbsPlotArea{0, 0, 0, 0};
    CGUIRect m_RelPlotArea{0, 0, 0, 0};
    CGUIRect m_Plot{0, 0, 0, 0};
    std::vector<std::string> m_CurveNames;
    std::vector<LegendEntry> m_Legend;
    float m_PressX = 0, m_PressY = 0;
    bool m_ViewBuffer;
    bool m_InputEnabled;
    bool m_TimeTexts = false;
    bool m_RulerText = false;
    bool m_SourceIsBlock = false;
    bool m_TextsDirty = false;
    bool m_MenuAllowed;
    bool m_IndicatorShown;
    bool m_Pressed = false;
    bool m_LayoutDirty = true;
    bool m_Active = false;
    std::uint8_t m_SourceKind;
    std::uint8_t m_CurveKind;
    std::uint8_t m_MenuButtons;
    std::vector<Tag::Value*> m_AttachedTags;
    TrendCurves::PointList m_SharedSums;
    std::shared_ptr<Tag::Value> m_Autoscroll;
    std::shared_ptr<Tag::Value> m_StartTime, m_EndTime, m_RulerTime;
    Tag::Value* m_BoundParameter = nullptr;
    CGUIRect m_LastAbsRect{0, 0, 0, 0};
    std::unique_ptr<GraphMenuTimer> m_MenuTimer;
    TagFinder m_Tags;
};

} // namespace Graphs
