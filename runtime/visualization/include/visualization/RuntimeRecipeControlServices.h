// The recipe control's view of the running program: the runtime's recipe manager and last
// control, the root's registry of recipe controls and screen history, the beep, the event log,
// the lines' font, the keyboards and the confirmation of a name input.
#pragma once

#include <controls/RecipeControl.h>
#include <sf/DialogRequest.h>

#include <functional>

class Runtime;
class RootVisualization;

namespace SF {
class KeyboardHostAbs;
}

class RuntimeRecipeControlServices final : public Controls::RecipeControlServicesAbs
{
public:
    // The root may be gone (null) while screens are still being destroyed; the keyboard host
    // closes an answered confirmation dialog.
    RuntimeRecipeControlServices(Runtime& runtime, std::function<RootVisualization*()> root,
                                 SF::KeyboardHostAbs& keyboards);

    // How a name input is confirmed (the registry's pending request, set once the special
    // functions exist); until it is set a name input asks for no confirmation.
    void SetConfirmation(SF::DialogConfirmation confirmation)
    {
        m_Confirmation = std::move(confirmation);
    }
    // Where an answered confirmation dialog is closed.
    SF::KeyboardHostAbs& GetKeyboards() const { return m_Keyboards; }

    RecipeManager* GetRecipeManager() const override;
    RecipeControlRegistry* GetRegistry() const override;
    void SetLastRecipeControl(Controls::RecipeControl* control) override;
    void OnRecipeControlGone(Controls::RecipeControl* control) override;
    void Beep(unsigned frequencyHz, unsigned durationMs) override;
    void Log(Controls::RecipeLogEvent event, const std::string& entryName) override;
    void MeasureText(int32_t font, const std::string& text, float& width,
                     float& height) const override;
    PreviousScreenStack* GetScreenHistory() const override;
    // The keyboard opens as the root's popup for the control; its accepted close hands the
    // control the input in the kit's next command pass (not at all once the control is gone).
    void OpenKeyboard(uint16_t screen, Tag::ValueFormatter& input,
                      Controls::RecipeControl& control) override;
    bool HandleDialog(uint16_t dialog, uint16_t function, const SF::Param& first,
                      const SF::Param& second) override;

private:
    RootVisualization* Root() const { return m_Root ? m_Root() : nullptr; }

    Runtime& m_Runtime;
    std::function<RootVisualization*()> m_Root;
    SF::KeyboardHostAbs& m_Keyboards;
    SF::DialogConfirmation m_Confirmation;
};
