#include <visualization/RuntimeTimeoutActions.h>

#include <visualization/RootVisualization.h>

#include <controls/GuiCommands.h>

#include <kit/GUICommand.h>

#include <memory>

namespace {

void Post(std::function<void()> call)
{
    if (call) {
        CGUICommandHandler::Instance().AddCommand(
            std::make_shared<Controls::CallbackCommand>(std::move(call), 0));
    }
}

struct ActionsHolder
{
    explicit ActionsHolder(RuntimeTimeoutActions::Hooks hooks) : actions(std::move(hooks)) {}
    RuntimeTimeoutActions actions;
};

// The actions come first among the bases, so they exist before the thread reads them and go
// only after it has ended.
class OwningTimeoutThread final : private ActionsHolder, public Tiller::Utility::TimeoutThread
{
public:
    explicit OwningTimeoutThread(RuntimeTimeoutActions::Hooks hooks)
        : ActionsHolder(std::move(hooks)), TimeoutThread(actions)
    {}
    ~OwningTimeoutThread() override { Stop(); }
};

} // namespace

std::unique_ptr<Tiller::Utility::TimeoutThread>
MakeRuntimeTimeoutThread(RuntimeTimeoutActions::Hooks hooks)
{
    return std::make_unique<OwningTimeoutThread>(std::move(hooks));
}

uint32_t RuntimeTimeoutActions::LogoutTimeSeconds()
{
    return m_Hooks.logoutSeconds ? m_Hooks.logoutSeconds() : 0;
}

void RuntimeTimeoutActions::PostLogout()
{
    Post(m_Hooks.logout);
}

// The root is looked up when the command runs: it may have gone since the time-out fired.
void RuntimeTimeoutActions::PostShowScreenSaver()
{
    Post([] {
        if (RootVisualization* root = RootVisualization::Instance()) {
            root->ScreenTimeoutExpired();
        }
    });
}

void RuntimeTimeoutActions::PostLeaveScreenSaver()
{
    Post([] {
        if (RootVisualization* root = RootVisualization::Instance()) {
            root->ScreenTimeoutAcknowledged();
        }
    });
}

void RuntimeTimeoutActions::PostDisplayTimeout()
{
    Post(m_Hooks.displayTimeout);
}
