/*
 * Fills the inner area of a control with one colour, chosen at each Draw: an active colour rule
 * comes first, then the second colour in the blink phase, then the plain colour.
 */
#include <controls/BorderElement.h>
#include <controls/ControlBase.h>
#include <controls/HalfSecondTicker.h>

#include <render/GraphicsFacade.h>

#include <kit/GUIObject.h>

namespace Controls {

BorderElement::BorderElement(ControlBase* owner, Element* bound, uint32_t colour,
                             uint32_t secondColour, bool blink)
    : Element(owner, bound, BorderKind), m_Colour(colour), m_SecondColour(secondColour),
      m_Blink(blink)
{}

bool BorderElement::Draw()
{
    PressedDimming dimming(*this);
    uint32_t colour = m_Colour;
    if (m_Owner->IsColourRuleActive())
        colour = m_Owner->GetRuleParameter();
    else if (m_Blink && HalfSecondTicker::Shared().GetPhase())
        colour = m_SecondColour;
    colour = ApplyElementAlpha(colour);
    // A value up to 0xFFFFFF has an empty alpha byte: 0x00FF0000 is skipped, 0x01FF0000 is drawn.
    if (colour <= 0xFFFFFFu)
        return false;
    Graphics::DrawRectangle(Rnd::GraphicsFacade::Gfx(), InnerRect(), colour, 1.0f);
    return true;
}

// Registers the owner's object with the shared ticker whose phase Draw reads.
void BorderElement::Activate()
{
    if (m_Blink)
        HalfSecondTicker::Shared().Add(m_Owner->GetOwner());
}

void BorderElement::SetColour(uint32_t colour, bool invalidate)
{
    m_Colour = colour;
    if (invalidate)
        m_Owner->GetOwner()->InvalidateArea();
}

} // namespace Controls
