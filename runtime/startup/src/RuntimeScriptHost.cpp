#include <startup/RuntimeScriptHost.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <controls/ItemActions.h>
#include <controls/KitCommands.h>
#include <eventlog/HalyardLogServer.h>
#include <kit/GUICommand.h>
#include <manager/CommunicationProxy.h>
#include <platform/Clock.h>
#include <recipes/Recipe.h>
#include <recipes/RecipeDescriptor.h>
#include <recipes/RecipeManager.h>
#include <runner/RunnerGUI.h>
#include <scripts/ScriptInputTags.h>
#include <services/DeferredCallQueue.h>
#include <services/LogSetup.h>
#include <sf/FrontScreen.h>
#include <sf/RecipeControlHost.h>
#include <sf/SpecialFunctions.h>
#include <tags/PlcAccess.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>
#include <users/User.h>
#include <users/UserGroups.h>
#include <users/UserList.h>
#include <users/UserManagement.h>
#include <visualization/RootVisualization.h>

#include <exception>

namespace Startup {

namespace {

using Users::User;
using Users::UserGroups;
using Users::UserList;
using Users::UserManagement;

// The command action that opens the password-change dialog.
constexpr std::uint16_t PasswordChangeCommand = 1340;

UserList* UserListOf()
{
    UserManagement* management = UserManagement::Instance();
    return management != nullptr ? management->GetUsers() : nullptr;
}

} // namespace

RuntimeScriptHost::RuntimeScriptHost(Runtime& runtime) : m_Runtime(runtime) {}

RuntimeScriptHost::~RuntimeScriptHost() = default;

void RuntimeScriptHost::SetSpecialFunctions(std::shared_ptr<SF::SpecialFunctions> functions)
{
    m_Functions = std::move(functions);
}

Tag::Value* RuntimeScriptHost::FindTag(std::uint32_t id)
{
    Tag::ValueManager* values = Tag::ValueManager::Instance();
    return values != nullptr ? values->Find(id) : nullptr;
}

std::string RuntimeScriptHost::GetProjectText(std::uint32_t id)
{
    return m_Runtime.GetText(id);
}

std::string RuntimeScriptHost::GetLanguageText(Scripting::TextTable table, std::uint32_t id)
{
    const RunnerGUI* runner = RunnerGUI::Instance();
    if (runner == nullptr) {
        return {};
    }
    switch (table) {
    case Scripting::TextTable::Error:
        return runner->GetErrorText(id);
    case Scripting::TextTable::Help:
        return runner->GetHelpText(id);
    case Scripting::TextTable::Standard:
        break;
    }
    return runner->GetText(id);
}

void RuntimeScriptHost::SuspendAppStateSave()
{
    if (ConfigurationAbs* configuration = m_Runtime.GetConfiguration()) {
        configuration->HoldSaving();
    }
}

void RuntimeScriptHost::ResumeAppStateSave()
{
    if (ConfigurationAbs* configuration = m_Runtime.GetConfiguration()) {
        configuration->ResumeSaving();
    }
}

bool RuntimeScriptHost::GetSyncStatus()
{
    const Tag::Value* status = m_Runtime.GetAllSynchronisedValue();
    return status != nullptr && status->AsBool();
}

Tiller::Utility::LocalDateTime RuntimeScriptHost::Now()
{
    Tiller::Utility::LocalDateTime now;
    now.Read();
    return now;
}

std::uint32_t RuntimeScriptHost::TickMs()
{
    return Platform::Clock().TickMs();
}

void RuntimeScriptHost::ExecuteSpecialFunction(std::uint16_t id, const SF::Param& first,
                                               const SF::Param& second, SF::Caller caller,
                                               std::uint16_t value)
{
    if (!m_Functions) {
        HALYARD_LOG(kc::Logger::Log::Warning, "Scripts")
            << "Special function " << SF::SpecialFunctions::IdText(id)
            << " called by a script: no special functions in this process" << std::endl;
        return;
    }
    m_Functions->Execute(id, first, second, caller, value);
}

bool RuntimeScriptHost::WithRecipe(std::uint16_t recipe, bool load, std::int32_t entry)
{
    RecipeManager* manager = m_Runtime.GetRecipeManager();
    if (manager == nullptr) {
        return false;
    }
    bool ok = false;
    if (Recipe* opened = manager->AcquireRecipe(recipe)) {
        ok = load ? opened->LoadEntry(entry, true) : opened->WriteEntry(entry, Recipe::SaveTags);
    }
    manager->ReleaseRecipe(recipe);
    return ok;
}

SF::RecipeControlAbs* RuntimeScriptHost::ShownRecipeControl(std::uint16_t recipe)
{
    RecipeManager* manager = m_Runtime.GetRecipeManager();
    const RecipeDescriptor* descriptor = manager != nullptr && m_RecipeControls != nullptr
                                             ? manager->FindDescriptor(recipe)
                                             : nullptr;
    return descriptor != nullptr ? m_RecipeControls->FindRecipeControl(descriptor->GetId())
                                 : nullptr;
}

bool RuntimeScriptHost::LoadRecipeEntry(std::uint16_t recipe, std::uint32_t entry)
{
    // A recipe control showing the recipe loads it itself, so that its list follows.
    if (SF::RecipeControlAbs* control = ShownRecipeControl(recipe)) {
        return control->LoadEntry(static_cast<std::int32_t>(entry), true);
    }
    return WithRecipe(recipe, true, static_cast<std::int32_t>(entry));
}

bool RuntimeScriptHost::LoadRecipeSelectedEntry(std::uint16_t recipe)
{
    if (SF::RecipeControlAbs* control = ShownRecipeControl(recipe)) {
        Recipe* shown = control->GetRecipe();
        return shown != nullptr && shown->LoadEntry(control->GetCursorLine(), true);
    }
    // Without a control nothing is selected: the first entry loads.
    return WithRecipe(recipe, true, 0);
}

bool RuntimeScriptHost::WriteRecipeEntry(std::uint16_t recipe, std::uint32_t entry)
{
    return WithRecipe(recipe, false, static_cast<std::int32_t>(entry));
}

std::uint32_t RuntimeScriptHost::GetRecipeCurrentEntry(std::uint16_t recipe)
{
    RecipeManager* manager = m_Runtime.GetRecipeManager();
    const RecipeDescriptor* descriptor =
        manager != nullptr ? manager->FindDescriptor(recipe) : nullptr;
    // The entry that loads and writes remember (kept across restarts); none without the recipe.
    return descriptor != nullptr ? static_cast<std::uint32_t>(descriptor->GetSelectedEntry())
                                 : 0xFFFFFFFF;
}

bool RuntimeScriptHost::TakeRecipeLoadedMark(std::uint16_t recipe)
{
    RecipeManager* manager = m_Runtime.GetRecipeManager();
    RecipeDescriptor* descriptor = manager != nullptr ? manager->FindDescriptor(recipe) : nullptr;
    return descriptor != nullptr && descriptor->TakeEntryLoaded();
}

void RuntimeScriptHost::ReadTagNow(Tag::Value& value)
{
    Tag::PlcAccess::Instance().ReadValue(&value);
}

void RuntimeScriptHost::WriteTagNow(Tag::Value& value)
{
    Tag::PlcAccess::Instance().WriteValue(&value);
}

bool RuntimeScriptHost::InputTagChanged(const Tag::Value& value)
{
    return Scripting::ScriptInputTags::Instance().Contains(value);
}

void RuntimeScriptHost::StartErrorRefresh()
{
    Tag::PlcAccess& access = Tag::PlcAccess::Instance();
    const std::uint8_t count = m_Runtime.GetCommunicationCount();
    for (std::uint8_t i = 0; i < count; ++i) {
        try {
            access.StartErrorRefresh(access.GetCommunication(i), [](bool) {});
        } catch (const std::exception& error) {
            // A communication that the project names but the load did not make.
            HALYARD_LOG(kc::Logger::Log::Warning, "Scripts")
                << "Error refresh of communication " << static_cast<int>(i) << ": " << error.what()
                << std::endl;
        }
    }
}

void RuntimeScriptHost::ExecuteOnAll()
{
    Tag::PlcAccess::Instance().ExecuteOnAll();
}

void RuntimeScriptHost::ExecuteOnAllOther()
{
    Tag::PlcAccess::Instance().ExecuteOnAllOther();
}

std::uint8_t RuntimeScriptHost::GetNumberOfCommunications()
{
    return Tag::PlcAccess::Instance().GetNumberOfCommunications();
}

void RuntimeScriptHost::PriorityReadSync(std::uint8_t index, const std::vector<Tag::Value*>& values)
{
    kc::Core::DataList list;
    for (Tag::Value* value : values) {
        list.push_back(value->GetData());
    }
    Tag::PlcAccess::Instance().PriorityReadSync(index, list);
}

int RuntimeScriptHost::GetLogMode()
{
    const HalyardLogServer* log = HalyardLogServer::Instance();
    return log != nullptr ? log->GetSuppressionLevel() : 0;
}

void RuntimeScriptHost::SetLogMode(int mode)
{
    if (HalyardLogServer* log = HalyardLogServer::Instance()) {
        log->SetSuppressionLevel(mode);
    }
}

std::uint16_t RuntimeScriptHost::GetCurrentScreenId()
{
    const RootVisualization* root = RootVisualization::Instance();
    return root != nullptr ? static_cast<std::uint16_t>(root->GetCurrentScreenId()) : 0xFFFF;
}

void RuntimeScriptHost::ChangeScreen(std::uint16_t id, std::uint8_t transition)
{
    RootVisualization* root = RootVisualization::Instance();
    if (root == nullptr) {
        return;
    }
    if (root->IsChangeInProgress()) {
        root->SetPendingScreenChange(id);
    } else {
        root->QueueScreenChange(id, transition);
    }
}

void RuntimeScriptHost::ClosePopupsIfOpen()
{
    RootVisualization* root = RootVisualization::Instance();
    if (root != nullptr && root->HasPopup()) {
        root->CloseAllPopups();
    }
}

void RuntimeScriptHost::OpenDialogScreen(std::uint16_t id, std::uint8_t edge, bool slideOver,
                                         bool dim)
{
    if (RootVisualization* root = RootVisualization::Instance()) {
        root->OpenSlideInPanelById(id, edge, slideOver, dim, nullptr);
    }
}

void RuntimeScriptHost::CloseDialogScreen()
{
    if (RootVisualization* root = RootVisualization::Instance()) {
        root->CloseSlideInPanel(true);
    }
}

// Placed by the centre code 5 at x, y; a fixed pop-up cannot be moved, a single-instance one
// replaces the top pop-up.
void RuntimeScriptHost::OpenPopupScreen(std::uint16_t id, std::uint16_t x, std::uint16_t y,
                                        bool fixed, bool modalBackground, bool singleInstance)
{
    RootVisualization* root = RootVisualization::Instance();
    if (root == nullptr) {
        return;
    }
    RootVisualization::PopupScreenRequest request;
    request.placement.code = 5;
    request.placement.fixed = fixed;
    request.placement.byAlignment = true;
    request.singleInstance = singleInstance;
    request.modalBackground = modalBackground;
    // Coordinates are signed 16-bit numbers.
    request.x = static_cast<float>(static_cast<std::int16_t>(x));
    request.y = static_cast<float>(static_cast<std::int16_t>(y));
    root->OpenPopupScreen(id, request);
}

void RuntimeScriptHost::PostConversionRedraw()
{
    if (Tiller::Utility::DeferredCallQueue* queue = m_Runtime.GetDeferredCallQueue()) {
        queue->Post(Tiller::Utility::DeferredCallQueue::UpdateCurrentScreen, nullptr, 0);
    }
}

void RuntimeScriptHost::UserLogin(const std::string& name, const std::string& password)
{
    UserManagement* management = UserManagement::Instance();
    if (management == nullptr) {
        return;
    }
    // A refused log-in leaves whoever was logged in; the dialog is his no more than before.
    if (!management->Login(name, password)) {
        return;
    }
    UserList* users = management->GetUsers();
    if (users == nullptr || !users->IsPasswordChangeDue(users->CurrentUser())) {
        return;
    }
    // The new password is asked for at once, as after a log-in through the dialog. The dialog
    // opens in the next command pass, not in the middle of the running script.
    management->SetUserNameText(name);
    CGUICommandHandler::Instance().AddCommand(std::make_shared<Controls::ActionCommand>(
        std::make_unique<Controls::CommandAction>(PasswordChangeCommand)));
}

bool RuntimeScriptHost::GroupExists(const std::string& group)
{
    UserManagement* management = UserManagement::Instance();
    const UserGroups* groups = management != nullptr ? management->GetGroups() : nullptr;
    return groups != nullptr && groups->FindByName(group) != nullptr;
}

void RuntimeScriptHost::CreateUser(const std::string& name, const std::string& password,
                                   const std::string& group)
{
    UserManagement* management = UserManagement::Instance();
    UserList* users = UserListOf();
    const UserGroups* groups = management != nullptr ? management->GetGroups() : nullptr;
    if (users != nullptr && groups != nullptr) {
        users->CreateUser(name, password, groups->FindByName(group));
    }
}

std::string RuntimeScriptHost::GetCurrentUser()
{
    const UserList* users = UserListOf();
    const User* current = users != nullptr ? users->CurrentUser() : nullptr;
    return current != nullptr ? current->name : std::string();
}

bool RuntimeScriptHost::CheckCredentials(const std::string& name, const std::string& password)
{
    UserManagement* management = UserManagement::Instance();
    return management != nullptr && management->CheckCredentials(name, password) != nullptr;
}

bool RuntimeScriptHost::UserExists(const std::string& name)
{
    const UserList* users = UserListOf();
    return users != nullptr && users->FindUser(name) != nullptr;
}

void RuntimeScriptHost::ChangePassword(const std::string& name, const std::string& password,
                                       bool rightsChecked)
{
    UserList* users = UserListOf();
    if (User* user = users != nullptr ? users->FindUser(name) : nullptr) {
        users->ChangePassword(user, password, rightsChecked);
    }
}

} // namespace Startup
