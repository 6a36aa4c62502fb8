// A filled rectangle inside the control's frame, in one colour or blinking between two.
#pragma once

#include <controls/Element.h>

namespace Controls {

class BorderElement final : public Element
{
public:
    BorderElement(ControlBase* owner, Element* bound, uint32_t colour, uint32_t secondColour,
                  bool blink);

    bool Draw() override;
    void Activate() override;
    bool IsSeeThrough() const override { return m_Colour <= 0xFFFFFFu; }
    bool IsBorder() const override { return true; }
    void SetColour(uint32_t colour, bool invalidate) override;
    uint32_t GetColour() const { return m_Colour; }

private:
    uint32_t m_Colour;
    uint32_t m_SecondColour;
    bool m_Blink;
};

} // namespace Controls
