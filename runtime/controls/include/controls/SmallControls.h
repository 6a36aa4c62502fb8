// The small controls without tag logic of their own: the text control (item type 7), the group
// control (1024) that holds child items, and the date/time display (1011).
#pragma once

#include <controls/Button.h>
#include <controls/ObjectControl.h>
#include <controls/SubScreenContainer.h>
#include <controls/TextElement.h>

#include <services/DateTimeServices.h>

#include <memory>
#include <string>

namespace Tiller::Utility {
class DateTime;
}

namespace Controls {

class TextControl final : public ItemControl<ObjectItemBase, ValueControlBase>
{
public:
    // A passive text on the parent.
    TextControl(CGUICompositeObject* parent, const CGUIRect& rect, const TextFormatRecord& format);
    // The value-bound variant that other controls show texts with; it passes pointer input on
    // unless interactive.
    TextControl(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                const TextFormatRecord& format, const CGUIRect& rect, bool interactive = false);

    void SetText(const std::string& text);
    // Lays the text out at once: a screen read record by record spreads that work over its
    // steps.
    void PrepareText() { m_Text->PrepareText(); }
    TextElement* GetTextElement() const { return m_Text; }
    void Refresh() override;
    void OnScreenShownHook() override { Refresh(); }
    bool DoDraw() override;
    bool DrawFixedElements() override { return DrawFixedElementsOf(); }

private:
    void Build(const TextFormatRecord& format);

    TextElement* m_Text = nullptr;
};

// A colour below 0x01000000 (no alpha) draws nothing and lets touches through to the children.
// As a page of a sub-screen container it is placed by the container alone, and its visibility
// tags tell the container when to leave it out.
class GroupControl final : public CompositeControl, public SubScreenGroupAbs
{
public:
    GroupControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, float x, float y,
                 float width, float height, uint32_t colour);
    bool DoDraw() override;
    uint32_t GetColour() const { return m_Colour; }

    void SetSubScreen(bool subScreen) override { m_SubScreen = subScreen; }
    bool IsSubScreen() const { return m_SubScreen; }
    std::vector<SubScreenCondition> GetSubScreenConditions() const override;
    bool UpdateGeometry(DataModel::DataAbs* changed, bool force) override;

private:
    uint32_t m_Colour;
    bool m_SubScreen = false;
};

// Shows the runtime's date and time while its screen is shown.
class DateTimeDisplay final : public ItemControl<ObjectItemBase, ValueControlBase>,
                              public Tiller::Utility::DateTimeControlAbs
{
public:
    DateTimeDisplay(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
                    Tiller::Utility::DateTime* clock);
    ~DateTimeDisplay() override;

    // Sets the text only when it differs from the one shown.
    bool SetStateText(uint32_t state, const std::string& text);
    bool DrawFixedElements() override { return DrawFixedElementsOf(); }
    void OnScreenShownHook() override;
    void OnScreenHiddenHook() override;
    Tiller::Utility::DateTime* GetClock() const { return m_Clock; }

    void SetValue(uint16_t) override {}
    void SetMinimum(uint16_t) override {}
    void SetMaximum(uint16_t) override {}
    void OnDateTimeChanged() override { RunValueChangeAction(); }

private:
    Tiller::Utility::DateTime* m_Clock;
    bool m_Observing = false;
};

// The formatted date and time as the display's text.
class DateTimeTextAction final : public ItemAction
{
public:
    DateTimeTextAction(DateTimeDisplay* control, std::string format);
    void Execute() override;

private:
    DateTimeDisplay* m_Control;
    std::string m_Format;
};

} // namespace Controls
