#include <startup/ProgramRunnerServices.h>

#include <app/PrinterAbs.h>

#include <startup/ProgramControlServices.h>
#include <startup/ProgramScreenHost.h>
#include <startup/ProgramSpecialFunctions.h>
#include <startup/ProgramUserServices.h>
#include <startup/RunModeFactory.h>
#include <startup/RuntimeScriptHost.h>
#include <startup/ScreenOverlays.h>

#include <app/Runtime.h>
#include <app/TouchManager.h>
#include <controls/Dialogs.h>
#include <controls/KeyboardHost.h>
#include <controls/SystemMessageDisplay.h>
#include <project/SystemMessageXmlReader.h>
#include <runner/RootVisualizationAbs.h>
#include <services/DeferredCallQueue.h>
#include <services/SystemMessageView.h>
#include <sf/Confirmation.h>
#include <sf/Factory.h>
#include <visualization/RootKeyboardHost.h>
#include <visualization/RootVisualization.h>
#include <visualization/RuntimeRecipeControlServices.h>
#include <visualization/RuntimeTimeoutActions.h>
#include <visualization/RuntimeVisualizationServices.h>

#include <eventlog/HalyardLogServer.h>
#include <graphs/GraphBlockManager.h>
#include <graphs/GraphBlocksLoad.h>
#include <users/UserManagement.h>

#include <kit/GUI.h>

namespace {

RootVisualization* RootOf(RootVisualizationAbs* root)
{
    auto* source = dynamic_cast<ScreenChangerSourceAbs*>(root);
    return source != nullptr ? dynamic_cast<RootVisualization*>(source->GetScreenChanger())
                             : nullptr;
}

} // namespace

ProgramRunnerServices::ProgramRunnerServices(Runtime& runtime, Startup::RuntimeScriptHost* scripts,
                                             RootFrontScreen::Capture capture,
                                             std::function<void(bool)> showWindowFrame)
    : RuntimeRunnerServices(runtime), m_Runtime(runtime), m_Scripts(scripts),
      m_FrontScreen([] { return RootVisualization::Instance(); }, std::move(capture)),
      m_ShowWindowFrame(std::move(showWindowFrame)),
      m_Controls(std::make_unique<Startup::ProgramControlServices>(runtime)),
      m_ScreenHost(std::make_unique<Startup::ProgramScreenHost>())
{
    Project::SystemMessageXmlReader::Install();
    Users::UserManagement::Instance()->SetServices(
        std::make_shared<Startup::ProgramUserServices>(&runtime));
    if (Tiller::Utility::DeferredCallQueue* queue = m_Runtime.GetDeferredCallQueue()) {
        Startup::InstallDeferredCalls(*queue);
    }
    // The calls act on the screens: they wait while there is no root visualization.
    m_Runtime.SetDeferredCallReadyCheck([] { return RootVisualization::Instance() != nullptr; });
    // The scripts' recipe loads go through a recipe control shown for the recipe.
    if (m_Scripts != nullptr)
        m_Scripts->SetRecipeControls(&m_FrontScreen);
}

ProgramRunnerServices::~ProgramRunnerServices()
{
    Detach();
}

void ProgramRunnerServices::Detach()
{
    if (m_Scripts != nullptr)
        m_Scripts->SetRecipeControls(nullptr);
    m_Controls->SetMessageView(nullptr);
    m_Overlays.reset();
    m_ScreenHost.reset();
    if (!m_Attached) {
        return;
    }
    m_Attached = false;
    // A logout still to come (user management ends with the program) writes the user tags and
    // logs; the runner GUI and the runtime's configuration are not reached any more.
    if (Users::UserManagement::Exists()) {
        Users::UserManagement::Instance()->SetServices(
            std::make_shared<Startup::ProgramUserServices>());
    }
    m_Runtime.SetDeferredCallReadyCheck(nullptr);
    if (Tiller::Utility::DeferredCallQueue* queue = m_Runtime.GetDeferredCallQueue()) {
        Startup::RemoveDeferredCalls(*queue);
    }
}

std::unique_ptr<RootVisualizationAbs> ProgramRunnerServices::CreateRootVisualization(CGUI& root)
{
    m_Root = &root;
    const std::shared_ptr<Factory::Base> factory = m_Runtime.GetFactory();
    m_Media = factory ? factory->CreateMediaFactory() : nullptr;
    return CreateRuntimeRootVisualization(root, m_Runtime, m_Media.get());
}

void ProgramRunnerServices::InitSystemMessageView(RootVisualizationAbs*)
{
    m_Controls->SetMessageView(nullptr);
    m_Overlays.reset();
    if (m_Root != nullptr) {
        m_Overlays = std::make_unique<Startup::ScreenOverlays>(*m_Root, m_Runtime);
        m_Controls->SetMessageView(&m_Overlays->GetMessageDisplay());
    }
}

void ProgramRunnerServices::ShowSystemMessage(int number, const std::string& text,
                                              bool informational, SystemMessage::Action action)
{
    SystemMessageView::Instance().Post(number, text, informational, action);
}

// The runner GUI is going: its overlays go, and so do the deferred calls that act on it (the
// runtime may go before this object).
void ProgramRunnerServices::StartGraphBlocks()
{
    if (Graphs::GraphBlockManager* blocks = m_Runtime.GetGraphBlockManager())
        blocks->StartThreads();
}

void ProgramRunnerServices::StopGraphBlocks()
{
    if (Graphs::GraphBlockManager* blocks = m_Runtime.GetGraphBlockManager())
        blocks->StopThreads();
}

void ProgramRunnerServices::DestroySystemMessageView()
{
    Detach();
    SystemMessageView::Destroy();
}

// The log server is made with the project load; without one (a run mode that has none) the event
// log stays off.
void ProgramRunnerServices::InitLogServer()
{
    if (HalyardLogServer* server = HalyardLogServer::Instance()) {
        server->Init();
    }
}

void ProgramRunnerServices::FlushLogServer(bool force)
{
    if (HalyardLogServer* server = HalyardLogServer::Instance()) {
        server->Flush(force);
    }
}

void ProgramRunnerServices::LogShutDown(bool runtimeClosed)
{
    if (HalyardLogServer* server = HalyardLogServer::Instance()) {
        server->LogShutDown(runtimeClosed);
    }
}

// A graph block whose archive name was entered asks the registry's confirmation (0xFF00), which
// opens the block's dialog for load, save-as and delete before the job runs.
void ProgramRunnerServices::ConfirmArchiveActions(
    const std::shared_ptr<SF::SpecialFunctions>& registry)
{
    Graphs::GraphBlockManager* blocks = m_Runtime.GetGraphBlockManager();
    auto* host =
        blocks != nullptr ? dynamic_cast<Graphs::RuntimeGraphHost*>(&blocks->Host()) : nullptr;
    if (host == nullptr)
        return;
    host->SetConfirmFunction(
        [weak = std::weak_ptr(registry)](std::uint16_t block, std::uint16_t action) {
            if (const std::shared_ptr<SF::SpecialFunctions> functions = weak.lock())
                functions->Execute(Graphs::ArchiveAction::Confirm,
                                   SF::Param::FromNumberAndText(block, ""),
                                   SF::Param::FromNumberAndText(action, ""), SF::Caller::Runtime,
                                   SF::SpecialFunctions::ScreenValue);
        });
}

// The logout slot counts the logged-in user's logout time and logs the user out automatically;
// the display time-out goes to the touch manager.
std::unique_ptr<Tiller::Utility::TimeoutThread>
ProgramRunnerServices::CreateTimeoutThread(RootVisualizationAbs*)
{
    Runtime& runtime = m_Runtime;
    RuntimeTimeoutActions::Hooks hooks;
    hooks.logoutSeconds = &Startup::ProgramUserServices::LogoutSeconds;
    hooks.logout = [] {
        if (Users::UserManagement::Exists())
            Users::UserManagement::Instance()->Logout(false, true);
    };
    hooks.displayTimeout = [&runtime] {
        if (TouchManager* touch = runtime.GetTouchManager())
            touch->DisplayTimeout();
    };
    return MakeRuntimeTimeoutThread(std::move(hooks));
}

std::shared_ptr<SpecialFunctionRegistryAbs>
ProgramRunnerServices::CreateSpecialFunctions(RootVisualizationAbs* rootVisualization)
{
    const std::shared_ptr<Factory::Base> factory = m_Runtime.GetFactory();
    if (!factory)
        return RuntimeRunnerServices::CreateSpecialFunctions(rootVisualization);
    // The keyboard and dialog functions reach the root's keyboards through a keyboard host over
    // it; without a root they find no keyboard open.
    std::unique_ptr<SF::KeyboardHostAbs> host;
    if (RootVisualization* root = RootOf(rootVisualization))
        host = std::make_unique<RootKeyboardHost>(*root);
    const std::shared_ptr<SF::Factory> functions = factory->CreateSFFactory();
    functions->SetFrontScreen(&m_FrontScreen);
    functions->SetShowWindowFrame(m_ShowWindowFrame);
    functions->SetUserDialogs(&m_Controls->GetUserDialogs());
    functions->SetScripts(&m_Controls->GetScripts());
    std::shared_ptr<SF::SpecialFunctions> registry =
        functions->Create(nullptr, &m_Runtime, nullptr, host.get());
    if (!registry)
        return nullptr;
    ConfirmArchiveActions(registry);
    // A recipe control's name input is confirmed through the registry's pending request.
    if (auto* recipes = dynamic_cast<RecipeControlSourceAbs*>(rootVisualization)) {
        RuntimeRecipeControlServices& services = recipes->GetRecipeControlServices();
        services.SetConfirmation(SF::RegistryConfirmation(registry, services.GetKeyboards()));
    }
    return std::make_shared<ProgramSpecialFunctions>(
        std::move(registry), m_Scripts, std::move(host), m_Runtime.GetControlStatusService());
}

void ProgramRunnerServices::OpenDefaultPrinter()
{
    if (Tiller::Print::PrinterAbs* printer = m_Runtime.GetPrinter())
        printer->OpenDefaultPrinter();
}

double ProgramRunnerServices::GetPrinterFontScale() const
{
    const Tiller::Print::PrinterAbs* printer = m_Runtime.GetPrinter();
    return printer != nullptr ? printer->GetPrintFontScale() : 1.0;
}
