/*
 * Links a pointer moving on a track to an integer held in m_Range, and draws track and knob as
 * images. PositionFromValue and ValueFromPosition convert between the two, both over the knob's
 * travel and not over the whole track. A press runs from DoButtonDown through any DoDrag calls to
 * DoClick or DoButtonUp, and keeps its state in m_Pressed, m_Grabbed, m_Dragged and m_GrabOffset
 * until EndPress clears it. The slider observes its own range, so a value change reported there
 * leads to a redraw, whoever made it.
 */
#include <kit/GUISlider.h>

#include <algorithm>
#include <cmath>

CGUISlider::CGUISlider(CGUICompositeObject* parent, eC_Value x, eC_Value y, eC_Value width,
                       eC_Value height, int32_t value, int32_t min, int32_t max, int32_t step,
                       Orientation_t orientation, ObjectHandle_t id)
    : CGUICompositeObject(parent, x, y, width, height, id), m_Range(min, max, value, step),
      m_Orientation(orientation == SLD_VERTICAL ? SLD_VERTICAL : SLD_HORIZONTAL)
{
    m_Range.AddObserver(this);
}

CGUISlider::~CGUISlider()
{
    m_Range.RemoveObserver(this);
}

void CGUISlider::SetOrientation(Orientation_t orientation)
{
    m_Orientation = orientation == SLD_VERTICAL ? SLD_VERTICAL : SLD_HORIZONTAL;
    InvalidateArea();
}

void CGUISlider::SetKnobSize(eC_Value width, eC_Value height)
{
    // Zero stands for "no size set": GetKnobLength then falls back to the minimum length, and
    // GetKnobRect to the thickness of the track.
    m_KnobWidth = std::isfinite(width) ? std::max<eC_Value>(width, 0) : 0;
    m_KnobHeight = std::isfinite(height) ? std::max<eC_Value>(height, 0) : 0;
    InvalidateArea();
}

void CGUISlider::SetMinKnobLength(eC_Value length)
{
    m_MinKnobLength = std::isfinite(length) ? std::max<eC_Value>(length, 1) : 1;
    InvalidateArea();
}

eC_Value CGUISlider::GetKnobLength() const
{
    const eC_Value set = IsHorizontal() ? m_KnobWidth : m_KnobHeight;
    return std::max(set, m_MinKnobLength);
}

// Fixes the positions the knob's start may take, in place of those worked out from track and knob
// length. Ends given in reverse are swapped; a non-finite end leaves the former travel as it was.
void CGUISlider::SetKnobTravel(eC_Value start, eC_Value end)
{
    if (!std::isfinite(start) || !std::isfinite(end))
        return;
    if (start > end)
        std::swap(start, end);
    if (m_TravelSet && start == m_TravelStart && end == m_TravelEnd)
        return;
    m_TravelSet = true;
    m_TravelStart = start;
    m_TravelEnd = end;
    InvalidateArea();
}

eC_Value CGUISlider::GetKnobTravelStart() const
{
    return m_TravelSet ? m_TravelStart : 0;
}

eC_Value CGUISlider::GetKnobTravelEnd() const
{
    if (m_TravelSet)
        return m_TravelEnd;
    // A knob longer than the track still has a travel of 0, never a negative one.
    return std::max<eC_Value>(GetTrackLength() - GetKnobLength(), 0);
}

// Gives the knob's start along the track: with a range of 0 to 100 and a travel from 0 to 200,
// value 25 gives 50, or 150 if the range is inverted. Values outside the range land on its ends,
// and an empty span keeps fraction 0 instead of dividing by zero.
eC_Value CGUISlider::PositionFromValue(int32_t value) const
{
    const eC_Value start = GetKnobTravelStart();
    const eC_Value travel = GetKnobTravel();
    const int64_t span = m_Range.GetSpan();
    double fraction = 0;
    if (span > 0) {
        const int64_t clamped =
            std::clamp<int64_t>(value, m_Range.GetMinValue(), m_Range.GetMaxValue());
        fraction = double(clamped - m_Range.GetMinValue()) / double(span);
    }
    if (m_Range.IsInverted())
        fraction = 1.0 - fraction;
    return start + eC_Value(fraction * travel);
}

// The way back: position 50 in the example of PositionFromValue gives 25, which Snap then fits to
// the range. Without any travel, or with a non-finite position, the result starts from the
// minimum, or from the maximum if inverted.
int32_t CGUISlider::ValueFromPosition(eC_Value position) const
{
    const eC_Value travel = GetKnobTravel();
    double fraction = 0;
    if (travel > 0 && std::isfinite(position))
        fraction = std::clamp((double(position) - GetKnobTravelStart()) / travel, 0.0, 1.0);
    if (m_Range.IsInverted())
        fraction = 1.0 - fraction;
    return m_Range.Snap(m_Range.GetMinValue() +
                        int64_t(std::llround(fraction * double(m_Range.GetSpan()))));
}

// The rectangle is relative to the slider's own corner, so callers add the absolute position or
// subtract it from the pointer. Across the track the knob is centred: thickness 20 and a knob of
// 10 give an offset of 5.
CGUIRect CGUISlider::GetKnobRect() const
{
    const eC_Value along = PositionFromValue(GetValue());
    const eC_Value length = GetKnobLength();
    const eC_Value setAcross = IsHorizontal() ? m_KnobHeight : m_KnobWidth;
    const eC_Value thickness = GetTrackThickness();
    const eC_Value across = setAcross > 0 ? setAcross : thickness;
    const eC_Value offset = (thickness - across) / 2;
    if (IsHorizontal())
        return CGUIRect::FromSize(along, offset, length, across);
    return CGUIRect::FromSize(offset, along, across, length);
}

void CGUISlider::SetSliderImages(ImageResource_t track, ImageResource_t trackHighlighted,
                                 ImageResource_t knob, ImageResource_t knobPressed)
{
    m_Images[0] = track;
    m_Images[1] = trackHighlighted;
    m_Images[2] = knob;
    m_Images[3] = knobPressed;
    InvalidateArea();
}

void CGUISlider::SetWidth(eC_Value width)
{
    CGUICompositeObject::SetWidth(width);
    InvalidateArea();
}

void CGUISlider::SetHeight(eC_Value height)
{
    CGUICompositeObject::SetHeight(height);
    InvalidateArea();
}

bool CGUISlider::DoDraw()
{
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (!gfx)
        return false;
    bool drew = false;
    // The highlighted track and the pressed knob are optional; while either is DUMMY_IMAGE, the
    // normal image serves for both states.
    const ImageResource_t track =
        IsFocused() && m_Images[1] != DUMMY_IMAGE ? m_Images[1] : m_Images[0];
    if (track != DUMMY_IMAGE) {
        gfx->BlitImg(track, GetAbsXPos(), GetAbsYPos(), GetWidth(), GetHeight(), true);
        drew = true;
    }
    const ImageResource_t knob =
        m_Pressed && m_Images[3] != DUMMY_IMAGE ? m_Images[3] : m_Images[2];
    if (knob != DUMMY_IMAGE) {
        CGUIRect rect = GetKnobRect();
        rect.Move(GetAbsXPos(), GetAbsYPos());
        gfx->BlitImg(knob, rect.GetX1(), rect.GetY1(), rect.GetWidth(), rect.GetHeight(), true);
        drew = true;
    }
    return drew;
}

eC_Value CGUISlider::AlongTrack(eC_Value absX, eC_Value absY) const
{
    return IsHorizontal() ? absX - GetAbsXPos() : absY - GetAbsYPos();
}

bool CGUISlider::DoButtonDown(eC_Value absX, eC_Value absY)
{
    if (IsInputDisabled())
        return false;
    const eC_Value along = AlongTrack(absX, absY);
    const CGUIRect knob = GetKnobRect();
    const eC_Value knobStart = IsHorizontal() ? knob.GetX1() : knob.GetY1();
    m_Pressed = true;
    m_Dragged = false;
    m_Grabbed = knob.Contains(absX - GetAbsXPos(), absY - GetAbsYPos());
    // Grabbed off-centre, the knob keeps its offset to the pointer while dragged; pressed on the
    // track, a drag carries the knob centred under the pointer.
    m_GrabOffset = m_Grabbed ? along - knobStart : GetKnobLength() / 2;
    InvalidateArea();
    return false;
}

bool CGUISlider::DoDrag(eC_Value /*dx*/, eC_Value /*dy*/, eC_Value absX, eC_Value absY)
{
    if (!m_Pressed || IsInputDisabled())
        return false;
    m_Dragged = true;
    SetValue(ValueFromPosition(AlongTrack(absX, absY) - m_GrabOffset));
    return false;
}

bool CGUISlider::DoClick(eC_Value absX, eC_Value absY)
{
    // Only a press that began on the bare track and never became a drag moves the knob here. This
    // has to be worked out before EndPress, which clears the flags it reads.
    const bool jump = m_Pressed && !m_Dragged && !m_Grabbed && !IsInputDisabled();
    EndPress();
    // Last: an observer told about the jump may delete this slider.
    if (jump)
        OnTrackClick(AlongTrack(absX, absY));
    return false;
}

bool CGUISlider::DoButtonUp(eC_Value /*absX*/, eC_Value /*absY*/)
{
    EndPress();
    return false;
}

void CGUISlider::OnTrackClick(eC_Value along)
{
    SetValue(ValueFromPosition(along - GetKnobLength() / 2));
}

void CGUISlider::EndPress()
{
    if (m_Pressed)
        InvalidateArea();
    m_Pressed = false;
    m_Grabbed = false;
    m_Dragged = false;
    m_GrabOffset = 0;
}

void CGUISlider::OnValueChanged(const CGUIRange& /*range*/, int32_t /*value*/)
{
    InvalidateArea();
}
