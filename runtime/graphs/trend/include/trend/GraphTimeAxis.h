// The horizontal axis of a time graph: the visible time range over the samples, autoscroll,
// pinch zoom within fixed limits and the start, middle and end time labels.
#pragma once

#include <trend/AxisLabelFormat.h>
#include <trend/GraphAxis.h>

#include <string>

namespace Graphs {

class GraphDataProvider;
class GraphDataSource;

class GraphTimeAxis final : public GraphAxis
{
public:
    // `settings` hold the span and steps in milliseconds. `formatName` is the time format text
    // ("hh:mm:ss", ...); the period is the provider's sample period in milliseconds.
    GraphTimeAxis(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* host,
                  GraphControlAbs& control, AxisSettings settings, const std::string& formatName,
                  const GraphDataProvider& period, const GraphDataSource& times);

    void ScrollToStart(bool stopAutoscroll) override;
    void ScrollToEnd() override;
    void SetAutoscroll(bool on) override;
    CGUIRect GetLabelArea(const CGUIRect& rect, const CGUIRect& plot) const override;
    void DrawLabels(const CGUIRect& area, const CGUIRect& plot) override;
    void OnUserRangeChange() override;
    bool OnZoom(double factor, double fx, double fy) override;

    // Places the range on the samples: at the newest while autoscroll is on, else so that the
    // right margin stays free.
    void PlaceInitialRange();
    bool IsRelayoutNeeded() const { return m_RelayoutNeeded; }
    void ClearRelayoutNeeded() { m_RelayoutNeeded = false; }
    AxisLabelFormat& GetFormatter() const { return *m_Formatter; }

    static constexpr double kLongestSpan = 3.1536e11; // 3650 days

private:
    bool Autoscrolling() const;

    const GraphDataProvider& m_Period;
    const GraphDataSource& m_Times;
    std::unique_ptr<AxisLabelFormat> m_Formatter;
    bool m_RelayoutNeeded = false;
};

} // namespace Graphs
