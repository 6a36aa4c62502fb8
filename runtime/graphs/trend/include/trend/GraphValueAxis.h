// Axes with number or category labels: the left and right value axes, the X value axis of the
// XY graph, and the text axis whose labels are category names.
#pragma once

#include <trend/AxisLabelFormat.h>
#include <trend/GraphAxis.h>

#include <graphs/ConstDynamic.h>

#include <string>
#include <vector>

namespace Graphs {

class GraphDataSource;

class GraphValueAxis final : public GraphAxis
{
public:
    // Vertical axes label in percent unless the settings turn it off; the horizontal one (the
    // XY graph's X axis) labels plain numbers.
    GraphValueAxis(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* host,
                   GraphControlAbs& control, AxisSettings settings);

    CGUIRect GetLabelArea(const CGUIRect& rect, const CGUIRect& plot) const override;
    void DrawLabels(const CGUIRect& area, const CGUIRect& plot) override;

private:
    std::unique_ptr<AxisLabelFormat> m_Formatter;
};

// Label kinds of the text axis.
enum class TextAxisLabels : std::uint16_t
{
    Numbers = 1,
    ProjectTexts = 2,
    TagParts = 3, // the comma-separated parts of a string tag
};

class GraphTextAxis final : public GraphAxis
{
public:
    // `tags` finds the label tag (kind 3), `texts` the project texts (kind 2).
    GraphTextAxis(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* host,
                  GraphControlAbs& control, AxisSettings settings, const GraphDataSource& samples,
                  std::uint32_t categories, std::uint16_t labelKind, std::uint32_t labelTagId,
                  const TagFinder& tags, const TextFinder& texts);
    ~GraphTextAxis() override;

    void ScrollToStart(bool stopAutoscroll) override;
    void ScrollToEnd() override;
    CGUIRect GetLabelArea(const CGUIRect& rect, const CGUIRect& plot) const override;
    void DrawLabels(const CGUIRect& area, const CGUIRect& plot) override;
    void OnValueChanged(DataModel::DataAbs* changed) override;

    const std::vector<std::string>& GetLabels() const { return m_Labels; }
    // "A,B," gives A and B; a leading comma gives an empty first label.
    static std::vector<std::string> SplitLabels(const std::string& text);

private:
    const GraphDataSource& m_Samples;
    std::vector<std::string> m_Labels;
    Tag::Value* m_LabelTag = nullptr;
    std::unique_ptr<AxisLabelFormat> m_Formatter;
};

} // namespace Graphs
