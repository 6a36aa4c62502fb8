/*
 * Holds the actions that tie controls to tag values and to the operator's input. State actions
 * read a value and choose the control's state or text, and run once in their constructors so that
 * the control starts out right. Operator actions write bits or constants to a value, or post a
 * command for screens, popups and logout. CommandAction looks its code up in a table, checks login
 * and rights, and then opens a keyboard on the matching user field.
 */
#include <controls/ItemActions.h>

#include <controls/ControlServices.h>
#include <controls/KitCommands.h>

#include <tags/AssignAndSyncWrite.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>

#include <services/SystemMessages.h>

#include <kit/GUIObject.h>

#include <algorithm>
#include <bit>
#include <optional>

namespace Controls {

namespace {

Tag::Value* BoundValue(const ControlBase* control)
{
    if (control == nullptr || control->GetBinding() == nullptr)
        return nullptr;
    return control->GetBinding()->GetValue();
}

// Tolerates a null control, but a control passed here must have an owner object.
bool IsShown(const ControlBase* control)
{
    return control != nullptr && !control->GetOwner()->IsInvisible();
}

std::unique_ptr<Tag::ValueFormatter> BindingOf(Tag::Value* value)
{
    if (value == nullptr)
        return nullptr;
    return std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr::Borrow(value), 0);
}

} // namespace

// Null and non-numeric values give 0, so the callers' test of bit against width rejects them
// without a separate check. A 4-byte value gives 32, and the cap of 64 keeps later shifts within a
// uint64_t.
uint32_t BitWidthOf(const Tag::Value* value)
{
    if (value == nullptr || !value->IsNumeric())
        return 0;
    if (value->IsBool())
        return 1;
    return std::min<uint32_t>(value->GetSize() * 8, 64);
}

// --- State actions ------------------------------------------------------------------------

BitStateAction::BitStateAction(ControlBase* control, uint32_t bit) : m_Control(control), m_Bit(bit)
{
    BitStateAction::Execute();
}

void BitStateAction::Execute()
{
    const Tag::Value* value = BoundValue(m_Control);
    if (!IsShown(m_Control) || value == nullptr || m_Bit >= BitWidthOf(value))
        return;
    // Bit 1 of the value 6 selects state 1, and bit 0 selects state 0.
    const auto bits = static_cast<uint64_t>(value->AsInt64());
    m_Control->SelectState((bits >> m_Bit) & 1u);
}

ValueStateAction::ValueStateAction(ControlBase* control) : m_Control(control)
{
    ValueStateAction::Execute();
}

// Values past the last state select the last one: with four states, 7 and -1 both give state 3.
// Compare TagStateAction, which ignores such values.
void ValueStateAction::Execute()
{
    const Tag::Value* value = BoundValue(m_Control);
    if (!IsShown(m_Control) || value == nullptr)
        return;
    // Without this test, count - 1 would wrap round to the largest uint32_t.
    const uint32_t count = m_Control->GetStateCount();
    if (count == 0)
        return;
    // Read as a 32-bit pattern: a negative value lies above every state.
    const auto state = static_cast<uint32_t>(value->AsInt64());
    m_Control->SelectState(std::min(state, count - 1));
}

// The parameter counts the states: one for each bit and a last one for no bit set, hence the minus
// one. A parameter of 0 is kept from wrapping.
LowestBitStateAction::LowestBitStateAction(ControlBase* control, uint32_t parameter)
    : m_Control(control), m_BitCount(std::min<uint32_t>(parameter == 0 ? 0 : parameter - 1, 64))
{
    LowestBitStateAction::Execute();
}

void LowestBitStateAction::Execute()
{
    const Tag::Value* value = BoundValue(m_Control);
    if (!IsShown(m_Control) || value == nullptr)
        return;
    const auto bits = static_cast<uint64_t>(value->AsInt64());
    // Shifting a 64-bit number by 64 is undefined, so the full mask is spelled out. With 4 bits
    // the mask is 15: value 12 selects state 2, its lowest set bit, while 16 has none of them set
    // and selects state 4.
    const uint64_t mask = m_BitCount >= 64 ? ~uint64_t{0} : (uint64_t{1} << m_BitCount) - 1;
    const uint64_t low = bits & mask;
    m_Control->SelectState(low == 0 ? m_BitCount : static_cast<uint32_t>(std::countr_zero(low)));
}

// Looks the tag up in the pool and gives the control a binding to it. A missing pool or an unknown
// tag leaves m_Binding empty, and the derived actions then do nothing.
SecondTagAction::SecondTagAction(ValueControlBase* control, int32_t tagId) : m_Control(control)
{
    Tag::ValueManager* pool = Tag::ValueManager::Instance();
    m_Binding = BindingOf(pool != nullptr ? pool->Find(static_cast<uint32_t>(tagId)) : nullptr);
    if (m_Control != nullptr && m_Binding)
        m_Control->InstallBinding(m_Binding.get(), false);
}

SecondTagAction::SecondTagAction(ValueControlBase* control, Tag::Value* value)
    : m_Control(control), m_Binding(BindingOf(value))
{
    if (m_Control != nullptr && m_Binding)
        m_Control->InstallBinding(m_Binding.get(), false);
}

// The action owns the binding the control points to, so the control must let go of it before it is
// destroyed. The comparison leaves alone a binding that was installed later by something else. The
// control has to outlive the action.
SecondTagAction::~SecondTagAction()
{
    if (m_Control != nullptr && m_Binding && m_Control->GetBinding() == m_Binding.get())
        m_Control->ReleaseBinding();
}

// On false, value is left as the caller set it.
bool SecondTagAction::ReadSecond(int32_t& value) const
{
    if (!m_Binding || m_Binding->GetValue() == nullptr)
        return false;
    value = m_Binding->GetValue()->AsInt32();
    return true;
}

EqualsStateAction::EqualsStateAction(ValueControlBase* control, int32_t tagId, uint8_t compare)
    : SecondTagAction(control, tagId), m_Compare(compare)
{
    // The base constructor has made the binding by now, so this first run can already read the
    // second value.
    EqualsStateAction::Execute();
}

EqualsStateAction::EqualsStateAction(ValueControlBase* control, Tag::Value* value, uint8_t compare)
    : SecondTagAction(control, value), m_Compare(compare)
{
    EqualsStateAction::Execute();
}

void EqualsStateAction::Execute()
{
    int32_t value = 0;
    if (!IsShown(Control()) || !ReadSecond(value))
        return;
    // State 1 stands for equal and 0 for different; a control that lacks the chosen state keeps
    // its present one.
    const uint32_t state = value == m_Compare ? 1 : 0;
    if (state < Control()->GetStateCount())
        Control()->SelectState(state);
}

TagStateAction::TagStateAction(ValueControlBase* control, int32_t tagId)
    : SecondTagAction(control, tagId)
{
    TagStateAction::Execute();
}

TagStateAction::TagStateAction(ValueControlBase* control, Tag::Value* value)
    : SecondTagAction(control, value)
{
    TagStateAction::Execute();
}

// The value is the state number itself. Negative values and those at or above the state count
// leave the present state alone: with four states, 7 changes nothing.
void TagStateAction::Execute()
{
    int32_t value = 0;
    if (!IsShown(Control()) || !ReadSecond(value) || value < 0)
        return;
    if (static_cast<uint32_t>(value) < Control()->GetStateCount())
        Control()->SelectState(static_cast<uint32_t>(value));
}

RefreshAction::RefreshAction(ControlBase* control) : m_Control(control)
{
    RefreshAction::Execute();
}

void RefreshAction::Execute()
{
    if (!IsShown(m_Control))
        return;
    m_Control->RestartBlinking();
    m_Control->GetOwner()->InvalidateArea();
}

ValueTextAction::ValueTextAction(Button* control) : m_Control(control)
{
    ValueTextAction::Execute();
}

void ValueTextAction::Execute()
{
    if (!IsShown(m_Control) || m_Control->GetBinding() == nullptr)
        return;
    m_Control->SetStateText(0, m_Control->GetBinding()->GetText());
}

InvalidateAction::InvalidateAction(ControlBase* control) : m_Control(control)
{
    InvalidateAction::Execute();
}

void InvalidateAction::Execute()
{
    if (IsShown(m_Control))
        m_Control->GetOwner()->InvalidateArea();
}

// --- Operator actions ---------------------------------------------------------------------

void ToggleBitAction::Execute()
{
    if (m_Value == nullptr || m_Bit >= BitWidthOf(m_Value))
        return;
    // The other bits are kept: toggling bit 1 of 5 writes 7, and doing it again writes 5.
    const auto bits = static_cast<uint64_t>(m_Value->AsInt64());
    m_Value->Set(static_cast<int64_t>(bits ^ (uint64_t{1} << m_Bit)));
}

// The formatter is needed only for the synchronous path, which passes the value on as text, so it
// is not made otherwise.
BitWriteAction::BitWriteAction(Tag::Value* value, bool syncWrite, bool set, uint32_t bit)
    : m_Value(value), m_Writer(syncWrite ? BindingOf(value) : nullptr), m_Bit(bit),
      m_SyncWrite(syncWrite), m_Set(set)
{}

void BitWriteAction::Execute()
{
    if (m_Value == nullptr || m_Bit >= BitWidthOf(m_Value))
        return;
    auto bits = static_cast<uint64_t>(m_Value->AsInt64());
    const uint64_t bit = uint64_t{1} << m_Bit;
    bits = m_Set ? (bits | bit) : (bits & ~bit);
    if (!m_SyncWrite) {
        m_Value->Set(static_cast<int64_t>(bits));
        return;
    }
    Tag::AssignAndSyncWriteAbs* writer = GetServices().syncWrite;
    if (writer == nullptr || !m_Writer)
        return;
    // Unsigned 64-bit values need the unsigned text; the others are written as signed.
    const std::string text =
        m_Value->IsSigned() ? std::to_string(static_cast<int64_t>(bits)) : std::to_string(bits);
    writer->AssignAndSyncWrite(*m_Writer, text);
}

BitShiftAction::BitShiftAction(Tag::Value* value, uint32_t bitCount, bool wrap, bool up)
    : m_Value(value), m_BitCount(bitCount), m_Wrap(wrap), m_Up(up)
{
    // A signed value shifted over its full width gives up its top bit, so that the marker never
    // lands on the sign: 16 bits become 15. The width test keeps a one-bit count from dropping to
    // 0.
    const uint32_t width = BitWidthOf(value);
    if (value != nullptr && value->IsSigned() && m_BitCount == width && width > 1)
        --m_BitCount;
}

// Moves a single set bit one place up or down among the n lowest. The written value holds only
// that bit, so others that were set are cleared. When next stays empty, at the end without wrap,
// nothing is written.
void BitShiftAction::Execute()
{
    const uint32_t n = m_BitCount;
    if (m_Value == nullptr || n == 0 || n > BitWidthOf(m_Value))
        return;
    const auto v = static_cast<uint64_t>(m_Value->AsInt64());
    const uint64_t top = uint64_t{1} << (n - 1);
    const uint64_t lowMask = n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    // Without a set bit among the n lowest, u stands one past the top (1 << n).
    const bool beyond = (v & lowMask) == 0;
    // A number and its two's complement share only the lowest set bit: 12 gives 4.
    const uint64_t u = beyond ? 0 : (v & (~v + 1));
    std::optional<uint64_t> next;
    // With n = 4, 12 goes up to 8; 8 then goes to 1 with wrap and stays put without. A value of 0
    // starts at bit 0.
    if (m_Up) {
        if (v == 0)
            next = 1;
        else if (!beyond && u < top)
            next = u << 1;
        else if (m_Wrap)
            next = 1;
    } else {
        // Going down, 4 becomes 2, and 1 becomes 8 with wrap when n = 4. From 0, or from a bit
        // above the range, the top bit is entered even without wrap.
        if (v == 0)
            next = top;
        else if (beyond)
            next = top;
        else if (u > 1)
            next = u >> 1;
        else if (m_Wrap)
            next = top;
    }
    if (next)
        m_Value->Set(static_cast<int64_t>(*next));
}

void ConstantWriteAction::Execute()
{
    if (m_Value == nullptr)
        return;
    if (!m_Value->IsSigned()) {
        m_Value->Set(static_cast<uint64_t>(m_Constant));
        return;
    }
    // Narrowing to the value's own size first makes the sign come out right: a constant of 200
    // written to a signed 1-byte value becomes -56.
    switch (m_Value->GetSize()) {
    case 1:
        m_Value->Set(static_cast<int8_t>(m_Constant));
        break;
    case 2:
        m_Value->Set(static_cast<int16_t>(m_Constant));
        break;
    case 4:
        m_Value->Set(static_cast<int32_t>(m_Constant));
        break;
    default:
        m_Value->Set(m_Constant);
        break;
    }
}

SpecialFunctionAction::SpecialFunctionAction(uint16_t id, SF::Param first, SF::Param second)
    : m_Id(id), m_First(std::move(first)), m_Second(std::move(second))
{}

void SpecialFunctionAction::Execute()
{
    // Without a registered service the action does nothing.
    if (SpecialFunctionsAbs* functions = GetServices().specialFunctions)
        functions->Execute(m_Id, m_First, m_Second, ScreenCaller, ScreenValue);
}

PopupAction::PopupAction(uint16_t screen, uint8_t position, uint8_t option, Button* button)
    : m_Screen(screen), m_Position(position), m_Option(option), m_Button(button)
{}

void PopupAction::Execute()
{
    PostCommand(std::make_shared<OpenPopupCommand>(m_Screen, m_Position, m_Option, m_Button));
}

void ClosePopupAction::Execute()
{
    PostCommand(std::make_shared<ClosePopupCommand>());
}

ShowScreenAction::ShowScreenAction(Button* button, uint16_t screen,
                                   const std::array<uint16_t, 3>& values,
                                   const std::array<uint8_t, 5>& bytes)
    : m_Button(button), m_Screen(screen), m_Values(values), m_Bytes(bytes)
{}

void ShowScreenAction::Execute()
{
    PostCommand(std::make_shared<ShowScreenCommand>(m_Button, m_Screen, m_Values, m_Bytes));
}

void LogoutAction::Execute()
{
    PostCommand(std::make_shared<LogoutCommand>(m_KeepScreen, m_Kind));
}

namespace {

// One row per base code. The right and its message belong together: postMissing may be null only
// where right is 0, because Execute calls it unchecked.
struct CommandEntry
{
    uint16_t code;
    uint16_t keyboard;
    uint32_t right; // 0: none needed
    void (*postMissing)(SystemMessage::Action);
    std::optional<UsersAbs::Field> field;
};

constexpr uint16_t ConfiguredKeyboardCode = 1340;

// The code and its variant 32 higher (1334 and 1340: one higher) behave the same.
uint16_t BaseCode(uint16_t code)
{
    if (code >= 1312 && code <= 1320)
        return static_cast<uint16_t>(code - 32);
    if (code == 1335 || code == 1341)
        return static_cast<uint16_t>(code - 1);
    return code;
}

const CommandEntry* FindCommand(uint16_t code)
{
    using F = UsersAbs::Field;
    static const CommandEntry entries[] = {
        {1280, 65104, 0, nullptr, F::NewLoginName},
        {1282, 65107, 0, nullptr, F::CurrentUser},
        {1283, 65108, 16, SystemMessage::PostNoPermissionChangePasswords, F::OtherUser},
        {1284, 65125, 8, SystemMessage::PostNoPermissionChangeGroups, F::Group},
        {1285, 65110, 1, SystemMessage::PostNoPermissionCreateUsers, F::NewUser},
        {1286, 65111, 2, SystemMessage::PostNoPermissionDeleteUsers, F::DeleteUser},
        {1288, 65113, 4, SystemMessage::PostNoPermissionLockUsers, F::NewLoginName},
        {1334, 65128, 0, nullptr, F::SecondLoginName},
        {ConfiguredKeyboardCode, 0, 0, nullptr, F::CurrentUser},
    };
    // The table is static, so the returned pointer stays valid. Codes without a row, such as 1287,
    // give null.
    const uint16_t base = BaseCode(code);
    for (const CommandEntry& entry : entries)
        if (entry.code == base)
            return &entry;
    return nullptr;
}

} // namespace

CommandAction::CommandAction(uint16_t code)
    : m_Keyboard(DefaultKeyboard), m_Code(code), m_Parameter(0xFFFF)
{
    if (const CommandEntry* entry = FindCommand(code)) {
        // This row's keyboard is a placeholder: the real one is read from the users service at
        // construction, and the default stays if there is none.
        if (entry->code == ConfiguredKeyboardCode) {
            UsersAbs* users = GetServices().users;
            if (users != nullptr)
                m_Keyboard = users->GetConfiguredKeyboard();
        } else {
            m_Keyboard = entry->keyboard;
        }
    }
}

CommandAction::CommandAction(uint16_t keyboard, uint16_t code, uint16_t parameter)
    : m_Keyboard(keyboard), m_Code(code), m_Parameter(parameter)
{}

// Checks come first and changes after: a user without login or the needed right gets a message,
// and neither the name text nor the stored parameter is touched.
void CommandAction::Execute()
{
    UsersAbs* users = GetServices().users;
    if (users == nullptr)
        return;
    const uint16_t base = BaseCode(m_Code);
    // Code 1280 and its variant 1312 work without a logged-in user. This test precedes the table
    // lookup, so an unknown code also posts the message when nobody is logged in.
    if (base != 1280 && !users->IsLoggedIn()) {
        SystemMessage::PostNoActiveUser();
        return;
    }
    const CommandEntry* entry = FindCommand(m_Code);
    if (entry == nullptr || !entry->field)
        return;
    if (entry->right != 0 && !users->CurrentUserHasRight(entry->right)) {
        entry->postMissing(SystemMessage::Action::Continue);
        return;
    }
    // Both preparations have to happen before the keyboard opens on the field.
    if (base == 1284)
        users->ClearNameText();
    if (base == ConfiguredKeyboardCode)
        users->StoreParameter(m_Parameter);
    Tag::ValueFormatter* field = users->GetField(*entry->field);
    VisualizationAbs* visualization = GetServices().visualization;
    if (field != nullptr && visualization != nullptr)
        visualization->OpenKeyboard(m_Keyboard, nullptr, field, 0);
}

} // namespace Controls
