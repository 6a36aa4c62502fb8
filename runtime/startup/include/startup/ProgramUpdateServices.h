// What a value change delivered to the GUI thread touches besides its observer in a running
// program: the renderer's refresh switch and the scripts' set of changed inputs. Installed for
// the tag model's update observers while it lives.
#pragma once

#include <tags/UpdateObserver.h>

namespace Startup {

class ProgramUpdateServices final : public Tag::UpdateServicesAbs
{
public:
    ProgramUpdateServices();
    // Withdraws itself, unless another has been installed since.
    ~ProgramUpdateServices() override;
    ProgramUpdateServices(const ProgramUpdateServices&) = delete;
    ProgramUpdateServices& operator=(const ProgramUpdateServices&) = delete;

    void SuspendRefresh() override;
    void ResumeRefresh() override;
    void AddScriptInputTag(DataModel::DataAbs* data) override;
};

} // namespace Startup
