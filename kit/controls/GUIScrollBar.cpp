/*
 * Turns a slider into a bar whose knob length shows how much of the content is in view and whose
 * bare track pages instead of jumping. Value, dragging and knob placement stay with CGUISlider;
 * this code supplies the knob length, the plain colours used when the slider drew no image, and
 * the step for a click on the track.
 */
#include <kit/GUIScrollBar.h>

#include <algorithm>

CGUIScrollBar::CGUIScrollBar(CGUICompositeObject* parent, eC_Value x, eC_Value y, eC_Value width,
                             eC_Value height, Orientation_t orientation, ObjectHandle_t id)
    : CGUISlider(parent, x, y, width, height, 0, 0, 0, 1, orientation, id)
{
    SetMinKnobLength(DefaultMinKnobLength);
}

void CGUIScrollBar::SetPageSize(int32_t page)
{
    m_PageSize = std::max<int32_t>(page, 0);
    InvalidateArea();
}

// The knob takes the share page / (span + page) of the track: a track of 200, a page of 100 and a
// span of 300 give 50. The minimum length is first cut to the track, because std::clamp needs a
// lower bound that does not pass the upper one.
eC_Value CGUIScrollBar::GetKnobLength() const
{
    const eC_Value track = GetTrackLength();
    const double total = double(GetRange().GetSpan()) + m_PageSize;
    eC_Value length = track;
    if (total > 0)
        length = eC_Value(double(track) * m_PageSize / total);
    return std::clamp(length, std::min(GetMinKnobLength(), track), std::max(track, 0.0f));
}

void CGUIScrollBar::SetColors(uint32_t track, uint32_t knob)
{
    m_TrackColor = track;
    m_KnobColor = knob;
    InvalidateArea();
}

void CGUIScrollBar::SetAlpha(uint8_t alpha)
{
    m_Alpha = alpha;
    InvalidateArea();
}

bool CGUIScrollBar::DoDraw()
{
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (!gfx)
        return false;
    const uint8_t previousAlpha = gfx->GetGlobalAlpha();
    gfx->SetGlobalAlpha(uint8_t(previousAlpha * m_Alpha / 255));
    bool drew = CGUISlider::DoDraw();
    if (!drew) {
        CGUIRect knob = GetKnobRect();
        knob.Move(GetAbsXPos(), GetAbsYPos());
        if (m_TrackColor >> 24) {
            gfx->SetForegroundColor(m_TrackColor);
            gfx->FilledRect(GetAbsRect());
            drew = true;
        }
        if (m_KnobColor >> 24) {
            gfx->SetForegroundColor(m_KnobColor);
            gfx->FilledRect(knob);
            drew = true;
        }
    }
    gfx->SetGlobalAlpha(previousAlpha);
    return drew;
}

void CGUIScrollBar::OnTrackClick(eC_Value along)
{
    const eC_Value knobStart = PositionFromValue(GetValue());
    const eC_Value knobEnd = knobStart + GetKnobLength();
    if (along >= knobStart && along < knobEnd)
        return;
    // Values grow towards the end of the track unless the range is inverted.
    const bool towardsMax = (along >= knobEnd) != GetRange().IsInverted();
    // A page size of 0 still moves by 1, and the 64-bit sum cannot overflow before it is clamped.
    const int64_t page = std::max<int32_t>(m_PageSize, 1);
    GetRange().SetValueClamped(int64_t(GetValue()) + (towardsMax ? page : -page));
}
