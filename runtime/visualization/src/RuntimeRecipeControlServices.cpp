/*
 * Connects recipe controls with the recipe manager, the event log, the screen history and the
 * keyboard used to enter a name. For name input the keyboard is opened with the control as its
 * owner, and its answer is queued as a command that calls the control back. A control that goes
 * away must be reported through OnRecipeControlGone, which clears the runtime's pointer to it and
 * closes its keyboard.
 */
#include <visualization/RuntimeRecipeControlServices.h>

#include <visualization/RootVisualization.h>

#include <app/Runtime.h>
#include <eventlog/HalyardLogServer.h>
#include <render/GraphicsFacade.h>
#include <screens/Keyboard.h>
#include <services/ProcessServices.h>

#include <kit/GUICommand.h>

namespace {

// The control's answer, run once the keyboard has closed.
class NameInputCommand final : public CGUICommand
{
public:
    // Holds a handle instead of a pointer because the control may be destroyed between queuing and
    // running.
    explicit NameInputCommand(CGUIObjectHandle control) : m_Control(std::move(control)) {}
    void Do() override
    {
        // The handle is resolved only now; if the control has gone, the command does nothing.
        if (auto* control = m_Control.GetAs<Controls::RecipeControl>())
            control->OnNameInput();
    }

private:
    CGUIObjectHandle m_Control;
};

} // namespace

RuntimeRecipeControlServices::RuntimeRecipeControlServices(Runtime& runtime,
                                                           std::function<RootVisualization*()> root,
                                                           SF::KeyboardHostAbs& keyboards)
    : m_Runtime(runtime), m_Root(std::move(root)), m_Keyboards(keyboards)
{}

RecipeManager* RuntimeRecipeControlServices::GetRecipeManager() const
{
    return m_Runtime.GetRecipeManager();
}

RecipeControlRegistry* RuntimeRecipeControlServices::GetRegistry() const
{
    RootVisualization* root = Root();
    return root != nullptr ? &root->GetRecipeControls() : nullptr;
}

void RuntimeRecipeControlServices::SetLastRecipeControl(Controls::RecipeControl* control)
{
    // The runtime gets the bare pointer, which is why OnRecipeControlGone has to clear it before
    // the control dies.
    m_Runtime.SetLastRecipeControl(control);
}

void RuntimeRecipeControlServices::OnRecipeControlGone(Controls::RecipeControl* control)
{
    // Cleared only on a match: another control may have become the last one since, and its entry
    // must stay.
    if (m_Runtime.GetLastRecipeControl() == control)
        m_Runtime.SetLastRecipeControl(nullptr);
    // The keyboard edits the control's name input, which goes with it.
    RootVisualization* root = Root();
    // Only the top keyboard is examined, and it is closed only if this control owns it, so a
    // keyboard opened for another control stays open. It is closed with the cancel function, not
    // as a confirmed input.
    Screens::Keyboard* keyboard = root != nullptr ? root->GetTopKeyboard() : nullptr;
    if (keyboard != nullptr && keyboard->GetOwnerControl() == control)
        root->CloseTopPopupWithCode(0, Screens::Keyboard::FunctionCancel,
                                    RootVisualization::NoScreen);
}

void RuntimeRecipeControlServices::Beep(unsigned frequencyHz, unsigned durationMs)
{
    Tiller::Utility::Sound::Beep(frequencyHz, durationMs);
}

void RuntimeRecipeControlServices::Log(Controls::RecipeLogEvent event, const std::string& name)
{
    HalyardLogServer* log = HalyardLogServer::Instance();
    // Logging is optional; without a log server the event is dropped and the recipe action itself
    // is not affected.
    if (log == nullptr)
        return;
    // There is no default branch, so a new RecipeLogEvent is passed over here until it gets a case
    // of its own.
    switch (event) {
    case Controls::RecipeLogEvent::Paste:
        log->LogPasteRecipeEntry(name);
        break;
    case Controls::RecipeLogEvent::Clear:
        log->LogClearRecipe(name);
        break;
    case Controls::RecipeLogEvent::Restore:
        log->LogRestoreRecipe(name);
        break;
    case Controls::RecipeLogEvent::MarkForCopy:
        log->LogCopyRecipeEntry(name);
        break;
    case Controls::RecipeLogEvent::CopyToNext:
        log->LogRecipeCopyToNext(name);
        break;
    }
}

void RuntimeRecipeControlServices::MeasureText(int32_t font, const std::string& text, float& width,
                                               float& height) const
{
    // Defined results even without a graphics facade, where the text measures 0 by 0.
    width = height = 0;
    if (Rnd::GraphicsFacade::IsInstalled())
        Rnd::GraphicsFacade::Fnt().GetTextExtent(text, width, height,
                                                 static_cast<FontResource_t>(font));
}

PreviousScreenStack* RuntimeRecipeControlServices::GetScreenHistory() const
{
    RootVisualization* root = Root();
    return root != nullptr ? &root->GetPreviousScreenStack() : nullptr;
}

void RuntimeRecipeControlServices::OpenKeyboard(uint16_t screen, Tag::ValueFormatter& input,
                                                Controls::RecipeControl& control)
{
    RootVisualization* root = Root();
    // The control goes along as the owner, which OnRecipeControlGone later compares. The keyboard
    // edits input directly, so input has to live as long as the keyboard is open.
    Screens::Keyboard* keyboard =
        root != nullptr ? root->OpenKeyboardPopup(screen, &control, &input) : nullptr;
    // Null means there is no root or the keyboard could not be opened; the control then gets no
    // answer at all.
    if (keyboard == nullptr)
        return;
    // The control may go with its screen while the keyboard is open.
    keyboard->SetAnswer([handle = control.GetHandle()] {
        // Queued instead of called, so OnNameInput does not run inside the keyboard's own answer
        // call.
        CGUICommandHandler::Instance().AddCommand(std::make_shared<NameInputCommand>(handle));
    });
}

bool RuntimeRecipeControlServices::HandleDialog(uint16_t dialog, uint16_t function,
                                                const SF::Param& first, const SF::Param& second)
{
    // An empty confirmation function counts as not handled, and the caller gets false.
    return m_Confirmation && m_Confirmation(dialog, function, first, second);
}
