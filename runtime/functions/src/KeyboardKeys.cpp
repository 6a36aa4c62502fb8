/*
 * Serves the keys of the on-screen keyboard. Editing keys act on the open keyboard at once and do
 * nothing when there is none. Closing is posted as a command, whose Do first carries out the
 * user-management step that the dialog's kind calls for and closes only if that step succeeds. The
 * functions that set an input and return combine the two: they set the text or value directly and
 * then post the accepting close.
 */
#include <sf/KeyboardKeys.h>

#include <controls/ControlServices.h>
#include <controls/KeyboardHost.h>
#include <sf/UserDialogs.h>

#include <util/Text.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace SF {

namespace {

constexpr std::uint16_t CancelEscape = 1051;
constexpr std::uint16_t Accept = 1155;
constexpr std::uint16_t Cancel = 1156;
constexpr std::uint16_t AcceptOther = 1167;
constexpr std::uint16_t AcceptAndRunScript = 1195;
constexpr std::int16_t ForcedPasswordChange = -409;

bool IsAcceptingClose(std::uint32_t function)
{
    // These three close functions apply the input, and only they trigger the user-management steps
    // in Do.
    return function == Accept || function == AcceptOther || function == AcceptAndRunScript;
}

KeyboardAbs* OpenKeyboard(const detail::KeyboardServices& services)
{
    return services.root != nullptr ? services.root->GetOpenKeyboard() : nullptr;
}

// The parameter carries the bits of a float, not a whole number to convert: 0x3F800000 means 1.0.
// Copying the bytes avoids reading an integer through a float pointer, which is undefined.
float FloatFromBits(std::uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

namespace detail {

bool PostKeyboardCloseCommand(const KeyboardServices& services, std::uint16_t function,
                              const Param& first)
{
    // The low 16 bits of parameter 1 travel along as the script id, which matters only for
    // AcceptAndRunScript.
    CGUICommandHandler::Instance().AddCommand(std::make_shared<KeyboardCloseCommand>(
        services, function, static_cast<std::uint16_t>(first.number & 0xFFFFu)));
    return true;
}

void KeyboardCloseCommand::Do()
{
    // The keyboard is taken now: the one that was open when the key was pressed may be gone.
    KeyboardAbs* keyboard = OpenKeyboard(m_Services);
    if (keyboard == nullptr) {
        // The script is run even though there is no keyboard left to close; the other functions
        // have nothing more to do.
        if (m_Function == AcceptAndRunScript && m_Services.scripts != nullptr) {
            m_Services.scripts->Execute(m_Script, 0, 0);
        }
        return;
    }
    UserDialogsAbs* users = m_Services.users;
    const std::int16_t kind = keyboard->GetDialogKind();
    bool passwordChangeDue = false;
    // A cancelled dialog skips the whole switch. In the switch, a failed step returns before
    // CloseKeyboard, so the dialog stays open and its tags keep their contents.
    if (IsAcceptingClose(m_Function) && users != nullptr) {
        switch (kind) {
        case -432:
        case -424:
            if (!users->LoginFromDialogTags()) {
                return;
            }
            if (users->IsPasswordChangeDue()) {
                if (m_Services.openPasswordChange) {
                    const bool afterScript = m_Function == AcceptAndRunScript;
                    // The script moves on to the password change instead of running at this close.
                    // With script 12 the callback gets 0 and 12; for a plain accept it gets 0xFFFF
                    // and 0.
                    m_Services.openPasswordChange(afterScript ? 0 : 0xFFFF,
                                                  afterScript ? m_Script : 0);
                }
                // Turned into a plain accept, so that the close below passes NoScript and the
                // script isn't started a second time.
                m_Function = Accept;
                passwordChangeDue = true;
            }
            break;
        case -429:
            // The order counts: the password is changed only after the check has succeeded.
            if (!users->CheckFromDialogTags() || !users->ChangeOtherPasswordFromDialog()) {
                return;
            }
            break;
        case -428:
        case -422:
        case ForcedPasswordChange:
            if (!users->ChangePasswordFromDialog(0)) {
                return;
            }
            break;
        case -426:
            if (!users->CreateFromDialog()) {
                return;
            }
            break;
        case -425:
            if (!users->DeleteSelectedUser()) {
                return;
            }
            break;
        case -423:
            if (!users->UnlockCurrentSelection()) {
                return;
            }
            break;
        case -411:
            if (!users->ChangeGroupOfSelectedUser()) {
                return;
            }
            break;
        default:
            break;
        }
    }
    // Cancelling the forced change while it is still due logs the user out, so the change can't be
    // bypassed by closing the dialog.
    if ((m_Function == Cancel || m_Function == CancelEscape) && kind == ForcedPasswordChange &&
        users != nullptr && users->IsPasswordChangeDue()) {
        users->Logout(1, 0);
    }
    // Read before the close, because the keyboard must not be relied on once CloseKeyboard has
    // run.
    const bool userDialog = keyboard->IsUserDialog();
    // The input of a user dialog is dealt with by the switch above, so the keyboard itself is
    // closed without accepting.
    const bool accept = IsAcceptingClose(m_Function) && !userDialog;
    const std::uint16_t script =
        m_Function == AcceptAndRunScript ? m_Script : KeyboardHostAbs::NoScript;
    // The host needs no check here: without one, OpenKeyboard would have returned null and Do
    // would have ended early.
    m_Services.root->CloseKeyboard(accept, static_cast<std::uint16_t>(m_Function), script);
    if (userDialog && users != nullptr) {
        // The tags are cleared last, since the steps above still read the dialog's input from
        // them; the flag says that a password change follows.
        users->ResetDialogTags(passwordChangeDue);
    }
}

} // namespace detail

// The three flags become the arguments of Step, so one body serves eight keys.
template <bool Up, bool ByOne, bool Synchronous>
bool KeyboardStep<Up, ByOne, Synchronous>::operator()(std::uint16_t, const Param&, const Param&,
                                                      std::uint16_t, Caller,
                                                      SpecialFunctions::Completion&) const
{
    if (KeyboardAbs* keyboard = OpenKeyboard(services)) {
        keyboard->Step(Up, ByOne, Synchronous);
    }
    return true;
}

// The body is defined in this source file, so each combination used elsewhere has to be
// instantiated here, or linking fails.
template struct KeyboardStep<true, true, false>;
template struct KeyboardStep<true, false, false>;
template struct KeyboardStep<false, true, false>;
template struct KeyboardStep<false, false, false>;
template struct KeyboardStep<true, true, true>;
template struct KeyboardStep<true, false, true>;
template struct KeyboardStep<false, true, true>;
template struct KeyboardStep<false, false, true>;

bool Clear::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                       SpecialFunctions::Completion&) const
{
    if (KeyboardAbs* keyboard = OpenKeyboard(services)) {
        keyboard->Clear();
    }
    return true;
}

bool Backspace::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                           SpecialFunctions::Completion&) const
{
    if (KeyboardAbs* keyboard = OpenKeyboard(services)) {
        keyboard->Backspace();
    }
    return true;
}

bool Sign::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                      SpecialFunctions::Completion&) const
{
    if (KeyboardAbs* keyboard = OpenKeyboard(services)) {
        keyboard->ChangeSign();
    }
    return true;
}

bool Space::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                       SpecialFunctions::Completion&) const
{
    if (KeyboardAbs* keyboard = OpenKeyboard(services)) {
        keyboard->InsertSpace();
    }
    return true;
}

bool EnterKey::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t, Caller,
                          SpecialFunctions::Completion&) const
{
    if (KeyboardAbs* keyboard = OpenKeyboard(services)) {
        keyboard->Enter(first.number);
    }
    return true;
}

bool SetKeyboardString::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                   Caller, SpecialFunctions::Completion&) const
{
    KeyboardAbs* keyboard = OpenKeyboard(services);
    // Texts from a script or a web client may be anything; the keyboard gets UTF-8 only.
    if (keyboard == nullptr || !Tiller::Utility::Text::IsValidUtf8(first.text)) {
        return false;
    }
    keyboard->SetText(first.text);
    return true;
}

bool SetKeyboardValue::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                  Caller, SpecialFunctions::Completion&) const
{
    KeyboardAbs* keyboard = OpenKeyboard(services);
    const float value = FloatFromBits(first.number);
    // A bit pattern that is no number would show as garbage and be entered as such.
    if (keyboard == nullptr || !std::isfinite(value)) {
        return false;
    }
    // Comes before SetValue so that the keyboard is ready for a new value when the number arrives.
    keyboard->PrepareNewValue(true);
    keyboard->SetValue(value);
    return true;
}

bool SetKeyboardStringRet::operator()(std::uint16_t id, const Param& first, const Param& second,
                                      std::uint16_t value, Caller caller,
                                      SpecialFunctions::Completion& completion) const
{
    // The result is dropped on purpose: the close is posted even when the text was refused, and
    // the keyboard then accepts what it already holds. The text is set directly and the close only
    // queued, so the text is in place first.
    SetKeyboardString{services}(id, first, second, value, caller, completion);
    return detail::PostKeyboardCloseCommand(services, Accept, {});
}

bool SetKeyboardValueRet::operator()(std::uint16_t id, const Param& first, const Param& second,
                                     std::uint16_t value, Caller caller,
                                     SpecialFunctions::Completion& completion) const
{
    // As with the text, a refused value doesn't stop the close.
    SetKeyboardValue{services}(id, first, second, value, caller, completion);
    return detail::PostKeyboardCloseCommand(services, Accept, {});
}

bool SyncronKey::operator()(std::uint16_t id, const Param&, const Param&, std::uint16_t, Caller,
                            SpecialFunctions::Completion&) const
{
    constexpr std::uint16_t KeyBase = 1536;
    // The id is 1536 plus a key code: 1544 gives 8, 1581 gives 45 and 1591 gives 55, the character
    // '7'.
    const int key = id - KeyBase;
    // Tested before the keyboard is looked up, so an unknown key fails in any case, while a known
    // one succeeds even with no keyboard open.
    const bool known = key == 8 || key == 45 || (key >= '0' && key <= '9') || key == 128;
    if (!known) {
        return false;
    }
    KeyboardAbs* keyboard = OpenKeyboard(services);
    if (keyboard == nullptr) {
        return true;
    }
    if (key == 8) {
        keyboard->SyncBackspace();
    } else if (key == 45) {
        keyboard->SyncSign();
    } else if (key == 128) {
        keyboard->SyncKey128();
    } else {
        // Only digits get this far, and they are passed as character codes, not as the numbers 0
        // to 9.
        keyboard->SyncCharacter(static_cast<std::uint8_t>(key));
    }
    return true;
}

bool CloseKeyboard::operator()(std::uint16_t id, const Param& first, const Param&, std::uint16_t,
                               Caller, SpecialFunctions::Completion&) const
{
    // The id itself becomes the close function, so Do can tell accept, cancel and the script
    // variant apart.
    return detail::PostKeyboardCloseCommand(services, id, first);
}

} // namespace SF
