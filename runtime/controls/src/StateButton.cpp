/*
 * Shows a bound value on a button whose state depends on the value's high and low limits. The
 * factory picks the template type from the binding; the constructor attaches those limits that are
 * tags, and the destructor detaches them. A change of a high or low limit tag runs the value
 * change action, while UpdateState selects the state and refreshes its text. Booleans have no
 * limits and stay in state 1.
 */
#include <controls/StateButton.h>

#include <controls/ControlServices.h>

#include <tags/NumericValue.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <array>
#include <cstdint>

namespace Controls {

namespace {

constexpr uint16_t DisplayOnlyItemType = 1004;

template <class T> class StateButton final : public StateButtonBase
{
public:
    StateButton(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
                std::unique_ptr<Tag::ValueFormatter> binding)
        : StateButtonBase(parent, host, head, std::move(binding),
                          head.itemType == DisplayOnlyItemType)
    {
        // The binding is used unchecked because the factory has already refused one without a
        // value.
        m_Value = dynamic_cast<Tag::NumericValue<T>*>(GetBinding()->GetValue());
        if constexpr (!std::is_same_v<T, bool>) {
            if (m_Value == nullptr)
                return;
            const Tag::LimitEntries<T>& limits = m_Value->GetLimits();
            // The order has to match m_LimitTags: OnValueChanged relies on the first two being the
            // high and the low limit.
            const Tag::LimitEntry<T>* entries[] = {&limits.highLimit, &limits.lowLimit,
                                                   &limits.minimum, &limits.maximum};
            for (size_t i = 0; i < m_LimitTags.size(); ++i)
                if (entries[i]->isValue && entries[i]->value != nullptr)
                    m_LimitTags[i] =
                        AttachTag(const_cast<Tag::NumericValue<T>*>(entries[i]->value));
        }
    }

    ~StateButton() override
    {
        for (Tag::Value* tag : m_LimitTags)
            if (tag != nullptr)
                DetachTag(tag);
    }

    void UpdateState() override
    {
        // State 1 is the normal range, 0 lies above the high limit and 2 below the low one. With
        // limits 10 and 90, 95 gives 0, 5 gives 2, and 90 itself stays in 1 because the
        // comparisons are strict.
        uint32_t state = 1;
        Tag::ValueFormatter* binding = GetBinding();
        Tag::Value* current = binding != nullptr ? binding->GetValue() : nullptr;
        if constexpr (!std::is_same_v<T, bool>) {
            if (current != nullptr && current->IsNumeric() && m_Value != nullptr) {
                const T v = m_Value->Get();
                if (v > m_Value->GetHighLimit())
                    state = 0;
                else if (v < m_Value->GetLowLimit())
                    state = 2;
            }
        }
        // A button with too few states keeps its present state and text; with two states, a value
        // below the low limit changes nothing.
        if (state >= GetStateCount())
            return;
        SelectState(state);
        if (binding != nullptr)
            SetStateText(state, binding->GetTextWithLabel());
        InvalidateArea();
        const Services& services = GetServices();
        if (current != nullptr && current == services.frameRateValue &&
            services.visualization != nullptr)
            services.visualization->SkipNextFrameRate();
    }

    void OnValueChanged(DataModel::DataAbs* changed) override
    {
        StateButtonBase::OnValueChanged(changed);
        // Only the high and low limits decide the state, so changes of the minimum and maximum
        // tags do not run the action here.
        for (size_t i = 0; i < 2; ++i) {
            if (m_LimitTags[i] != nullptr && m_LimitTags[i]->GetData() == changed) {
                RunValueChangeAction();
                // Stops at the first match, so a tag serving as both limits runs the action once.
                return;
            }
        }
    }

    void OnScreenShownHook() override
    {
        // Refreshes on showing only if the binding reports a changed selection.
        if (GetBinding() != nullptr && GetBinding()->SelectionChanged())
            Refresh();
    }

    void BindingHook(Tag::ValueFormatter* binding) override { ShowFormatter(binding); }
    void BindingHook() override { RestoreFormatter(); }

private:
    // Typed view of the binding's value, not owned. It is null if the value is not a NumericValue
    // of T, and UpdateState then skips the limits.
    Tag::NumericValue<T>* m_Value = nullptr;
    // Upper limit, lower limit, minimum, maximum.
    std::array<Tag::Value*, 4> m_LimitTags{};
};

template <class T>
std::unique_ptr<StateButtonBase> Make(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                                      const ItemHead& head,
                                      std::unique_ptr<Tag::ValueFormatter> binding)
{
    return std::make_unique<StateButton<T>>(parent, host, head, std::move(binding));
}

} // namespace

// Returns null for a missing binding, a binding without a value or a type not listed. Unlike the
// slider's factory it accepts bool.
std::unique_ptr<StateButtonBase> CreateStateButton(CGUICompositeObject* parent,
                                                   SubscriptionHostAbs* host, const ItemHead& head,
                                                   std::unique_ptr<Tag::ValueFormatter> binding)
{
    if (!binding || binding->GetValue() == nullptr)
        return nullptr;
    // The type is read before the chosen case moves the binding into the button.
    switch (binding->GetValue()->GetDataType()) {
    case Tag::Value::TypeBool:
        return Make<bool>(parent, host, head, std::move(binding));
    case Tag::Value::TypeInt8:
        return Make<signed char>(parent, host, head, std::move(binding));
    case Tag::Value::TypeInt16:
        return Make<short>(parent, host, head, std::move(binding));
    case Tag::Value::TypeInt32:
        return Make<int>(parent, host, head, std::move(binding));
    case Tag::Value::TypeInt64:
        return Make<std::int64_t>(parent, host, head, std::move(binding));
    case Tag::Value::TypeUInt8:
        return Make<unsigned char>(parent, host, head, std::move(binding));
    case Tag::Value::TypeUInt16:
        return Make<unsigned short>(parent, host, head, std::move(binding));
    case Tag::Value::TypeUInt32:
        return Make<unsigned int>(parent, host, head, std::move(binding));
    case Tag::Value::TypeUInt64:
        return Make<std::uint64_t>(parent, host, head, std::move(binding));
    case Tag::Value::TypeFloat:
        return Make<float>(parent, host, head, std::move(binding));
    case Tag::Value::TypeDouble:
        return Make<double>(parent, host, head, std::move(binding));
    default:
        return nullptr;
    }
}

} // namespace Controls
