/*
 * Holds what a control's visual elements share: whether to look pressed, which alpha to apply and
 * how much room a bound element's frame takes. An element asks its owner control for state and
 * geometry and keeps only its own alpha and flags. Small helpers for rectangles and filled or
 * outlined drawing complete it.
 */
#include <controls/ControlBase.h>
#include <controls/Element.h>

#include <render/GraphicsFacade.h>

#include <kit/GUI.h>

namespace Controls {

Element::Element(ControlBase* owner, Element* bound, int32_t kind)
    : m_Owner(owner), m_Bound(bound), m_Kind(kind)
{}

// The order decides: a disabled object or either suppress flag wins over everything, then an input
// mode gives its own armed state as the final answer. Only outside both modes do the kit's pressed
// object and the edit target count.
bool Element::ShowsPressed() const
{
    CGUIObject* object = m_Owner->GetOwner();
    if (object->IsDisabled() || m_NoPressedLookA || m_NoPressedLookB)
        return false;
    if (m_Owner->IsInputMode2())
        return m_Owner->IsArmed2();
    if (m_Owner->IsInputMode3())
        return m_Owner->IsArmed3();
    const CGUI* root = CGUI::Instance();
    if (root != nullptr && root->GetPressedObject() == object)
        return true;
    return m_Owner->IsEditTarget();
}

uint32_t Element::ApplyElementAlpha(uint32_t colour) const
{
    // A colour with zero alpha stays as it is. Otherwise the alpha is replaced, not multiplied:
    // 0x80102030 with m_Alpha 160 becomes 0xA0102030.
    if (colour <= 0xFFFFFFu)
        return colour;
    return (colour & 0xFFFFFFu) | (uint32_t{m_Alpha} << 24);
}

float Element::BoundFrameWidth() const
{
    return m_Bound != nullptr ? m_Bound->GetFrameWidth() : 0.0f;
}

CGUIRect Element::InnerRect() const
{
    const CGUIRect rect = m_Owner->GetOwner()->GetAbsRect();
    const float frame = BoundFrameWidth();
    return CGUIRect(rect.GetX1() + frame, rect.GetY1() + frame, rect.GetX2() - frame,
                    rect.GetY2() - frame);
}

// Lowers the element's alpha for the lifetime of this object, and only if the owner's appearance
// has no frame and shows pressed. The destructor puts the saved value back, also on an early
// return.
Element::PressedDimming::PressedDimming(Element& element)
    : m_Element(element), m_Saved(element.m_Alpha)
{
    const Element* appearance = element.m_Owner->GetAppearanceElement();
    if (appearance != nullptr && appearance->GetFrameWidth() == 0 && appearance->ShowsPressed())
        element.m_Alpha = 160;
}

Element::PressedDimming::~PressedDimming()
{
    m_Element.m_Alpha = m_Saved;
}

CGUIRect GetObjectRect(const CGUIObject& object)
{
    return CGUIRect::FromSize(object.GetRelXPos(), object.GetRelYPos(), object.GetWidth(),
                              object.GetHeight());
}

void SetObjectRect(CGUIObject& object, const CGUIRect& rect)
{
    object.SetRelXPos(rect.GetX1());
    object.SetRelYPos(rect.GetY1());
    object.SetWidth(rect.GetX2() - rect.GetX1());
    object.SetHeight(rect.GetY2() - rect.GetY1());
}

bool Rect::Contains(const CGUIRect& rect, float x, float y)
{
    return rect.Contains(x, y);
}

void Graphics::DrawRectangle(Rnd::DrawRenderer& gfx, const CGUIRect& rect, uint32_t colour,
                             float lineWidth)
{
    gfx.DrawFilledRect(rect.GetX1(), rect.GetY1(), rect.GetX2(), rect.GetY2(), colour, lineWidth);
}

void Graphics::DrawRectangleAlt(Rnd::DrawRenderer& gfx, const CGUIRect& rect, uint32_t colour,
                                float lineWidth)
{
    gfx.DrawRect(rect.GetX1(), rect.GetY1(), rect.GetX2(), rect.GetY2(), colour, lineWidth);
}

} // namespace Controls
