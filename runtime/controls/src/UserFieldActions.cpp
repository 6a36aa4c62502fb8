/*
 * Links controls to fields of the user list, chosen by numeric code. The UserFieldAction
 * constructor finds the field, makes it the control's binding and sets a UserFieldTextAction that
 * writes the text again on each value change. Its Execute opens a user or group selection dialog,
 * or queues the keyboard action for other codes. The services are fetched anew in Execute, so they
 * may be absent at either moment.
 */
#include <controls/UserFieldActions.h>

#include <controls/ControlServices.h>
#include <controls/FileSelection.h>
#include <controls/KeyboardActions.h>
#include <controls/KitCommands.h>
#include <controls/TextElement.h>

#include <runner/RunnerGUI.h>

#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <util/Text.h>

#include <optional>

namespace Controls {

namespace {

constexpr uint16_t PasswordCode = 1178;
constexpr uint16_t FreshBindingCode = 1202;

// Several codes share SelectedUser and differ only in what Execute opens. Codes 1200 and 1201 have
// no field, so the constructor leaves their control's binding alone.
std::optional<UsersAbs::Field> FieldOf(uint16_t code)
{
    using F = UsersAbs::Field;
    switch (code) {
    case 1176:
        return F::LoginName;
    case 1177:
    case 1202:
    case 1208:
    case 1209:
        return F::SelectedUser;
    case PasswordCode:
        return F::PasswordText;
    case 1179:
        return F::UserTextA;
    case 1180:
        return F::UserTextB;
    default:
        return std::nullopt;
    }
}

// The right bit that the open keyboard's dialog filters the groups with.
std::optional<uint32_t> GroupFilter(uint16_t keyboard)
{
    switch (keyboard) {
    case 65113:
        return 4;
    case 65111:
        return 2;
    case 65108:
        return 16;
    case 65125:
        return 8;
    // Execute turns the empty result into filter 0.
    default:
        return std::nullopt;
    }
}

} // namespace

UserFieldTextAction::UserFieldTextAction(ValueControlBase* control, Tag::ValueFormatter* binding,
                                         uint16_t code, uint32_t textId)
    : m_Control(control), m_Binding(binding), m_Code(code), m_TextId(textId)
{
    if (m_Control == nullptr)
        return;
    // Null when the first state element is not a text element, and Execute then does nothing.
    m_Element = dynamic_cast<TextElement*>(m_Control->GetStateElement(0));
    // Shows the text at once instead of waiting for the first value change. The qualified name
    // makes it plain that this class's version runs, as it would in a constructor anyway.
    UserFieldTextAction::Execute();
}

void UserFieldTextAction::Execute()
{
    if (m_Element == nullptr)
        return;
    const std::string text =
        m_Binding != nullptr && m_Binding->GetValue() != nullptr ? m_Binding->GetText(true) : "";
    // The bound text comes first, then the element's own text, then the text of m_TextId. A
    // password gets one star per UTF-8 character, not per byte: four letters of two bytes each
    // give four stars. An empty password falls through to the other texts.
    if (!text.empty()) {
        // The password never shows in the clear, whatever the binding's own display option.
        m_Element->SetText(
            m_Code == PasswordCode
                ? std::string(static_cast<size_t>(
                                  Tiller::Utility::Text::Utf8CharCount(text.data(), text.size())),
                              '*')
                : text);
    } else if (m_Element->HasText()) {
        m_Element->LoadText();
    } else if (RunnerGUI* runner = RunnerGUI::Instance()) {
        m_Element->SetText(runner->GetText(m_TextId));
    }
    m_Control->GetOwner()->InvalidateArea();
}

UserFieldAction::UserFieldAction(ValueControlBase* control, uint16_t code, uint16_t keyboard,
                                 uint32_t textId)
    : m_Control(control), m_Code(code), m_Keyboard(keyboard)
{
    UsersAbs* users = GetServices().users;
    const std::optional<UsersAbs::Field> field = FieldOf(code);
    // On an early return the control keeps its binding and gets no text action.
    if (m_Control == nullptr || users == nullptr || !field)
        return;
    m_Field = users->GetField(*field);
    if (m_Field == nullptr)
        return;
    // The formatter is marked for password display, and the value itself as sensitive.
    if (code == PasswordCode && m_Field->GetValue() != nullptr) {
        m_Field->password = true;
        m_Field->GetValue()->SetFlag(Tag::Value::Sensitive, true);
    }
    // The field becomes the control's binding, so that its changes reach the control. The
    // keyboard's own user field gets a binding of its own over the same text: what the keyboard
    // does with its control's binding leaves the user list's binding alone.
    if (code == FreshBindingCode && m_Field->GetValue() != nullptr) {
        // The new formatter only borrows the value, so deleting it leaves the value alone. Passing
        // true makes the control its owner; in the other branch the field is not the control's to
        // delete.
        m_Field = new Tag::ValueFormatter(Tag::Value::OwnedPtr::Borrow(m_Field->GetValue()), 0);
        m_Control->InstallBinding(m_Field, true);
    } else {
        m_Control->InstallBinding(m_Field, false);
    }
    // Set after the binding is installed, as the text action draws from m_Field in its
    // constructor.
    m_Control->SetValueChangeAction(
        std::make_unique<UserFieldTextAction>(m_Control, m_Field, code, textId));
}

void UserFieldAction::Execute()
{
    UsersAbs* users = GetServices().users;
    VisualizationAbs* visualization = GetServices().visualization;
    if (m_Control == nullptr || users == nullptr)
        return;
    const uint16_t open =
        visualization != nullptr ? visualization->GetOpenKeyboardId() : NoKeyboard;
    CGUIObject* owner = m_Control->GetOwner();
    switch (m_Code) {
    case 1177:
    case 1202: {
        // Keyboard 65110 filters with 1 and 65125 with 8; any other, or none open, gives 0.
        const uint32_t filter = open == 65110 ? 1 : open == 65125 ? 8 : 0;
        OpenSelectionDialog(UserSelectionDialog, m_Field,
                            users->MakeUserList(filter, open == 65125), 5, 0, owner);
        return;
    }
    case 1200:
    case 1201: {
        const uint32_t filter = GroupFilter(open).value_or(0);
        // Uses the control's current binding, because the group codes have no field of their own.
        OpenSelectionDialog(UserSelectionDialog, m_Control->GetBinding(),
                            users->MakeGroupList(filter, open == 65113), 2, 0, owner);
        return;
    }
    case 1208:
    case 1209:
        // No filter here, whichever keyboard is open. The second argument follows the control's
        // edit state instead.
        OpenSelectionDialog(UserSelectionDialog, m_Field,
                            users->MakeUserList(0, m_Control->IsEditTarget()), 5, 0, owner);
        return;
    default:
        // Reached by the name, password and user text codes as well as by codes without a field.
        // The action is a temporary that is gone after this statement.
        QueuedKeyboardAction(m_Control, m_Keyboard).Execute();
        return;
    }
}

} // namespace Controls
