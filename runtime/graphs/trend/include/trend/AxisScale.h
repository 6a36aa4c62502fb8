// Maps an axis's values to pixels and back, computes tick steps and label geometry, fits the
// range to the data and, on time and index axes, keeps the range on the samples.
#pragma once

#include <trend/AxisSettings.h>

#include <kit/GUIRect.h>

#include <cstdint>

namespace Graphs {

class AxisLabelFormat;
class GraphControlAbs;
class GraphDataProvider;
class GraphDataSource;

class AxisScale
{
public:
    // Range from the settings' limits, then the tick geometry. Settings, range and formatter
    // belong to the axis and outlive the scale.
    AxisScale(const AxisSettings& settings, AxisRange& range, AxisLabelFormat& formatter);
    virtual ~AxisScale() = default;
    AxisScale(const AxisScale&) = delete;
    AxisScale& operator=(const AxisScale&) = delete;

    // The step of about `lowest` to `highest` ticks over the range: 1, 2 or 5 times a power of
    // ten. 0 for a range that is not positive and finite.
    static double NiceStep(double range, double lowest, double highest);

    float GetHorizontalExtent() const;
    float GetVerticalExtent() const;
    double ToPixels(double value) const;
    // In percent display the value is first taken as a share of lo..hi.
    double ValueToOffset(double value, double lo, double hi) const;
    double ValueToScreenIn(double value, double lo, double hi, bool record);
    // The screen coordinate of a value in axis units (percent display converts it by the
    // settings' limits); with auto-scaling on and `record`, the value widens the observed
    // extremes.
    double ValueToScreen(double value, bool record);
    void SetPlotArea(const CGUIRect& plot);
    void SetRangeInArea(double minimum, double maximum, const CGUIRect& plot);
    void ComputeTickGeometry();
    // False when the range cannot be mapped (zero, negative or non-finite span or step).
    virtual bool SetRange(double minimum, double maximum, double length, double labelExtent);
    void ComputeMinorTicks(double length);
    virtual void LayoutLabels(const CGUIRect& plot);
    // -1 below the minimum, +1 above the maximum, 0 inside (NaN counts as inside).
    int Classify(double value) const;
    // True when it moved the range.
    virtual bool FollowData() { return false; }
    virtual double GetPixelsPerStep() const;
    void ResetObserved();
    bool FitToObserved(const CGUIRect& plot);
    void SetAutoscale(bool on);
    bool IsAutoscaling() const { return m_Autoscale; }
    bool IsAutoscaled() const { return m_Autoscaled; }
    bool IsAbsolute() const { return !m_Settings.percent; }
    bool HasRangeChanged() const { return m_Range.rangeChanged; }
    void ClearRangeChanged() { m_Range.rangeChanged = false; }
    void UpdateDisplayedRange();
    void SetStart(double x);
    void SetEnd(double x);
    double GetMinimum() const { return m_Range.minimum; }
    double GetMaximum() const { return m_Range.maximum; }
    bool IsValid() const { return m_Range.valid; }
    const AxisRange& Range() const { return m_Range; }
    const AxisSettings& Settings() const { return m_Settings; }
    AxisLabelFormat& Formatter() const { return m_Formatter; }

protected:
    // The label text of a value (times as whole milliseconds).
    const std::string& LabelOf(double value) const;
    void StoreTicks(double step, double offset);
    void Observe(double value, bool record);
    double ScreenOfDisplayed(double value) const;

    const AxisSettings& m_Settings;
    AxisRange& m_Range;
    AxisLabelFormat& m_Formatter;
    double m_Length = 0;

private:
    bool m_Autoscale = false;
    bool m_Autoscaled = false;
    bool m_RefitRequested = false;
};

// The time axis's scale: the range in milliseconds since 1601, placed on the samples.
class TimeAxisScale final : public AxisScale
{
public:
    // Range from the system time over the settings' span.
    TimeAxisScale(const AxisSettings& settings, AxisRange& range, AxisLabelFormat& formatter,
                  GraphControlAbs& control, const GraphDataProvider& period,
                  const GraphDataSource& times);

    bool SetRange(double minimum, double maximum, double length, double labelExtent) override;
    void LayoutLabels(const CGUIRect&) override {}
    bool FollowData() override;
    double GetPixelsPerStep() const override;

private:
    // Samples FollowData looks at beyond the newest at most: a ring of many days is not walked
    // at every frame.
    static constexpr std::uint32_t kFollowScanLimit = 65536;

    GraphControlAbs& m_Control;
    const GraphDataProvider& m_Period;
    const GraphDataSource& m_Times;
};

// The text axis's scale: one unit per category.
class IndexAxisScale final : public AxisScale
{
public:
    IndexAxisScale(const AxisSettings& settings, AxisRange& range, AxisLabelFormat& formatter,
                   const GraphDataSource& entries, std::uint32_t categories);

    bool SetRange(double minimum, double maximum, double length, double labelExtent) override;
    bool FollowData() override;
    // Half a category: labels and bars sit in the middle of their category.
    double GetCentringOffset() const { return 0.5 * m_Range.pixelsPerUnit; }

private:
    const GraphDataSource& m_Entries;
};

} // namespace Graphs
