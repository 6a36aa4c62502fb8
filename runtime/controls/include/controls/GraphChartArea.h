// The chart area of the trend graph: the touch scroll view in which the curves are drawn, whose
// taps and drags keep the graph's value texts and curve scaling in step.
#pragma once

#include <controls/TouchScrollViewBase.h>

namespace Controls {

// What the chart area asks of its graph control.
class GraphChartOwnerAbs
{
public:
    virtual ~GraphChartOwnerAbs() = default;
    // Refreshes the value texts while the graph menu is open; nothing otherwise.
    virtual void RequestValueTextUpdate() = 0;
    // Passes the flag to every curve and invalidates the graph.
    virtual void SetAutoScale(bool on) = 0;
};

class GraphChartArea final : public TouchScrollViewBase
{
public:
    // The graph control is not owned; it makes and outlives its chart area.
    GraphChartArea(SubscriptionHostAbs* host, CGUICompositeObject* kitParent, const CGUIRect& rect,
                   GraphChartOwnerAbs& graph)
        : TouchScrollViewBase(host, kitParent, rect, true), m_Graph(graph)
    {}

    // A tap brings every curve back to automatic scaling before it is handled as usual.
    bool DoClick(float x, float y) override
    {
        m_Graph.RequestValueTextUpdate();
        m_Graph.SetAutoScale(true);
        return TouchScrollViewBase::DoClick(x, y);
    }
    bool DoDrag(float dx, float dy, float x, float y) override
    {
        m_Graph.RequestValueTextUpdate();
        return TouchScrollViewBase::DoDrag(dx, dy, x, y);
    }

private:
    GraphChartOwnerAbs& m_Graph;
};

} // namespace Controls
