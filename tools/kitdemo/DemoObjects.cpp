/*
 * Draws the demo's objects through one shared graphics wrapper and turns mouse events into the
 * button's look. Event methods never draw: they change the state and call InvalidateArea, and a
 * later DoDraw paints from that state. Since the wrapper keeps colour and line width between
 * calls, each object sets its own colour before it fills.
 */
#include "DemoObjects.h"

#include <kit/GfxWrap.h>

#include <string>

namespace KitDemo {

namespace {
// Dereferences without a check: an instance must be set before anything is drawn.
CGfxWrap& Gfx()
{
    return *CGfxWrap::GetInstance();
}

// Takes each colour channel to three quarters and keeps alpha: 0xFF2060D0 becomes 0xFF18489C.
uint32_t Darker(uint32_t argb)
{
    const uint32_t r = ((argb >> 16) & 0xFF) * 3 / 4;
    const uint32_t g = ((argb >> 8) & 0xFF) * 3 / 4;
    const uint32_t b = (argb & 0xFF) * 3 / 4;
    return (argb & 0xFF000000u) | (r << 16) | (g << 8) | b;
}
} // namespace

bool Root::DoDraw()
{
    Gfx().SetForegroundColor(m_Colour);
    Gfx().FilledRect(GetAbsRect());
    return true;
}

Panel::Panel(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t fill, uint32_t border)
    : CGUICompositeObject(parent, rect), m_Fill(fill), m_Border(border)
{}

bool Panel::DoDraw()
{
    const CGUIRect r = GetAbsRect();
    Gfx().SetForegroundColor(m_Fill);
    Gfx().FilledRect(r);
    Gfx().SetForegroundColor(m_Border);
    Gfx().SetLineWidth(2);
    Gfx().Rect(r.GetX1(), r.GetY1(), r.GetX2(), r.GetY2());
    // Puts the width back, as the next object draws with the same wrapper.
    Gfx().SetLineWidth(1);
    return true;
}

Label::Label(CGUICompositeObject* parent, const CGUIRect& rect, const eC_String& text,
             FontResource_t font, uint32_t colour)
    : CGUIObject(parent, rect), m_Text(this, text, 0, 0, rect.GetWidth(), rect.GetHeight(), font)
{
    m_Text.SetTextColors({colour, colour, colour, colour});
    m_Text.SetWordWrap(true);
    SetPassThrough(true);
}

bool Label::DoDraw()
{
    m_Text.DoDraw();
    return true;
}

Button::Button(CGUICompositeObject* parent, const CGUIRect& rect, const eC_String& text,
               FontResource_t font, uint32_t colour, uint32_t clickedColour,
               std::function<void(int)> onClick)
    : CGUIObject(parent, rect),
      m_Text(this, text, 0, 0, rect.GetWidth(), rect.GetHeight(), font), m_Colours{colour,
                                                                                   clickedColour},
      m_OnClick(std::move(onClick))
{
    m_Text.SetTextColors({0xFFFFFFFF, 0xFFFFFFFF, 0xFFC0C0C0, 0xFFFFFFFF});
    m_Text.SetAligned(CGUIText::ALIGN_CENTER, CGUIText::ALIGN_CENTER);
}

uint32_t Button::CurrentColour() const
{
    // Even counts give the first colour and odd ones the second, so the first click switches and
    // the second switches back.
    const uint32_t colour = m_Colours[m_Clicks % 2];
    return m_PressedLook ? Darker(colour) : colour;
}

bool Button::DoDraw()
{
    Gfx().SetForegroundColor(CurrentColour());
    Gfx().FilledRect(GetAbsRect());
    m_Text.DoDraw();
    return true;
}

bool Button::DoButtonDown(eC_Value, eC_Value)
{
    m_PressedLook = true;
    InvalidateArea();
    return true;
}

bool Button::DoButtonUp(eC_Value, eC_Value)
{
    m_PressedLook = false;
    InvalidateArea();
    return true;
}

bool Button::DoDrag(eC_Value, eC_Value, eC_Value x, eC_Value y)
{
    const bool inside = IsInside(x, y);
    // Repaints only when the pointer crosses the edge, not on every move; dragging back in darkens
    // the button again.
    if (inside != m_PressedLook) {
        m_PressedLook = inside;
        InvalidateArea();
    }
    return true;
}

bool Button::DoClick(eC_Value, eC_Value)
{
    m_PressedLook = false;
    // Counted before the text, the colour and the handler use it, so all three see the new number.
    ++m_Clicks;
    m_Text.SetTextString("Clicked " + std::to_string(m_Clicks) +
                         (m_Clicks == 1 ? " time" : " times"));
    InvalidateArea();
    if (m_OnClick)
        m_OnClick(m_Clicks); // last: the handler may end the program's loop
    return true;
}

} // namespace KitDemo
