/*
 * Draws evenly spaced tick labels for value axes and for X axes that run over sample or category
 * indexes. Both classes hand their scale the shared m_Range, and drawing walks from the first
 * tick, advancing the value by tickStep and the pixel position by majorPixelStep in lockstep.
 * Horizontal labels of both classes go through one helper. The text axis can also take its labels
 * from a tag, which it attaches in the constructor, reads again on each change and detaches in the
 * destructor.
 */
#include <trend/GraphValueAxis.h>

#include <graphs/GraphDataSource.h>
#include <render/GraphicsFacade.h>
#include <tags/Value.h>

#include <cmath>

namespace Graphs {

namespace {

// Labels never outnumber the pixels; a guard against a broken step.
constexpr int kMostLabels = 4096;

CGUIRect BottomStrip(const CGUIRect& rect, const CGUIRect& plot, float height)
{
    return CGUIRect(plot.GetX1(), rect.GetY2() - height, plot.GetX2(), rect.GetY2());
}

// Centres each label on its tick. With area 100 to 200, displayed minimum 0, first tick offset 5,
// tick step 10, pixel offset 20, pixel step 40 and no shift, it draws 5 at 120, 15 at 160 and 25
// at 200.
void DrawHorizontalLabels(const CGUIRect& area, const AxisRange& range, AxisLabelFormat& formatter,
                          const AxisSettings& settings, float shift)
{
    const float step = range.majorPixelStep;
    // Written as a negated comparison so that NaN is refused too; a step of zero would never move
    // x along.
    if (!(step >= 1.0f) || !std::isfinite(step))
        return;
    auto& fnt = Rnd::GraphicsFacade::Fnt();
    double value = range.displayedMinimum + range.firstTickOffset;
    float x = area.GetX1() + range.majorPixelOffset + shift;
    for (int i = 0; x <= area.GetX2() && i < kMostLabels; ++i) {
        const std::string text = formatter.Format(value);
        float width = 0, height = 0;
        fnt.GetTextExtent(text, width, height, settings.labelFont);
        fnt.Text(x - width / 2, area.GetY1(), text, settings.labelFont, settings.labelColour);
        value += range.tickStep;
        x += step;
    }
}

} // namespace

GraphValueAxis::GraphValueAxis(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* host,
                               GraphControlAbs& control, AxisSettings settings)
    : GraphAxis(parent, host, control, std::move(settings))
{
    // The percent setting counts on value axes alone; an X axis ignores it.
    const bool percent = IsValueAxis() && m_Settings.percent;
    m_Formatter = std::make_unique<AxisLabelFormatNumber>(percent ? 1 : 0, percent ? "%" : "");
    SetScale(std::make_unique<AxisScale>(m_Settings, m_Range, *m_Formatter));
    SetLabelFont(m_Settings.labelFont);
}

CGUIRect GraphValueAxis::GetLabelArea(const CGUIRect& rect, const CGUIRect& plot) const
{
    if (!IsValueAxis())
        return BottomStrip(rect, plot, m_Range.labelHeight);
    const float inside = m_Settings.labelsInside ? m_Range.gap : 0;
    // The area reaches half a label below the plot, so a label centred on the plot's bottom edge
    // still fits. DrawLabels takes this half off again: plot bottom 200 and label height 12 give
    // an area bottom of 206 and a tick origin of 200.
    const float top = plot.GetY1(), bottom = plot.GetY2() + m_Range.labelHeight * 0.5f;
    if (m_Settings.side == AxisSide::Left) {
        const float left = rect.GetX1() + inside;
        return CGUIRect(left, top, left + m_Range.labelWidth, bottom);
    }
    const float right = rect.GetX2() - inside;
    return CGUIRect(right - m_Range.labelWidth, top, right, bottom);
}

void GraphValueAxis::DrawLabels(const CGUIRect& area, const CGUIRect&)
{
    if (!IsValueAxis()) {
        DrawHorizontalLabels(area, m_Range, *m_Formatter, m_Settings, 0);
        return;
    }
    const float step = m_Range.majorPixelStep;
    if (!(step >= 1.0f) || !std::isfinite(step))
        return;
    auto& fnt = Rnd::GraphicsFacade::Fnt();
    const float bottom = area.GetY2() - m_Range.labelHeight * 0.5f;
    // Pixels grow downwards, so ticks climb by subtracting from y while the value rises.
    float y = bottom - m_Range.majorPixelOffset;
    if (y < 0)
        return;
    double value = m_Range.displayedMinimum + m_Range.firstTickOffset;
    for (int i = 0; y >= area.GetY1() && i < kMostLabels; ++i) {
        const std::string text = m_Formatter->Format(value);
        float width = 0, height = 0;
        fnt.GetTextExtent(text, width, height, m_Settings.labelFont);
        // Right-aligned against the plot on the left axis, left-aligned on the right one.
        const float x = m_Settings.side == AxisSide::Left ? area.GetX2() - width : area.GetX1();
        fnt.Text(x, y - height / 2, text, m_Settings.labelFont, m_Settings.labelColour);
        value += m_Range.tickStep;
        y -= step;
    }
}

GraphTextAxis::GraphTextAxis(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* host,
                             GraphControlAbs& control, AxisSettings settings,
                             const GraphDataSource& samples, std::uint32_t categories,
                             std::uint16_t labelKind, std::uint32_t labelTagId,
                             const TagFinder& tags, const TextFinder& texts)
    : GraphAxis(parent, host, control,
                [&] {
                    settings.side = AxisSide::X;
                    settings.timeAxis = false;
                    settings.wholeUnits = true;
                    settings.autoscale = false;
                    settings.span = 0;
                    return std::move(settings);
                }()),
      m_Samples(samples)
{
    // Chooses where the label texts come from. The formatter must exist before SetScale below,
    // which dereferences it.
    switch (static_cast<TextAxisLabels>(labelKind)) {
    case TextAxisLabels::Numbers:
        m_Formatter = std::make_unique<AxisLabelFormatNumber>(0, "");
        break;
    case TextAxisLabels::ProjectTexts:
        m_Formatter = std::make_unique<AxisLabelFormatTextId>(texts);
        break;
    case TextAxisLabels::TagParts:
        // Gets the address of the vector, not its contents; m_Labels can be assigned anew later
        // while the pointer stays valid.
        m_Formatter = std::make_unique<AxisLabelFormatTextList>(&m_Labels);
        // Without a finder, or when it returns null, there is no tag and m_Labels stays empty.
        m_LabelTag = tags ? tags(labelTagId) : nullptr;
        if (m_LabelTag != nullptr) {
            AttachTag(m_LabelTag);
            m_Labels = SplitLabels(m_LabelTag->ToText());
        }
        break;
    // Unknown kinds end here, so the formatter is never null.
    default:
        m_Formatter = std::make_unique<AxisLabelFormatEmpty>();
        break;
    }
    SetScale(
        std::make_unique<IndexAxisScale>(m_Settings, m_Range, *m_Formatter, samples, categories));
    // Read from the range after the scale is set, because settings.span was forced to 0 and says
    // nothing here.
    m_UnzoomedSpan = m_Range.maximum - m_Range.minimum;
    SetLabelFont(m_Settings.labelFont);
}

// Undoes the AttachTag of the constructor, which happened just for a tag that was found.
GraphTextAxis::~GraphTextAxis()
{
    if (m_LabelTag != nullptr)
        DetachTag(m_LabelTag);
}

// Splits at commas and keeps blanks and empty parts between them, so later labels hold their
// index: "a,,b" gives three labels, the second empty. Nothing after the last comma adds no label:
// "a,b," gives two, and an empty text none.
std::vector<std::string> GraphTextAxis::SplitLabels(const std::string& text)
{
    std::vector<std::string> labels;
    std::size_t at = 0;
    for (std::size_t comma = text.find(',', at); comma != std::string::npos;
         comma = text.find(',', at)) {
        labels.push_back(text.substr(at, comma - at));
        at = comma + 1;
    }
    if (at < text.size())
        labels.push_back(text.substr(at));
    return labels;
}

// The flag is ignored, as this axis does not touch an autoscroll value.
void GraphTextAxis::ScrollToStart(bool)
{
    const std::uint32_t n = m_Samples.GetCount();
    if (n > 0)
        SetStart(m_Samples.GetValue(n - 1));
}

void GraphTextAxis::ScrollToEnd()
{
    const std::uint32_t n = m_Samples.GetCount();
    // Starts at the sample with index 1, or at the sole sample when there is just one.
    if (n > 0)
        SetStart(m_Samples.GetValue(n > 1 ? 1 : 0));
}

CGUIRect GraphTextAxis::GetLabelArea(const CGUIRect& rect, const CGUIRect& plot) const
{
    return BottomStrip(rect, plot, m_Range.labelHeight);
}

void GraphTextAxis::DrawLabels(const CGUIRect& area, const CGUIRect&)
{
    // The cast relies on the constructor having installed an IndexAxisScale; another scale type
    // there would make it undefined. The centring offset shifts all labels alike.
    DrawHorizontalLabels(
        area, m_Range, *m_Formatter, m_Settings,
        static_cast<float>(static_cast<IndexAxisScale&>(*m_Scale).GetCentringOffset()));
}

void GraphTextAxis::OnValueChanged(DataModel::DataAbs* changed)
{
    // A change of the label tag is handled completely here: the texts are split first, since the
    // layout and value text updates follow from them. Other changes go to the base class.
    if (m_LabelTag != nullptr && changed == m_LabelTag->GetData()) {
        m_Labels = SplitLabels(m_LabelTag->ToText());
        m_Control.UpdateLayout();
        m_Control.UpdateValueTexts();
        return;
    }
    GraphAxis::OnValueChanged(changed);
}

} // namespace Graphs
