// The overlay of a disable rule in force: a cross-hatch (kind 3) or a cover (kind 4).
#pragma once

#include <controls/Element.h>

namespace Controls {

class RuleOverlayElement final : public Element
{
public:
    static constexpr float HatchSpacing = 6;
    static constexpr uint8_t CoverAlpha = 192;

    RuleOverlayElement(ControlBase* owner, Element* bound, uint8_t ruleKind, uint32_t parameter);

    bool Draw() override;
    uint8_t GetRuleKind() const { return m_RuleKind; }

private:
    uint8_t m_RuleKind;
    uint32_t m_Parameter;
};

} // namespace Controls
