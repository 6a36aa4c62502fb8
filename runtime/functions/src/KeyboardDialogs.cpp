/*
 * Switches, moves and closes the on-screen keyboards and dialogs, and steers the list or the
 * cursor of the open keyboard. The functions work through root, the keyboard host, and those that
 * need a keyboard ask it for the open one on each call. Switching checks that the edited value
 * suits the target and then hands the same field over. A layout change passes the new screen id to
 * a callback, and closing is queued as a GUI command, so a true result there doesn't mean that the
 * screen has changed yet.
 */
#include <sf/KeyboardDialogs.h>

#include <controls/KeyboardHost.h>

#include <controls/Button.h>

#include <tags/ValueFormatter.h>

#include <services/SystemMessages.h>

#include <array>
#include <kit/GUICommand.h>
#include <memory>
#include <utility>

namespace SF {

namespace {

// Keyboards from this id on find their partner in the tables below; for lower ids, parameter 1
// names it.
constexpr std::uint16_t FirstBuiltInKeyboard = 65000;
constexpr std::uint16_t DefaultLayout = 65201;
constexpr const char* NoValueSelected = "No value selected to perform action";
constexpr const char* NeedsNumber = "Selected value needs to be numeric to perform action";
constexpr const char* NeedsText = "Selected value needs to be a string to perform action";

using Pairs = std::array<std::pair<std::uint16_t, std::uint16_t>, 4>;
// Each pair is read in both directions, so the same key switches a layout on and off again.
constexpr Pairs CapsPairs{{{65200, 65201}, {65202, 65203}, {65207, 65208}, {65209, 65210}}};
// Pairs the same eight ids the other way, so the two keys combine: from 65200, caps leads to 65201
// and alt from there to 65203; caps then leads to 65202.
constexpr Pairs AltPairs{{{65200, 65202}, {65201, 65203}, {65207, 65209}, {65208, 65210}}};

// The kind of value that the target keyboard can edit.
enum class Needs
{
    Number,
    Text,
    Anything,
};

// Opens the target keyboard for the field that the open keyboard edits.
bool SwitchKeyboard(KeyboardHostAbs* root, std::uint16_t target, Needs needs)
{
    KeyboardAbs* keyboard = root != nullptr ? root->GetOpenKeyboard() : nullptr;
    // No open keyboard and a keyboard without a selected field are reported alike.
    if (keyboard == nullptr || !keyboard->HasSelectedInput()) {
        SystemMessage::PostError(NoValueSelected);
        return false;
    }
    Controls::Button* control = keyboard->GetInputControl();
    Tag::ValueFormatter* formatter = keyboard->GetFormatter();
    const Tag::Value* value = formatter != nullptr ? formatter->GetValue() : nullptr;
    // Without a value nothing fits, not even Anything, which only drops the check of the value's
    // kind.
    const bool fits =
        value != nullptr && (needs == Needs::Anything ||
                             (needs == Needs::Number ? value->IsNumeric() : value->IsString()));
    if (control == nullptr || !fits) {
        SystemMessage::PostError(needs == Needs::Number ? NeedsNumber : NeedsText);
        return false;
    }
    // The field and its formatter pass on to the new keyboard, so editing goes on with the same
    // value.
    root->OpenKeyboard(target, control, formatter, 0);
    return true;
}

// A command that does its work on the GUI thread.
class RootCommand final : public CGUICommand
{
public:
    explicit RootCommand(std::function<void()> work) : m_Work(std::move(work)) {}
    void Do() override { m_Work(); }

private:
    // Held by the command itself, because it runs after the function that posted it has returned.
    std::function<void()> m_Work;
};

// The member pointer selects the closing operation, so the closing functions share this one path
// to the queue. Without a host nothing is queued, and the result is still true.
bool PostToRoot(KeyboardHostAbs* root, void (KeyboardHostAbs::*operation)())
{
    if (root != nullptr) {
        // The lambda keeps the plain host pointer, so the host has to outlive the queued command.
        CGUICommandHandler::Instance().AddCommand(
            std::make_shared<RootCommand>([root, operation] { (root->*operation)(); }));
    }
    return true;
}

bool ChangeLayout(const KeyboardLayoutFunction& function, bool caps, const Param& first)
{
    KeyboardAbs* keyboard = function.root != nullptr ? function.root->GetOpenKeyboard() : nullptr;
    if (keyboard == nullptr) {
        return false;
    }
    const std::uint16_t current = keyboard->GetScreenId();
    // A keyboard with id 1200 and parameter 7 leads to 7, while 65202 ignores the parameter and
    // leads to 65203 for caps or 65200 for alt.
    const std::uint16_t target = current < FirstBuiltInKeyboard
                                     ? static_cast<std::uint16_t>(first.number & 0xFFFFu)
                                     : detail::LayoutPartner(caps, current);
    if (function.postLayout) {
        function.postLayout(target);
    }
    return true;
}

} // namespace

namespace detail {

std::uint16_t LayoutPartner(bool caps, std::uint16_t keyboard)
{
    // A keyboard outside the table, such as 65001, falls through to DefaultLayout.
    for (const auto& [a, b] : caps ? CapsPairs : AltPairs) {
        if (keyboard == a) {
            return b;
        }
        if (keyboard == b) {
            return a;
        }
    }
    return DefaultLayout;
}

} // namespace detail

bool NumericKeyboard::operator()(std::uint16_t id, const Param&, const Param&, std::uint16_t,
                                 Caller, SpecialFunctions::Completion&) const
{
    std::uint16_t target = 0;
    // The target is the id plus 64744, so 257 opens 65001. The cases are listed singly because
    // 259, 260 and 264 have no keyboard here and must be refused.
    switch (id) {
    case 257:
        target = 65001;
        break;
    case 258:
        target = 65002;
        break;
    case 261:
        target = 65005;
        break;
    case 262:
        target = 65006;
        break;
    case 263:
        target = 65007;
        break;
    case 265:
        target = 65009;
        break;
    default:
        SystemMessage::PostError("Undefined function ID");
        return false;
    }
    return SwitchKeyboard(root, target, Needs::Number);
}

bool AlphaNumericKeyboard::operator()(std::uint16_t id, const Param&, const Param&, std::uint16_t,
                                      Caller, SpecialFunctions::Completion&) const
{
    if (id != 456) {
        SystemMessage::PostError("Undefined function ID");
        return false;
    }
    return SwitchKeyboard(root, 65203, Needs::Text);
}

bool UserDefinedKeyboard::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                     Caller, SpecialFunctions::Completion&) const
{
    // The keyboard id is the low 16 bits of parameter 1, and both numeric and string values are
    // accepted.
    return SwitchKeyboard(root, static_cast<std::uint16_t>(first.number & 0xFFFFu),
                          Needs::Anything);
}

bool ChangeCAPSLayout::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                  Caller, SpecialFunctions::Completion&) const
{
    return ChangeLayout(*this, true, first);
}

bool ChangeALTGRLayout::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                   Caller, SpecialFunctions::Completion&) const
{
    return ChangeLayout(*this, false, first);
}

bool MoveKeyboard::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                              SpecialFunctions::Completion&) const
{
    KeyboardAbs* keyboard = root != nullptr ? root->GetOpenKeyboard() : nullptr;
    if (keyboard == nullptr) {
        return false;
    }
    keyboard->Move();
    return true;
}

bool ScrollNavigation::operator()(std::uint16_t id, const Param&, const Param&, std::uint16_t,
                                  Caller, SpecialFunctions::Completion&) const
{
    KeyboardAbs* keyboard = root != nullptr ? root->GetOpenKeyboard() : nullptr;
    ScrollNavigationAbs* list = keyboard != nullptr ? keyboard->GetScrollNavigation() : nullptr;
    // The range check comes first, so that the default case below can only mean 1171.
    if (list == nullptr || id < 1168 || id > 1171) {
        return false;
    }
    switch (id) {
    case 1168:
        list->Previous();
        break;
    case 1169:
        list->Next();
        break;
    case 1170:
        list->PageUp();
        break;
    default:
        list->PageDown();
        break;
    }
    // The list is redrawn and its labels updated after every move, whichever case ran.
    list->Invalidate();
    list->UpdateLabels();
    return true;
}

bool DisplayCursorNavigation::operator()(std::uint16_t id, const Param&, const Param&,
                                         std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    constexpr std::uint16_t EndOfText = 0xFFFF;
    KeyboardAbs* keyboard = root != nullptr ? root->GetOpenKeyboard() : nullptr;
    if (keyboard == nullptr) {
        return false;
    }
    // Without a display field there is no cursor to move, which counts as done, whatever the id.
    if (!keyboard->HasDisplayField()) {
        return true;
    }
    const std::uint16_t position = keyboard->GetCursor();
    std::uint16_t next = position;
    switch (id) {
    case 1223:
        // Stopping at 0 matters: 0 - 1 would wrap to 65535, which is EndOfText, and the cursor
        // would jump to the other end.
        next = position == 0 ? 0 : static_cast<std::uint16_t>(position - 1);
        break;
    case 1224:
        // The same guard at the upper end: 65535 + 1 would wrap to 0.
        next = position == EndOfText ? position : static_cast<std::uint16_t>(position + 1);
        break;
    case 1225:
        next = 0;
        break;
    case 1226:
        next = EndOfText;
        break;
    default:
        return false;
    }
    // At either end a further step changes nothing, and the redraw is saved.
    if (next != position) {
        keyboard->SetCursor(next);
        keyboard->UpdateCursor(0);
        keyboard->RedrawDisplay();
    }
    return true;
}

bool CloseDialog::operator()(std::uint16_t id, const Param&, const Param&, std::uint16_t, Caller,
                             SpecialFunctions::Completion&) const
{
    // Function 219 closes all dialogs; any other id routed here closes the top one.
    return PostToRoot(root, id == 219 ? &KeyboardHostAbs::CloseAllDialogs
                                      : &KeyboardHostAbs::CloseTopDialog);
}

bool CloseHelpScreen::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                                 SpecialFunctions::Completion&) const
{
    return PostToRoot(root, &KeyboardHostAbs::CloseHelpScreen);
}

} // namespace SF
