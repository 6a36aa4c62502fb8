// The value field of item types 1004 and 1005: a button bound to a numeric tag that shows the
// value text and picks its look by where the value lies against the tag's limits (0 above the
// upper limit, 1 within, 2 below the lower limit).
#pragma once

#include <controls/Button.h>

#include <memory>

namespace Controls {

class StateButtonBase : public Button
{
public:
    using Button::Button;
    virtual void UpdateState() = 0;
};

// Null for a tag outside the data types 2 to 12 (strings included) or without a value.
std::unique_ptr<StateButtonBase> CreateStateButton(CGUICompositeObject* parent,
                                                   SubscriptionHostAbs* host, const ItemHead& head,
                                                   std::unique_ptr<Tag::ValueFormatter> binding);

// The value-change action of state buttons.
class RedrawAction final : public ItemAction
{
public:
    explicit RedrawAction(StateButtonBase* control) : m_Control(control)
    {
        RedrawAction::Execute();
    }
    void Execute() override
    {
        if (m_Control != nullptr && !m_Control->IsInvisible())
            m_Control->UpdateState();
    }

private:
    StateButtonBase* m_Control;
};

} // namespace Controls
