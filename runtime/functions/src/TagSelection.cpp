#include <sf/TagSelection.h>

#include <controls/KeyboardHost.h>

#include <controls/Button.h>

#include <services/SystemMessages.h>

namespace SF {

bool TagSelection::operator()(std::uint16_t id, const Param& first, const Param&, std::uint16_t,
                              Caller, SpecialFunctions::Completion&) const
{
    constexpr std::uint16_t SelectText = 202;
    ScreenInputsAbs* screen = root != nullptr ? root->GetFrontScreen() : nullptr;
    if (screen == nullptr) {
        return false;
    }
    Controls::Button* field = id == SelectText ? screen->FindTextInput(first.number)
                                               : screen->FindNumericInput(first.number);
    if (field == nullptr) {
        SystemMessage::PostError("The selected tag is not available on the current screen");
        return false;
    }
    KeyboardAbs* keyboard = root->GetOpenKeyboard();
    if (keyboard != nullptr && keyboard->GetInputControl() == field) {
        root->CloseKeyboard(false, KeyboardHostAbs::CancelKey, KeyboardHostAbs::NoScript);
        return true;
    }
    field->SelectTag();
    field->InvalidateArea();
    return true;
}

} // namespace SF
