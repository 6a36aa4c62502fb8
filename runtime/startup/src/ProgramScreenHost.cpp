#include <startup/ProgramScreenHost.h>

#include <controls/ScreenChangeRequest.h>
#include <visualization/RootVisualization.h>

namespace Startup {

ProgramScreenHost::ProgramScreenHost() : m_Previous(Alarm::ScreenHostAbs::Instance())
{
    Alarm::ScreenHostAbs::Install(this);
}

ProgramScreenHost::~ProgramScreenHost()
{
    if (Alarm::ScreenHostAbs::Instance() == this) {
        Alarm::ScreenHostAbs::Install(m_Previous);
    }
}

std::optional<std::uint16_t> ProgramScreenHost::GetCurrentScreen() const
{
    const RootVisualization* root = RootVisualization::Instance();
    if (root == nullptr) {
        return std::nullopt;
    }
    const std::int32_t shown = root->GetCurrentScreenId();
    if (shown < 0 || shown >= RootVisualization::NoScreen) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(shown);
}

void ProgramScreenHost::QueueScreenChange(std::uint16_t screenId, std::function<void()> completion)
{
    if (!CallbackScreenChangeRequest(screenId, completion).Execute() && completion) {
        completion();
    }
}

} // namespace Startup
