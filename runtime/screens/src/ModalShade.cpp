/*
 * Draws a shade over its whole area except for one rectangle that stays clear. It starts hidden;
 * Show sets the clear rectangle and raises the shade above its siblings, and Hide only makes it
 * invisible.
 */
#include <screens/ModalShade.h>

#include <render/GraphicsFacade.h>

namespace Screens {

ModalShade::ModalShade(CGUICompositeObject* parent, float width, float height)
    : Controls::CompositeItemBase(parent, CGUIRect(0, 0, width, height), NO_HANDLE)
{
    SetInvisible(true);
}

void ModalShade::Hide()
{
    SetInvisible(true);
}

void ModalShade::Show(const CGUIRect& hole)
{
    m_Hole = hole;
    SetInvisible(false);
    if (GetParent() != nullptr)
        GetParent()->BringObjectToTop(this);
}

bool ModalShade::DoDraw()
{
    if (!Rnd::GraphicsFacade::IsInstalled())
        return false;
    Rnd::DrawRenderer& gfx = Rnd::GraphicsFacade::Gfx();
    const CGUIRect area = GetAbsRect();
    // A hole without width or height leaves nothing clear, so one fill does.
    if (m_Hole.GetWidth() == 0 || m_Hole.GetHeight() == 0) {
        gfx.DrawFilledRect(area.GetX1(), area.GetY1(), area.GetX2(), area.GetY2(), Colour, 1.0f);
        return true;
    }
    // Four bands surround the hole without overlapping. For an area of 800 by 480 and a hole from
    // (100, 50) to (300, 150), the side bands cover only heights 50 to 150.
    gfx.DrawFilledRect(area.GetX1(), area.GetY1(), area.GetX2(), m_Hole.GetY1(), Colour, 1.0f);
    gfx.DrawFilledRect(area.GetX1(), m_Hole.GetY2(), area.GetX2(), area.GetY2(), Colour, 1.0f);
    gfx.DrawFilledRect(area.GetX1(), m_Hole.GetY1(), m_Hole.GetX1(), m_Hole.GetY2(), Colour, 1.0f);
    gfx.DrawFilledRect(m_Hole.GetX2(), m_Hole.GetY1(), area.GetX2(), m_Hole.GetY2(), Colour, 1.0f);
    return true;
}

} // namespace Screens
