// The half-transparent black that covers the display around a popup with a modal background.
#pragma once

#include <controls/ObjectControl.h>

#include <kit/GUIRect.h>

namespace Screens {

class ModalShade final : public Controls::CompositeItemBase
{
public:
    static constexpr uint16_t ItemType = 9004;
    static constexpr uint32_t Colour = 0x80000000u;

    // Covers (0, 0, width, height), invisible until shown.
    ModalShade(CGUICompositeObject* parent, float width, float height);

    bool GetItemFlag() const override { return true; }
    uint16_t GetItemType() const override { return ItemType; }
    uint32_t GetItemNumber() const override { return 0xFFFFFFFFu; }

    void Hide();
    // Leaves the hole uncovered and goes on top of its parent's children.
    void Show(const CGUIRect& hole);
    const CGUIRect& GetHole() const { return m_Hole; }

    // The whole area when the hole is empty; else the four bands around it.
    bool DoDraw() override;

private:
    CGUIRect m_Hole;
};

} // namespace Screens
