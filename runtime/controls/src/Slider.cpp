/*
 * Draws a slider and handles its pointer input, using a button as the knob over a kit widget that
 * keeps range and position. Input grabs the knob, a drag moves the widget's position, and
 * WriteValue turns that position into a working value, held in a clone of the binding, which
 * reaches the bound tag during the drag or on release. SetPositionFromValue goes the other way.
 * Both depend on the value's type and live in the typed subclass, whose constructor therefore runs
 * the first Layout. Placing, grabbing and dragging share m_KnobRect, which is relative to the
 * slider.
 */
#include <controls/BorderElement.h>
#include <controls/DrawFilter.h>
#include <controls/Slider.h>

#include <tags/ValueFormatter.h>

#include <datamodel/DataAbs.h>

#include <render/GraphicsFacade.h>

#include <algorithm>

#include <cmath>

namespace Controls {

namespace {

constexpr uint8_t KnobInputMode = 1;
constexpr uint32_t FrameSecondColour = 0xFFC0C0C0u;
constexpr uint8_t KnobLookWithoutPressedLook = 2;

// The system colours of a control without a look of its own: the face, its lit and its shaded
// edge, and the groove's dark inner edge.
constexpr uint32_t FaceColour = 0xFFC0C0C0u;
constexpr uint32_t LightColour = 0xFFFFFFFFu;
constexpr uint32_t ShadowColour = 0xFF808080u;
constexpr uint32_t DarkColour = 0xFF404040u;
// The groove is this thick across the track, centred, and never thicker than the control.
constexpr float GrooveThickness = 6;

Rnd::DrawRenderer& Gfx()
{
    return Rnd::GraphicsFacade::Gfx();
}

// A raised (or, pressed, sunken) face with one-pixel edges.
void DrawFace(float x1, float y1, float x2, float y2, bool sunken)
{
    // Negated comparisons, so that a NaN size is refused along with an empty or inverted
    // rectangle.
    if (!(x2 - x1 > 0) || !(y2 - y1 > 0))
        return;
    Gfx().DrawFilledRect(x1, y1, x2, y2, sunken ? ShadowColour : FaceColour, 1.0f);
    const uint32_t lit = sunken ? ShadowColour : LightColour;
    const uint32_t shaded = sunken ? LightColour : DarkColour;
    Gfx().DrawFilledRect(x1, y1, x2, y1 + 1, lit, 1.0f);
    Gfx().DrawFilledRect(x1, y1, x1 + 1, y2, lit, 1.0f);
    // The shaded edges come last and so win the top right and bottom left corners, which the lit
    // edges also cover.
    Gfx().DrawFilledRect(x1, y2 - 1, x2, y2, shaded, 1.0f);
    Gfx().DrawFilledRect(x2 - 1, y1, x2, y2, shaded, 1.0f);
}

} // namespace

Slider::Slider(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
               std::unique_ptr<Tag::ValueFormatter> binding, const SliderSettings& settings,
               const AppearanceSettings& appearance)
    : ItemControl(parent, RectOfHead(head), host, std::move(binding), false, false, false),
      m_Orientation(settings.orientation), m_WriteWhileDragging((head.inputByte & 0x80) != 0),
      m_Horizontal(settings.orientation == SliderSettings::HorizontalMinLeft ||
                   settings.orientation == SliderSettings::HorizontalMinRight)
{
    m_InputMode2Override = head.InputMode() == 2;
    m_InputMode3Override = head.InputMode() == 3;
    SetDisabled(false);
    const float width = GetWidth();
    const float height = GetHeight();
    m_Widget =
        new SliderWidget(this, 0, 0, width, height, 0, 0, 0, 1,
                         m_Horizontal ? CGUISlider::SLD_HORIZONTAL : CGUISlider::SLD_VERTICAL);
    // Edits go to a clone of the binding, so a drag can change the shown value without touching
    // the tag. The clone is attached too, which lets OnValueChanged react to changes of the
    // working value.
    if (GetBinding() != nullptr) {
        m_Shadow = GetBinding()->Clone();
        AttachBinding(m_Shadow.get());
    }

    // Has to come before the frame and the frame width, which both need the appearance element.
    SetAppearanceElement(CreateAppearanceElement(this, appearance, head.appearanceKind, true));
    if (settings.flags & SliderSettings::DrawFrame)
        m_Frame.push_back(std::make_unique<BorderElement>(
            this, GetAppearanceElement(), settings.frameColour, FrameSecondColour, false));
    m_FrameWidth = static_cast<int32_t>(GetAppearanceElement()->GetFrameWidth());
    const auto fw = static_cast<float>(m_FrameWidth);
    const float knobLength = settings.knobLength;
    // The knob starts at the near end inside the frame and fills the track crosswise: with height
    // 30, frame 2 and knob length 20, a horizontal knob covers x 2 to 22 and y 2 to 28.
    const CGUIRect knobRect = m_Horizontal ? CGUIRect(fw, fw, fw + knobLength, height - fw)
                                           : CGUIRect(fw, fw, width - fw, fw + knobLength);
    m_Widget->GetRange().SetStepSize(1);
    m_Widget->SetSliderImages(DUMMY_IMAGE, DUMMY_IMAGE, DUMMY_IMAGE, DUMMY_IMAGE);

    // The knob takes input mode 1 and no auto-repeat or write bits of the slider's head.
    ItemHead knobHead = head;
    knobHead.appearanceKind = settings.knobLook;
    // Clears bits 1 to 3, keeps the upper four and sets bit 0: 0x8E becomes 0x81.
    knobHead.inputByte = static_cast<uint8_t>((head.inputByte & 0xF1) | KnobInputMode);
    m_Knob = new Button(this, host, knobRect, nullptr, false, false);
    m_Knob->SetAppearanceElement(
        CreateAppearanceElement(m_Knob, appearance, knobHead.appearanceKind,
                                settings.knobLook == KnobLookWithoutPressedLook));
    // Pointer events on the knob belong to the slider.
    m_Knob->SetPassThrough(true);
}

Slider::~Slider()
{
    m_Frame.clear();
    if (m_Shadow) {
        // The clone has to be detached while it still exists, hence before the reset.
        DetachBinding(m_Shadow.get());
        m_Shadow.reset();
    }
    delete m_Knob;
    delete m_Widget;
}

// Null for a slider without a binding, so callers have to check.
Tag::Value* Slider::GetWorkingValue() const
{
    return m_Shadow ? m_Shadow->GetValue() : nullptr;
}

// Gives the number of widget positions per unit of the value. A span smaller than the knob's
// travel in pixels, or one of 32767 and more, is mapped to 20000 positions; otherwise one unit is
// one position. With a travel of 300, a span of 100 gives 200, a span of 1000 gives 1 and a span
// of 40000 gives 0.5.
double Slider::ComputeScale(double minimum, double maximum) const
{
    double scale = 1;
    double span = std::fabs(maximum - minimum);
    if (span == 0)
        span = 1;
    const auto travel = static_cast<int64_t>(m_Widget->GetKnobTravel());
    if (static_cast<double>(travel) > span || span >= 32767) {
        scale = 20000 / span;
        // An infinite span, as between the lowest and highest double, makes the quotient 0, and
        // WriteValue divides by the scale.
        if (scale == 0)
            scale = 1;
    }
    return scale;
}

void Slider::PlaceKnob()
{
    if (m_Knob == nullptr)
        return;
    // During a drag m_KnobRect already follows the pointer. Taking the widget's rectangle then
    // would make the knob jump to the position of the rounded value.
    if (!m_Dragging)
        m_KnobRect = m_Widget->GetKnobRect();
    SetObjectRect(*m_Knob, m_KnobRect);
    m_Knob->InvalidateArea();
}

// Needs the frame width and both child objects, and ends by placing the knob, so the range should
// be set before it runs.
void Slider::Layout()
{
    if (m_Widget == nullptr || m_Knob == nullptr)
        return;
    const auto fw = static_cast<float>(m_FrameWidth);
    m_Widget->SetMinKnobLength(1);
    m_Widget->SetKnobSize(m_Widget->GetKnobWidth(), m_Widget->GetKnobHeight());
    if (m_Horizontal) {
        // The travel ends where the knob's far edge meets the frame: width 200, knob 20 and frame
        // 2 let the leading edge run from 2 to 178, the same limits DoDrag clamps to.
        m_Widget->SetKnobTravel(GetWidth() - m_Knob->GetWidth() - fw, fw);
        m_Knob->SetHeight(GetHeight() - 2 * fw);
    } else {
        m_Widget->SetKnobTravel(GetHeight() - m_Knob->GetHeight() - fw, fw);
        m_Knob->SetWidth(GetWidth() - 2 * fw);
    }
    m_Widget->SetKnobSize(m_Knob->GetWidth(), m_Knob->GetHeight());
    m_Widget->SetWidth(GetWidth());
    m_Widget->SetHeight(GetHeight());
    SetPositionFromValue();
    InvalidateArea();
}

void Slider::SetWidth(eC_Value width)
{
    // The base has to store the new size first, because Layout reads it back through GetWidth.
    CompositeItemBase::SetWidth(width);
    Layout();
}

void Slider::SetHeight(eC_Value height)
{
    CompositeItemBase::SetHeight(height);
    Layout();
}

void Slider::EndDrag()
{
    m_GrabX = 0;
    m_GrabY = 0;
    // Cleared before the notification below, so that the knob placement it leads to takes the
    // widget's rectangle again.
    m_Dragging = false;
    m_Knob->ClearEditTarget();
    // Every control of the tag, this one included, shows what the tag really holds again.
    if (GetBinding() != nullptr && GetBinding()->GetValue() != nullptr)
        GetBinding()->GetValue()->GetData()->NotifyChanged();
}

void Slider::Refresh()
{
    ValueControlBase::Refresh();
    m_Knob->Refresh();
}

bool Slider::IsInsideKnob(float x, float y) const
{
    return Rect::Contains(m_Knob->GetAbsRect(), x, y);
}

// Makes the knob the edit target, which is the mark DoDrag, DoClick and DoButtonUp go by. A point
// outside the knob changes nothing.
bool Slider::Grab(float x, float y, bool setOffsets)
{
    if (!IsInsideKnob(x, y))
        return false;
    if (setOffsets) {
        // Distance from the knob's leading edge to the pointer: a press at 150 on a slider at 100
        // with the knob at 30 gives 20. DoDrag subtracts it, so the knob does not jump under the
        // pointer.
        m_GrabX = x - (GetAbsXPos() + m_KnobRect.GetX1());
        m_GrabY = y - (GetAbsYPos() + m_KnobRect.GetY1());
    }
    m_Knob->SetEditTarget();
    // The default knob shows that it is held.
    if (!HasOwnLook())
        m_Knob->InvalidateArea();
    return true;
}

// In input mode 2 the knob is grabbed by a long click and in mode 3 by a double click, so a plain
// press is declined in both.
bool Slider::DoButtonDown(float x, float y)
{
    if (IsInputMode2() || IsInputMode3())
        return false;
    return Grab(x, y, true);
}

bool Slider::DoLongClick(float x, float y)
{
    if (!IsInputMode2())
        return false;
    SetArmed2(true);
    return Grab(x, y, true);
}

bool Slider::DoDoubleClick(float x, float y)
{
    if (IsInputMode2())
        return false;
    // Leaves the grab offsets as they are; after EndDrag they are 0, and the knob's leading edge
    // then goes to the pointer itself.
    return Grab(x, y, false);
}

bool Slider::DoDrag(float dx, float dy, float x, float y)
{
    if (!m_Knob->IsEditTarget())
        return false;
    m_Dragging = true;
    const float absLeft = m_Horizontal ? GetAbsXPos() : GetAbsYPos();
    // Where the knob's leading edge would be in absolute coordinates, before it is clamped.
    const float pointer = m_Horizontal ? x - m_GrabX : y - m_GrabY;
    const float length = m_Horizontal ? GetWidth() : GetHeight();
    const float knobLength = m_Horizontal ? m_KnobRect.GetWidth() : m_KnobRect.GetHeight();
    const auto fw = static_cast<float>(m_FrameWidth);
    const float lo = absLeft + fw;
    const float hi = absLeft + length - fw - knobLength;
    // Clamped, then made relative to the slider: at 100 with length 200, frame 2 and knob 20, the
    // limits are 102 and 278, so a pointer of 300 gives 178.
    const float leading = std::min(std::max(pointer, lo), hi) - absLeft;
    if (m_Horizontal)
        m_KnobRect =
            CGUIRect(leading, m_KnobRect.GetY1(), leading + knobLength, m_KnobRect.GetY2());
    else
        m_KnobRect =
            CGUIRect(m_KnobRect.GetX1(), leading, m_KnobRect.GetX2(), leading + knobLength);
    // The end where the maximum lies: right for orientation 2, bottom for orientation 1.
    const bool maximumAtFarEnd = m_Orientation == SliderSettings::HorizontalMinLeft ||
                                 m_Orientation == SliderSettings::VerticalMinTop;
    CGUIRange& range = m_Widget->GetRange();
    // Beyond either end the range is set to its exact end value, so minimum and maximum can be
    // reached whatever the widget makes of the pointer's steps. Between the ends the widget's own
    // drag computes the position.
    if (pointer > hi)
        range.SetValue(maximumAtFarEnd ? range.GetMaxValue() : range.GetMinValue());
    else if (pointer < lo)
        range.SetValue(maximumAtFarEnd ? range.GetMinValue() : range.GetMaxValue());
    else
        m_Widget->CGUISlider::DoDrag(dx, dy, x, y);
    // The working value follows every drag step; the flag only decides whether the tag is written
    // as well.
    WriteValue(m_WriteWhileDragging);
    return true;
}

bool Slider::DoClick(float, float)
{
    if ((IsInputMode3() && !IsArmed3()) || (IsInputMode2() && !IsArmed2()))
        return false;
    // The write has to precede EndDrag, which drops the edit target and announces the tag's value;
    // OnValueChanged would then copy that over the edited one. Since the edit target is gone
    // afterwards, a click and a button-up in a row do not write twice.
    if (m_Knob->IsEditTarget())
        WriteValue(true);
    EndDrag();
    return true;
}

bool Slider::DoButtonUp(float, float)
{
    if (m_Knob->IsEditTarget())
        WriteValue(true);
    EndDrag();
    if (IsInputMode3())
        SetArmed3(false);
    if (IsInputMode2())
        SetArmed2(false);
    return false;
}

bool Slider::HasOwnLook() const
{
    return m_Knob->GetStateElement(0) != nullptr;
}

bool Slider::DrawDefaultLook()
{
    const CGUIRect area = GetAbsRect();
    const auto fw = static_cast<float>(m_FrameWidth);
    // The groove runs along the whole travel of the knob, in the middle across the track.
    const float across = m_Horizontal ? area.GetHeight() : area.GetWidth();
    // With 30 across and a frame of 2 the groove is 6 thick and starts at 12; with 8 across it
    // shrinks to 4. If the frame leaves no room the thickness is not positive and DrawFace draws
    // nothing.
    const float thickness = std::min(GrooveThickness, across - 2 * fw);
    const float start = (across - thickness) / 2;
    if (m_Horizontal)
        DrawFace(area.GetX1() + fw, area.GetY1() + start, area.GetX2() - fw,
                 area.GetY1() + start + thickness, true);
    else
        DrawFace(area.GetX1() + start, area.GetY1() + fw, area.GetX1() + start + thickness,
                 area.GetY2() - fw, true);
    const CGUIRect knob = m_Knob->GetAbsRect();
    DrawFace(knob.GetX1(), knob.GetY1(), knob.GetX2(), knob.GetY2(), m_Knob->IsEditTarget());
    return true;
}

// Paints from back to front: frame, default groove and knob, the base's content, then the
// appearance element. Each Draw call stands left of the ||, because on the right it would be
// skipped once something had been drawn.
bool Slider::DoDraw()
{
    if (!NeedsDrawing(*this))
        return false;
    bool drew = false;
    for (const auto& element : m_Frame)
        drew = element->Draw() || drew;
    // Without a look from the project the slider shows a groove and a knob of its own.
    if (!HasOwnLook())
        drew = DrawDefaultLook() || drew;
    drew = Draw() || drew;
    if (Element* appearance = GetAppearanceElement())
        drew = appearance->Draw() || drew;
    return drew;
}

} // namespace Controls
