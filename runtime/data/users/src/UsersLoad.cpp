#include <users/UsersLoad.h>

#include <users/UserFile.h>
#include <users/UserGroups.h>
#include <users/UserList.h>
#include <users/UserManagement.h>

#include <app/Runtime.h>
#include <project/ProjectHeader.h>

namespace Users {

void AttachUserManagement(Runtime& runtime)
{
    UserManagement::Instance()->Attach(runtime);
}

bool ReadUsers(Runtime& runtime, Project::SectionStream& stream,
               const Project::ProjectHeader& header, Tag::ValueManager& values)
{
    const std::uint32_t settings = header.U32(SettingsOffsetField);
    const std::uint32_t dynamic = header.U32(DynamicPasswordsOffsetField);
    const std::uint32_t groups = header.U32(GroupsOffsetField);
    if (settings == 0 && dynamic == 0 && groups == 0) {
        return true;
    }
    UserManagement* management = UserManagement::Instance();
    if (management->GetUsers() == nullptr) {
        management->Attach(runtime);
    }
    if (!management->ReadSettings(stream, settings, values)) {
        return false;
    }
    const auto text = [&runtime](std::uint32_t id) { return runtime.GetText(id); };
    if (!management->GetGroups()->ReadFromProject(stream, groups, values, text)) {
        return false;
    }
    UserList* users = management->GetUsers();
    users->SetProjectFilePath(runtime.GetProjectFilePath());
    users->LoadUsers(runtime.GetServiceView());
    if (dynamic != 0) {
        users->ReadDynamicPasswordSettings(stream, dynamic, values);
    }
    return true;
}

void DestroyUserManagement()
{
    UserManagement::DestroyInstance();
    UserFile::DestroyInstance();
}

} // namespace Users
