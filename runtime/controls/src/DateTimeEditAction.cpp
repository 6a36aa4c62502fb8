/*
 * Lets a control edit one component of a clock through a private copy of it. The constructor loads
 * range and value from the clock into the copy and binds the control to it; Execute reloads the
 * value and starts the keyboard action. An observer on the copy writes an edit back to the clock.
 * It is detached during the reload, so that the clock's own value is not sent back as an edit.
 */
#include <controls/DateTimeEditAction.h>

#include <controls/KeyboardActions.h>

#include <tags/NumericValue.h>
#include <tags/ObservedData.h>
#include <tags/UpdateObserver.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <services/DateTime.h>
#include <services/DateTimeServices.h>

namespace Controls {

// One clock component as a value of its own, with the component's range as its limits, so that
// a keyboard refuses what the clock could not take.
class DateTimeEditAction::ComponentCopy final : public Tiller::Utility::DateTimeControlAbs
{
public:
    ComponentCopy() : m_Value(Tag::Value::Create<uint16_t>(0)) { m_Value->EnableLimitCheck(true); }

    void SetValue(uint16_t value) override
    {
        // The clock's own value goes in unchecked: a component past its range still shows.
        const bool checking = m_Value->EnableLimitCheck(false);
        m_Value->Set(value);
        // EnableLimitCheck returned the earlier setting, which is put back so that keyboard input
        // is checked again.
        m_Value->EnableLimitCheck(checking);
    }
    void SetMinimum(uint16_t value) override { Numeric().SetMinimum(value); }
    void SetMaximum(uint16_t value) override { Numeric().SetMaximum(value); }
    void OnDateTimeChanged() override {}

    Tag::Value* Get() const { return m_Value.Get(); }
    // Gives null if the data is of another type; Attach and Detach then do nothing.
    Tag::ObservedData<uint16_t>* Data() const
    {
        return dynamic_cast<Tag::ObservedData<uint16_t>*>(m_Value->GetData());
    }

private:
    Tag::NumericValue<uint16_t>& Numeric()
    {
        return dynamic_cast<Tag::NumericValue<uint16_t>&>(*m_Value);
    }

    Tag::Value::OwnedPtr m_Value;
};

// Hands a changed copy to the clock on the GUI thread.
class DateTimeEditAction::ComponentObserver final : public Tag::UpdateObserver
{
public:
    ComponentObserver(Tiller::Utility::TaskQueueAbs* queue, Tiller::Utility::DateTime* clock,
                      uint8_t component, const Tag::Value* copy)
        : UpdateObserver(queue), m_Clock(clock), m_Component(component), m_Copy(copy)
    {}

    // Reads the copy when the update is delivered, so it passes on the value held at that moment.
    // Without a clock the edit stays in the copy.
    void OnUpdate(DataModel::DataAbs* /*data*/) override
    {
        if (m_Clock != nullptr)
            m_Clock->SetComponent(m_Component, m_Copy->AsUInt16());
    }

private:
    Tiller::Utility::DateTime* m_Clock;
    uint8_t m_Component;
    const Tag::Value* m_Copy;
};

DateTimeEditAction::DateTimeEditAction(ValueControlBase* control, uint16_t keyboard,
                                       uint8_t component, Tiller::Utility::DateTime* clock,
                                       Tiller::Utility::TaskQueueAbs* queue)
    : m_Control(control), m_Keyboard(keyboard), m_Component(component), m_Clock(clock),
      m_Copy(std::make_unique<ComponentCopy>())
{
    // The copy is filled before Attach, so the initial load is not reported as an edit. Without a
    // clock it stays at 0.
    if (m_Clock != nullptr) {
        m_Clock->GetComponentRange(*m_Copy, m_Component);
        m_Clock->GetComponent(*m_Copy, m_Component);
    }
    m_Observer = std::make_unique<ComponentObserver>(queue, m_Clock, m_Component, m_Copy->Get());
    Attach();
    if (m_Control != nullptr) {
        auto binding =
            std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr::Borrow(m_Copy->Get()), 0);
        // The formatter is released from the unique_ptr and handed to the control. The pointer
        // kept here serves to recognise the binding later: the destructor releases it only if the
        // control still has this one.
        m_Binding = binding.release();
        m_Control->InstallBinding(m_Binding, true);
    }
}

DateTimeEditAction::~DateTimeEditAction()
{
    // The control's binding reads the copy: it goes before the copy does.
    if (m_Control != nullptr && m_Binding != nullptr && m_Control->GetBinding() == m_Binding)
        m_Control->ReleaseBinding();
    // The observer is registered by plain pointer, so it has to be removed before m_Observer is
    // destroyed.
    Detach();
}

void DateTimeEditAction::Execute()
{
    Detach();
    if (m_Clock != nullptr)
        m_Clock->GetComponent(*m_Copy, m_Component);
    // Has to come before the keyboard action, or edits made with it would not reach the clock.
    Attach();
    QueuedKeyboardAction(m_Control, m_Keyboard).Execute();
}

Tag::Value* DateTimeEditAction::GetEditValue() const
{
    return m_Copy->Get();
}

// m_Attached keeps the observer from being registered twice, so calling this again does nothing
// until Detach has run.
void DateTimeEditAction::Attach()
{
    Tag::ObservedData<uint16_t>* data = m_Copy->Data();
    if (data == nullptr || m_Attached)
        return;
    data->AddObserver(Tag::OwnedPtr<Tag::DataObserverAbs>::Borrow(m_Observer.get()));
    m_Attached = true;
}

void DateTimeEditAction::Detach()
{
    Tag::ObservedData<uint16_t>* data = m_Copy->Data();
    if (data == nullptr || !m_Attached)
        return;
    data->RemoveObserver(m_Observer.get());
    m_Attached = false;
}

} // namespace Controls
