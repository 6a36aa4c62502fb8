/*
 * Turns screen requests into commands for the GUI command handler: Execute only hands a command
 * over, and the command's Do performs the change. A forward change pushes the current screen on
 * the history stack, and a step back takes the top entry off it. Both work on the changer they are
 * given, or else on the one found through the runner's root visualization.
 */
#include <controls/ScreenChangeRequest.h>

#include <controls/PreviousScreenStack.h>
#include <controls/ScreenChanger.h>

#include <runner/RootVisualizationAbs.h>
#include <runner/RunnerGUI.h>

#include <memory>

ScreenChangerAbs* ScreenChangerAbs::FromRunner()
{
    RunnerGUI* runner = RunnerGUI::Instance();
    RootVisualizationAbs* root = runner != nullptr ? runner->GetRootVisualization() : nullptr;
    // The root may be a changer itself or only a source of one, so both casts are tried in that
    // order. A null root fails both casts and gives null.
    if (auto* changer = dynamic_cast<ScreenChangerAbs*>(root)) {
        return changer;
    }
    auto* source = dynamic_cast<ScreenChangerSourceAbs*>(root);
    return source != nullptr ? source->GetScreenChanger() : nullptr;
}

ScreenChangeCommand::ScreenChangeCommand(int32_t screenId, uint8_t transition,
                                         std::function<void()> completion, bool noTimeoutRestart,
                                         ScreenChangerAbs* changer)
    : m_ScreenId(screenId), m_Transition(transition), m_Completion(std::move(completion)),
      m_NoTimeoutRestart(noTimeoutRestart), m_Changer(changer)
{}

void ScreenChangeCommand::Do()
{
    ScreenChangerAbs* root = m_Changer != nullptr ? m_Changer : ScreenChangerAbs::FromRunner();
    if (root != nullptr) {
        const int32_t current = root->GetCurrentScreenId();
        if (current != m_ScreenId) {
            PreviousScreenStack& stack = root->GetPreviousScreenStack();
            // Pushed before the change and popped again if the change fails, so a failed change
            // leaves no history entry.
            stack.Push(static_cast<uint16_t>(current));
            if (!root->ChangeScreen(m_ScreenId, m_Transition, true, m_NoTimeoutRestart)) {
                stack.Pop();
            }
        } else if (root->HasActivePopup()) {
            // Asking for the screen already shown adds no history; it only closes the popups.
            root->CloseAllPopups();
        }
    }
    // The caller waits for the change in every case, a failed one and one without a root too.
    if (m_Completion) {
        // Moved out and cleared before the call, so a second Do cannot run it again.
        auto completion = std::move(m_Completion);
        m_Completion = nullptr;
        completion();
    }
}

PreviousScreenCommand::PreviousScreenCommand(PreviousScreenStack& stack, uint8_t transition,
                                             ScreenChangerAbs& root)
    : m_Stack(stack), m_Transition(transition), m_Root(root)
{}

void PreviousScreenCommand::Do()
{
    // The request tested this too, but another command may have emptied the stack since then.
    if (m_Stack.Top().IsEmpty()) {
        return;
    }
    m_Stack.returning = true;
    m_Stack.recording = false;
    // Rewound so that the saved records are read from the first one again.
    m_Stack.GetPrevious().readCursor = 0;
    m_Root.ChangeScreen(m_Stack.Top().screenId, m_Transition, true, false);
    // The entry goes whether or not the change worked, so a dead entry cannot block going back.
    m_Stack.Pop();
}

bool ScreenChangeRequest::Execute()
{
    return CGUICommandHandler::Instance().AddCommand(
        std::make_shared<ScreenChangeCommand>(m_ScreenId, m_Transition, nullptr, false, m_Changer));
}

bool CallbackScreenChangeRequest::Execute()
{
    return CGUICommandHandler::Instance().AddCommand(
        std::make_shared<ScreenChangeCommand>(m_ScreenId, 0, m_Completion, true, m_Changer));
}

int PreviousScreenRequest::Execute(uint8_t transition, ScreenChangerAbs* changer)
{
    ScreenChangerAbs* root = changer != nullptr ? changer : ScreenChangerAbs::FromRunner();
    if (root == nullptr || root->GetPreviousScreenStack().Top().IsEmpty()) {
        return EmptyStack;
    }
    return CGUICommandHandler::Instance().AddCommand(std::make_shared<PreviousScreenCommand>(
               root->GetPreviousScreenStack(), transition, *root))
               ? 1
               : 0;
}
