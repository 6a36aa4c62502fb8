// The common base of every trend-graph axis: the range and its scale, the limit tags, the
// range arithmetic that scrolls, zooms and flicks turn into, and the axis line, ticks and grid.
#pragma once

#include <trend/AxisScale.h>
#include <trend/AxisSettings.h>
#include <trend/GraphPieces.h>

#include <controls/ObjectControl.h>

#include <kit/GUITimer.h>

#include <memory>

namespace Graphs {

class AxisLabelFormat;

class GraphAxis : public Controls::ObjectControl,
                  public CGUIAnimatable,
                  public GraphDrawable,
                  public GraphInputHandler
{
public:
    // Settings are normalised by the caller. The limit tags are attached unless this is a time
    // axis. `lengthenStart` and `lengthenEnd` extend the axis line past the plot's corners.
    GraphAxis(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* host,
              GraphControlAbs& control, AxisSettings settings, bool lengthenStart = false,
              bool lengthenEnd = false);
    ~GraphAxis() override;

    virtual void ScrollToStart(bool /*stopAutoscroll*/) {}
    virtual void ScrollToEnd() {}
    virtual void SetAutoscroll(bool /*on*/) {}
    // Only where the settings allow auto-scaling.
    virtual void SetAutoscale(bool on);
    virtual void SetLabelFont(FontResource_t font);
    virtual void GetBand(const CGUIRect& plot, CGUIRect& band) const;
    virtual CGUIRect GetLabelArea(const CGUIRect& rect, const CGUIRect& plot) const = 0;
    // One line across the axis at every major tick, from `start` over `length` pixels.
    virtual void DrawTicks(const CGUIRect& plot, float start, float length, std::uint32_t colour,
                           float width);
    virtual void DrawAxisLine(const CGUIRect& plot, const CGUIRect& band);
    virtual void DrawLabels(const CGUIRect& area, const CGUIRect& plot) = 0;
    virtual void DrawGrid(const CGUIRect& plot);
    // After every scroll step of the operator.
    virtual void OnUserRangeChange() { SetAutoscroll(false); }

    // GraphDrawable
    void Update(const CGUIRect& outer, const CGUIRect& inner, const CGUIRect& plot,
                const CGUIRect& relativePlot) override;
    bool Draw(std::uint32_t visibleCount, std::uint32_t visibleIndex, const CGUIRect& outer,
              const CGUIRect& inner, const CGUIRect& plot, const CGUIRect& relativePlot) override;

    // GraphInputHandler
    bool OnPress(float x, float y) override;
    bool OnDoubleClick(float fx, float fy) override;
    bool OnScroll(double dx, double dy) override;
    bool OnZoom(double factor, double fx, double fy) override;
    bool OnResetZoom(double fx, double fy) override;
    bool OnDrag(double dx, double dy, float x, float y, bool gesture) override;
    bool OnFlick(float a, float b, int direction, float speed, float e) override;
    bool OnPinch(double fx, double fy, double scale, double dx, double dy) override;

    // The momentum after a flick, every frame.
    void DoAnimate(std::uint32_t elapsedMs) override;

    // A change of a limit tag: the range follows it, an inverted range is put right by 1.0
    // and written back.
    void OnValueChanged(DataModel::DataAbs* changed) override;

    void SetStart(double x);
    void SetEnd(double x);
    void WriteLimits();
    bool IsValueAxis() const { return m_Settings.IsValueAxis(); }

    AxisScale& GetScale() const { return *m_Scale; }
    const AxisSettings& GetSettings() const { return m_Settings; }
    AxisRange& GetRange() { return m_Range; }
    double GetStart() const { return m_Range.minimum; }
    double GetEnd() const { return m_Range.maximum; }
    float GetZoomFactor() const { return m_ZoomFactor; }
    double GetUnzoomedSpan() const { return m_UnzoomedSpan; }
    bool IsMomentumRunning() const { return m_MomentumRunning; }
    float GetMomentumSpeed() const { return m_Speed; }
    // The plot of the last layout (empty before the first).
    const CGUIRect& GetLastPlot() const { return m_LastPlot; }

protected:
    // Called by the subclass once its formatter exists.
    void SetScale(std::unique_ptr<AxisScale> scale);
    // The scale's pixel mapping again over the last plot, when there was one.
    void Recompute();

    GraphControlAbs& m_Control;
    AxisSettings m_Settings;
    AxisRange m_Range;
    std::unique_ptr<AxisScale> m_Scale;
    double m_UnzoomedSpan = 0;
    float m_ZoomFactor = 1.0f;
    bool m_StopRequested = false;
    CGUIRect m_LastPlot{0, 0, 0, 0};

private:
    void OnLimitTagChanged(bool lower);

    int m_Direction = 0;
    float m_Speed = 0;
    bool m_MomentumRunning = false;
    bool m_LowerEcho = false;
    bool m_UpperEcho = false;
    bool m_LengthenStart;
    bool m_LengthenEnd;
    bool m_Autoscale = false;
};

} // namespace Graphs
