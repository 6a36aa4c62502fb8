// The objects kitdemo shows: a filled background, coloured panels, a label and a button.
#pragma once

#include <kit/GUI.h>
#include <kit/GUIText.h>

#include <cstdint>
#include <functional>

namespace KitDemo {

// The root: fills the screen.
class Root final : public CGUI
{
public:
    Root(eC_Value width, eC_Value height, uint32_t colour)
        : CGUI(0, 0, width, height), m_Colour(colour)
    {}
    bool DoDraw() override;

private:
    uint32_t m_Colour;
};

class Panel : public CGUICompositeObject
{
public:
    Panel(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t fill, uint32_t border);
    bool DoDraw() override;

private:
    uint32_t m_Fill;
    uint32_t m_Border;
};

class Label final : public CGUIObject
{
public:
    Label(CGUICompositeObject* parent, const CGUIRect& rect, const eC_String& text,
          FontResource_t font, uint32_t colour);
    bool DoDraw() override;
    CGUIText& Text() { return m_Text; }

private:
    CGUIText m_Text;
};

// Two colours it toggles between on every click; darker while pressed.
class Button final : public CGUIObject
{
public:
    Button(CGUICompositeObject* parent, const CGUIRect& rect, const eC_String& text,
           FontResource_t font, uint32_t colour, uint32_t clickedColour,
           std::function<void(int)> onClick);
    bool DoDraw() override;
    bool DoButtonDown(eC_Value x, eC_Value y) override;
    bool DoButtonUp(eC_Value x, eC_Value y) override;
    bool DoClick(eC_Value x, eC_Value y) override;
    bool DoDrag(eC_Value dx, eC_Value dy, eC_Value x, eC_Value y) override;
    uint32_t CurrentColour() const;

private:
    CGUIText m_Text;
    uint32_t m_Colours[2];
    int m_Clicks = 0;
    bool m_PressedLook = false;
    std::function<void(int)> m_OnClick;
};

} // namespace KitDemo
