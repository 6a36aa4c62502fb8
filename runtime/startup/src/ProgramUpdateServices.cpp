#include <startup/ProgramUpdateServices.h>

#include <render/GraphicsFacade.h>
#include <scripts/ScriptInputTags.h>

namespace Startup {

ProgramUpdateServices::ProgramUpdateServices()
{
    Tag::UpdateServicesAbs::Install(this);
}

ProgramUpdateServices::~ProgramUpdateServices()
{
    if (Tag::UpdateServicesAbs::Instance() == this) {
        Tag::UpdateServicesAbs::Install(nullptr);
    }
}

// Before the renderer starts and after it ends there is nothing to switch.
void ProgramUpdateServices::SuspendRefresh()
{
    if (Rnd::GraphicsFacade::IsInstalled()) {
        Rnd::GraphicsFacade::Gfx().SuspendRefresh();
    }
}

void ProgramUpdateServices::ResumeRefresh()
{
    if (Rnd::GraphicsFacade::IsInstalled()) {
        Rnd::GraphicsFacade::Gfx().ResumeRefresh();
    }
}

void ProgramUpdateServices::AddScriptInputTag(DataModel::DataAbs* data)
{
    Scripting::ScriptInputTags::Instance().Add(data);
}

} // namespace Startup
