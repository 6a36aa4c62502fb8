/*
 * Keeps a control's binding attached to its tag and runs the value change action when that tag's
 * data changes. ShowFormatter parks the regular binding in m_Previous while a borrowed one is
 * shown, and RestoreFormatter brings it back. InstallBinding replaces the binding outright, with
 * m_OwnsBinding deciding whether ReleaseBinding deletes it.
 */
#include <controls/ControlBase.h>

#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <kit/GUIObject.h>

namespace Controls {

ValueControlBase::ValueControlBase(CGUIObject* owner, SubscriptionHostAbs* host,
                                   std::unique_ptr<Tag::ValueFormatter> binding, bool interactive,
                                   bool inputMode2, bool inputMode3)
    : ControlBase(owner, host, interactive, inputMode2, inputMode3), m_Binding(binding.release()),
      m_OwnsBinding(true)
{
    AttachBinding(m_Binding);
}

ValueControlBase::~ValueControlBase()
{
    // An action that installed a binding of its own takes it back while the control is whole.
    DeleteValueChangeAction();
    // A switched-to binding belongs to whoever switched it in.
    if (m_Previous != nullptr) {
        // The parked binding goes back first, so that ReleaseBinding works on it and never deletes
        // the borrowed one.
        DetachBinding(m_Binding);
        m_Binding = m_Previous;
        m_Previous = nullptr;
    }
    ReleaseBinding();
}

void ValueControlBase::OnValueChanged(DataModel::DataAbs* changed)
{
    // Other data attached to the control reaches only the base class.
    if (m_Binding != nullptr && m_Binding->GetValue() != nullptr &&
        m_Binding->GetValue()->GetData() == changed)
        RunValueChangeAction();
    ControlBase::OnValueChanged(changed);
}

void ValueControlBase::Refresh()
{
    if (!GetOwner()->IsInvisible())
        RunValueChangeAction();
}

void ValueControlBase::ShowFormatter(Tag::ValueFormatter* binding)
{
    if (binding == nullptr)
        return;
    // Only the first switch parks a binding: with A installed, showing B and then C detaches B and
    // keeps A in m_Previous. A stays attached meanwhile, which is why RestoreFormatter does not
    // attach it again.
    if (m_Previous != nullptr)
        DetachBinding(m_Binding);
    else
        m_Previous = m_Binding;
    m_Binding = binding;
    AttachBinding(m_Binding);
}

void ValueControlBase::RestoreFormatter()
{
    if (m_Previous == nullptr)
        return;
    DetachBinding(m_Binding);
    m_Binding = m_Previous;
    m_Previous = nullptr;
    RunValueChangeAction();
}

void ValueControlBase::InstallBinding(Tag::ValueFormatter* binding, bool owns)
{
    ReleaseBinding();
    m_Binding = binding;
    m_OwnsBinding = owns;
    AttachBinding(m_Binding);
}

Tag::ValueFormatter* ValueControlBase::AttachBinding(Tag::ValueFormatter* binding)
{
    if (binding != nullptr && binding->GetValue() != nullptr)
        AttachTag(binding->GetValue());
    return binding;
}

Tag::ValueFormatter* ValueControlBase::DetachBinding(Tag::ValueFormatter* binding)
{
    if (binding != nullptr && binding->GetValue() != nullptr)
        DetachTag(binding->GetValue());
    return binding;
}

void ValueControlBase::ReleaseBinding()
{
    // Detaching reads the binding's value, so it must precede the delete.
    DetachBinding(m_Binding);
    if (m_OwnsBinding)
        delete m_Binding;
    m_Binding = nullptr;
}

} // namespace Controls
