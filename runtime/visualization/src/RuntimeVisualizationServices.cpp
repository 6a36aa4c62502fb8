/*
 * Builds the root visualization for a runtime and connects it with the resource manager, the item
 * factory and the runtime's data. CreateRuntimeRootVisualization makes a RuntimeRoot, whose
 * constructor fills the factory, initialises the manager, installs the control services and leaves
 * the start screen pending. From then on the root asks for screens and system values through
 * RuntimeVisualizationServices, while the manager and the controls reach the root through
 * RuntimeRoot. The kit may delete the root first, so RuntimeRoot finds it through a handle. Both
 * the declaration order and the order of the setup calls matter.
 */
#include <visualization/RuntimeVisualizationServices.h>

#include <app/PrinterAbs.h>
#include <controls/PrinterActions.h>

#include <visualization/PopupServices.h>
#include <visualization/RootKeyboardHost.h>
#include <visualization/RootVisualization.h>
#include <visualization/RuntimeAlarmListHost.h>
#include <visualization/RuntimeHelpSources.h>
#include <visualization/RuntimeImageSet.h>
#include <visualization/RuntimeListBoxServices.h>
#include <visualization/RuntimeRecipeControlServices.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <controls/ControlServices.h>
#include <controls/ScreenHistoryPositions.h>
#include <controls/TouchGestureDistributor.h>
#include <items/ControlFactory.h>
#include <items/GraphItems.h>
#include <items/MediaFactory.h>
#include <platform/Clock.h>
#include <resources/ItemListLoader.h>
#include <resources/ResourceManager.h>
#include <runner/RunnerGUI.h>
#include <runner/TouchGestures.h>
#include <screens/PopupWindow.h>
#include <scripts/ScriptsAbs.h>
#include <services/SystemMessages.h>
#include <services/TimeoutThread.h>
#include <tags/ControlStatusService.h>
#include <tags/SystemValues.h>
#include <tags/TagUsageRegistry.h>
#include <tags/Value.h>
#include <util/StringMap.h>

#include <kit/GUICommand.h>

#include <algorithm>
#include <limits>

namespace {

// Turns the exception for an unknown id into null, so that callers can treat a system value the
// project lacks as optional.
Tag::Value* FindValue(const Runtime& runtime, uint32_t id)
{
    try {
        return runtime.GetSystemValue(id);
    } catch (const UnkownSystemValueID&) {
        return nullptr;
    }
}

// Runs its call in the kit's next command pass.
class CallCommand final : public CGUICommand
{
public:
    explicit CallCommand(std::function<void()> call) : m_Call(std::move(call)) {}
    // The call must hold a function, since running an empty std::function throws.
    void Do() override { m_Call(); }

private:
    std::function<void()> m_Call;
};

// Exclusive upper bound for the start screen: 64999 can still be chosen, 65000 cannot.
constexpr uint16_t LastScreenId = 65000;

// Owns the services beside the root: the root is a kit child and goes with its kit parent's
// children or with this owner, whichever comes first. The resource manager loads the screens
// into the root and goes with it.
class RuntimeRoot final : public RootVisualizationAbs,
                          public ScreenChangerSourceAbs,
                          public Resource::ResourceRootAbs,
                          public PopupServicesAbs,
                          public RecipeControlSourceAbs
{
public:
    // Members are built in the order of their declaration, not of this list. The root needs
    // m_Services to be complete, and the handle and m_Controls need the root. The constructor body
    // then relies on all of them.
    RuntimeRoot(CGUICompositeObject& parent, Runtime& runtime, uint32_t overlapCheck,
                Items::MediaFactoryAbs* media)
        : m_Runtime(runtime), m_Gestures(TouchGestureMessages::Instance()),
          m_ImageSet(runtime, KitImagesOf(parent)), m_HelpSources(runtime), m_Services(runtime),
          m_Root(new RootVisualization(&parent, m_Services, overlapCheck)),
          m_Handle(m_Root->GetHandle()), m_Controls(*m_Root)
    {
        Items::InstallGraphRuntime(&runtime);
        // Set before any screen is loaded, so that help screens find the factory; null is allowed
        // and means no videos.
        m_HelpSources.SetMediaFactory(media);
        if (media != nullptr)
            media->Register(m_Factory, runtime);
        // Registers the creators and initialises the manager. It has to come before the start
        // screen is requested, as loading a screen needs both.
        InitResources(runtime);
        m_Root->SetPopupServices(this);
        m_Root->SetHelpScreenLookup([&runtime](uint16_t help, int32_t current) {
            return HelpScreenOf(runtime, help, current);
        });
        // Must follow the construction of m_Controls, whose address becomes the global
        // visualization service; the destructor takes it back.
        InstallControlServices(&m_Controls);
        // The manager holds the loaded screens, kit children of the root: it goes first.
        m_Root->SetOnDestroy([] { Resource::Manager::Destroy(); });
        // NoScreen means the project has no screen file with an id below 65000; the root then
        // starts with no change pending.
        const uint16_t start = StartScreenOf(runtime);
        if (start != RootVisualization::NoScreen) {
            m_Root->SetPendingScreenChange(start);
        }
    }
    ~RuntimeRoot() override
    {
        // Taken back only while it is still this object's own, so that a service installed by
        // someone else in the meantime survives.
        if (Controls::GetServices().visualization == &m_Controls) {
            InstallControlServices(nullptr);
        }
        // Root() is null if the kit parent has already deleted the root, and deleting null does
        // nothing. Otherwise the root goes here, in the body, while the factory, the image set and
        // the services its screens use still exist.
        delete Root();
        // Comes after the root, so the graph items can still reach the runtime while their screens
        // are destroyed.
        Items::InstallGraphRuntime(nullptr);
    }

    // PopupServicesAbs
    Screens::ScreenAbs* GetCachedPopup(uint16_t id, uint8_t valueKind) override
    {
        // Asks the manager, whereas LoadPopupFile reads the file anew and builds the window into
        // the parent it is given.
        return Resource::Manager::Instance().GetKeyboard(id, valueKind);
    }
    Screens::ScreenAbs* LoadPopupFile(uint16_t id, CGUICompositeObject& parent) override
    {
        std::string path;
        return Resource::LoadPopupWindow(id, &parent, m_Runtime.GetScreenFilePath(path, id),
                                         m_Factory, m_Environment, m_Runtime.GetConfiguration(),
                                         &m_Runtime);
    }
    // Also serves the pop-up buttons, which get here through the environment's loadScreen
    // function.
    Screens::ScreenBase* LoadPanelScreen(uint16_t id, CGUICompositeObject& parent) override
    {
        std::string path;
        return Resource::LoadScreenFile(
            id, &parent, m_Runtime.GetScreenFilePath(path, id), m_Factory, m_Environment,
            static_cast<float>(m_Runtime.GetDisplayWidth()),
            static_cast<float>(m_Runtime.GetDisplayHeight()), &m_Runtime);
    }

    bool HasScreenFile(uint16_t id) const override
    {
        // Consults the table only and opens no file; an entry with an empty name counts as no
        // screen.
        return !m_Runtime.GetScreenFileTable().GetView(id).empty();
    }
    bool LoadKeyboardLayout(uint16_t id, uint8_t valueKind, Screens::ScreenBase& keyboard) override
    {
        // Fills a keyboard that already exists instead of returning a new one.
        return Resource::Manager::Instance().LoadKeyboard(id, valueKind, keyboard);
    }
    Screens::ScreenAbs* LoadPassiveScreen(const std::string& path, uint16_t id,
                                          Controls::ControlBase* owner) override
    {
        // The path comes from the caller, so the project's screen file table is not consulted for
        // it.
        return Resource::LoadPassiveScreen(id, path, m_Factory, m_Environment, owner, &m_Runtime);
    }

    // Resource::ResourceRootAbs
    CGUICompositeObject& GetContainer() override { return *m_Root; }
    Screens::ScreenAbs* GetCurrentScreen() const override
    {
        const RootVisualization* root = Root();
        return root != nullptr ? root->GetCurrentScreen() : nullptr;
    }
    uint16_t GetRequestedScreenId() const override
    {
        const RootVisualization* root = Root();
        // While no root exists the answer is NoScreen, the same as for no requested screen.
        return root != nullptr ? root->GetChangingToId() : RootVisualization::NoScreen;
    }
    std::vector<uint16_t> GetScreenHistory() const override
    {
        std::vector<uint16_t> history;
        RootVisualization* root = Root();
        if (root == nullptr) {
            return history;
        }
        // Below the top, most recent first, up to the first empty entry.
        const PreviousScreenStack& stack = root->GetPreviousScreenStack();
        // The stack is a ring, and step 1 would be the top entry, so the walk starts at 2. With a
        // Size of 10 and a top index of 5 it reads 3, 2, 1, 0, 9 and so on to 5, at most nine
        // entries.
        constexpr uint16_t Size = PreviousScreenStack::Size;
        for (uint16_t step = 2; step <= Size; ++step) {
            // Adding Size before subtracting keeps the sum from going negative: a top index of 1
            // at step 2 gives 1 + 10 - 2 = 9.
            const PreviousScreenStack::Entry& entry =
                stack.At(static_cast<uint16_t>((stack.GetTopIndex() + Size - step) % Size));
            if (entry.IsEmpty()) {
                break;
            }
            history.push_back(entry.screenId);
        }
        return history;
    }
    // This and the calls below do nothing, or answer false, once the root has gone; the manager
    // may therefore call them during shutdown.
    void LeaveScreen(Screens::ScreenAbs& screen) override
    {
        if (RootVisualization* root = Root())
            root->LeaveScreen(screen);
    }

    void CloseAllPopups() override
    {
        if (RootVisualization* root = Root())
            root->CloseAllPopups();
    }
    void CloseKeyboard() override
    {
        if (RootVisualization* root = Root())
            root->CloseKeyboard();
    }
    void ClearResources() override
    {
        if (RootVisualization* root = Root())
            root->ClearResources();
    }
    bool IsFrameTimeShown() const override
    {
        const RootVisualization* root = Root();
        return root != nullptr && root->IsFrameTimeShown();
    }
    bool TakeFrameSkip() override
    {
        RootVisualization* root = Root();
        return root != nullptr && root->TakeFrameSkip();
    }

    // Null after the kit has deleted the root, so callers have to test it each time.
    ScreenChangerAbs* GetScreenChanger() const override { return Root(); }

    // Can be dereferenced untested because InitResources creates it before the constructor ends.
    RuntimeRecipeControlServices& GetRecipeControlServices() override { return *m_Recipes; }

private:
    // Goes through the handle because m_Root is not reset when the kit parent deletes the root.
    // Only the constructor and GetContainer use m_Root directly.
    RootVisualization* Root() const { return m_Handle.GetAs<RootVisualization>(); }

    // Screens and keyboards both come from the project's screen files; the keyboards of the
    // system keyboard folder by their ids above 65000.
    // The controls' commands reach the root through their visualization service.
    static void InstallControlServices(Controls::VisualizationAbs* visualization)
    {
        // Reads the whole set, changes one member and writes it back, so the other services stay
        // as they were installed.
        Controls::Services services = Controls::GetServices();
        services.visualization = visualization;
        Controls::SetServices(services);
    }

    void InitResources(Runtime& runtime)
    {
        // The function asks for the root at each use, so the host sees null instead of a dead
        // pointer after the root has gone. The list box and recipe services below get the same
        // kind of function.
        m_AlarmHost = std::make_unique<RuntimeAlarmListHost>(runtime, [this] { return Root(); });
        Items::ListServices lists;
        // A function as well, so the alarm sink is fetched when it is needed and not fixed at this
        // moment.
        lists.alarmService = [&runtime] { return runtime.GetAlarmSink(); };
        lists.alarmHost = m_AlarmHost.get();
        m_ListBoxes = std::make_unique<RuntimeListBoxServices>(runtime, [this] { return Root(); });
        lists.listBoxServices = m_ListBoxes.get();
        // m_Controls serves as the keyboard host here, so this must not run before the constructor
        // body.
        m_Recipes = std::make_unique<RuntimeRecipeControlServices>(
            runtime, [this] { return Root(); }, m_Controls);
        lists.recipeServices = m_Recipes.get();
        // The list holds bare pointers to the services created above; these stay owned by this
        // object and must exist before the creators use them.
        Items::RegisterListCreators(m_Factory, lists);
        Items::RunServices run;
        run.runtime = &runtime;
        // The printer selection of the screens; none where printing is not supported.
        run.printer = dynamic_cast<Controls::PrinterSelectionAbs*>(runtime.GetPrinter());
        run.help = &m_HelpSources;
        // Evaluated when it is called, so a help screen learns which help and which alarm the root
        // is opening at that moment.
        run.helpRequest = [this] {
            const RootVisualization* root = Root();
            return root != nullptr
                       ? Items::HelpRequest{root->GetOpeningHelp(), root->GetOpeningAlarm()}
                       : Items::HelpRequest{};
        };
        // The positions refer to the root's own stack, so they can be created only while a root
        // exists; otherwise the pointer in run is left alone.
        if (RootVisualization* root = Root()) {
            m_SubScreenPositions =
                std::make_unique<Controls::ScreenHistoryPositions>(root->GetPreviousScreenStack());
            run.subScreenPositions = m_SubScreenPositions.get();
        }
        Items::RegisterRunCreators(m_Factory, run);
        // Filled in place because the pop-up and panel loaders of this class use the same member
        // later, besides the loaders handed to the manager below.
        Items::ItemEnvironment& environment = m_Environment;
        environment.formats = &runtime.GetFormatTable();
        environment.projectText = [&runtime](uint32_t id) { return runtime.GetText(id); };
        environment.parameters = runtime.GetParameterList();
        environment.calls = runtime.GetDeferredCallQueue();
        environment.tagIndex = [&runtime](const Tag::Value* value) {
            return runtime.GetTagId(value);
        };
        if (RootVisualization* root = Root())
            environment.history = &root->GetPreviousScreenStack();
        // Pop-up buttons read their screens when they are built, into their own parent.
        environment.loadScreen = [this](uint16_t id,
                                        CGUICompositeObject& owner) -> CGUICompositeObject* {
            return LoadPanelScreen(id, owner);
        };
        // The second argument is ignored: an id leads to the same file whatever kind of value is
        // asked for.
        const Resource::ScreenPathFunction path = [&runtime](uint16_t id, uint8_t) {
            std::string out;
            return runtime.GetScreenFilePath(out, id);
        };
        Resource::ManagerSettings settings;
        // Without a configuration the manager keeps the defaults of its settings type.
        if (const ConfigurationAbs* configuration = runtime.GetConfiguration()) {
            settings.screenCacheMaxCount =
                static_cast<int16_t>(configuration->GetScreenCacheMaxCount());
            settings.minimumFreeMemory = configuration->GetMinimumFreeMemory();
        }
        // Two loaders are made with the same path function and factory; only this first one gets a
        // link limit.
        auto screens =
            std::make_unique<Resource::ItemListLoader>(path, m_Factory, environment, &runtime);
        // Passed as a function so that the manager is asked at load time and not before Init has
        // set it up. The limit is 0 while prefetching is off.
        screens->SetLinkLimit([] {
            const Resource::Manager& manager = Resource::Manager::Instance();
            return manager.IsPrefetchEnabled() ? manager.GetPlanLimit() : 0;
        });
        // Comes last, since the manager receives this object as its root together with loaders
        // that need the filled factory and environment.
        Resource::Manager::Instance().Init(
            *this, settings, std::move(screens),
            std::make_unique<Resource::ItemListLoader>(path, m_Factory, environment, &runtime),
            MakeImageCache(runtime));
    }

    // The runner GUI's table gives the project images their kit ids; a root outside a runner GUI
    // registers the files itself.
    RuntimeImageSet::KitImageFunction KitImagesOf(CGUICompositeObject& parent)
    {
        // The cast tells whether the parent is a runner GUI. The function keeps the plain runner
        // pointer, so the runner has to outlive the image set.
        if (auto* runner = dynamic_cast<RunnerGUI*>(&parent))
            return [runner](uint32_t index) { return runner->GetImage(index, false); };
        // Refers to m_ImageSet although it is handed to that member's own constructor; this works
        // because the function runs only later, when an image is requested.
        return [this](uint32_t index) {
            return Resource::Manager::Instance().RegisterImageFile(m_ImageSet.GetFilePath(index));
        };
    }

    std::unique_ptr<Resource::ImageCache> MakeImageCache(const Runtime& runtime)
    {
        Resource::ImageCacheSettings settings;
        // Uses the same configured memory reserve as the manager's settings; with no configuration
        // the default remains.
        if (const ConfigurationAbs* configuration = runtime.GetConfiguration())
            settings.minimumFreeMemory = configuration->GetMinimumFreeMemory();
        settings.displayWidth = runtime.GetDisplayWidth();
        settings.displayHeight = runtime.GetDisplayHeight();
        // The runtime gives a number here, and any nonzero one switches prefetching off.
        settings.noPrefetch = runtime.IsNoImagePrefetch() != 0;
        return std::make_unique<Resource::ImageCache>(m_ImageSet, settings, nullptr);
    }

    // Members are destroyed from the bottom up, after the destructor body has already deleted the
    // root. Moving a declaration changes both the construction and the destruction order.
    Runtime& m_Runtime;
    // The controls made from here on take gestures from the runtime window's gesture queue; the
    // last to go, after the screens.
    Controls::TouchGestureDistributor m_Gestures;
    // Read by the image cache, which goes with the resource manager before this.
    RuntimeImageSet m_ImageSet;
    // Outlives the factory, whose help screens read it.
    RuntimeHelpSources m_HelpSources;
    // Declared ahead of the services its creators point to, so it is built before them and
    // destroyed after them.
    Items::ControlFactory m_Factory;
    std::unique_ptr<RuntimeAlarmListHost> m_AlarmHost;
    std::unique_ptr<RuntimeListBoxServices> m_ListBoxes;
    // The sub-screen containers' pages in the root's previous-screen stack.
    std::unique_ptr<Controls::ScreenHistoryPositions> m_SubScreenPositions;
    std::unique_ptr<RuntimeRecipeControlServices> m_Recipes;
    Items::ItemEnvironment m_Environment;
    // Has to stand before m_Root, because the root is constructed with a reference to it.
    RuntimeVisualizationServices m_Services;
    // Valid only until the root is deleted, here or by the kit parent; use Root() for anything
    // that can run later.
    RootVisualization* m_Root;
    CGUIObjectHandle m_Handle;
    // The controls open the root's keyboards through it.
    RootKeyboardHost m_Controls;
};

} // namespace

Screens::ScreenAbs* RuntimeVisualizationServices::GetScreen(int32_t screenId)
{
    // Checked before the cast because 65541 would otherwise wrap to screen 5 and -1 to 65535.
    if (screenId < 0 || screenId > 0xFFFF) {
        return nullptr;
    }
    return Resource::Manager::Instance().GetScreen(static_cast<uint16_t>(screenId));
}

Screens::ScreenAbs* RuntimeVisualizationServices::GetKeyboard(uint16_t id, uint8_t dataType)
{
    return Resource::Manager::Instance().GetKeyboard(id, dataType);
}

void RuntimeVisualizationServices::BeginScreenRegistries()
{
    Items::ClearGraphRegistries();
}

void RuntimeVisualizationServices::FlushPendingHandlers()
{
    Resource::Manager::Instance().FlushPendingHandlers();
}

void RuntimeVisualizationServices::PlanPrefetch(Screens::ScreenAbs* next,
                                                Screens::ScreenAbs* previous)
{
    // Planning needs the next screen; the previous one may be null and is passed on as it is.
    if (next != nullptr) {
        Resource::Manager::Instance().PlanPrefetch(*next, previous);
    }
}

void RuntimeVisualizationServices::CommitTagUsage()
{
    Tag::TagUsageRegistry::Instance().Commit();
}

bool RuntimeVisualizationServices::ScriptExists(uint16_t script)
{
    const Scripting::ScriptsAbs* scripts = m_Runtime.GetScripts();
    // A runtime without scripts answers false, the same as for an unknown script.
    return scripts != nullptr && scripts->HasScript(script);
}

void RuntimeVisualizationServices::ExecuteScript(uint16_t script)
{
    // A request is silently dropped when the runtime has no scripts.
    if (Scripting::ScriptsAbs* scripts = m_Runtime.GetScripts()) {
        scripts->Execute(script, false, nullptr);
    }
}

// Queues a command that in turn queues the real one, so call runs two steps later and not within
// the current one. It has to hold a function by then.
void RuntimeVisualizationServices::PostDeferred(std::function<void()> call)
{
    // The second pass lets the commands that the change itself queued run first.
    auto outer = std::make_shared<CallCommand>([call = std::move(call)]() mutable {
        // The lambda is mutable so that call can be moved out of it, which makes the outer command
        // good for a single run.
        CGUICommandHandler::Instance().AddCommand(std::make_shared<CallCommand>(std::move(call)));
    });
    CGUICommandHandler::Instance().AddCommand(std::move(outer));
}

void RuntimeVisualizationServices::SetSystemNumber(uint32_t id, int64_t value)
{
    // An id the runtime does not know is ignored without an error; SetSystemText behaves the same
    // way.
    if (Tag::Value* tag = FindValue(m_Runtime, id)) {
        tag->Set(value);
    }
}

Tag::Value* RuntimeVisualizationServices::GetFrameTimeValue()
{
    // Null if the runtime has no such system value, so the caller must test it.
    return FindValue(m_Runtime, 137);
}

void RuntimeVisualizationServices::SetSystemText(uint32_t id, const std::string& text)
{
    if (Tag::Value* tag = FindValue(m_Runtime, id)) {
        tag->Set(text);
    }
}

std::string RuntimeVisualizationServices::GetMgfFilePath(int32_t screenId)
{
    std::string path;
    return m_Runtime.GetMgfFilePath(path, static_cast<uint32_t>(screenId));
}

void RuntimeVisualizationServices::PostError(const std::string& text)
{
    SystemMessage::PostError(text);
}

uint32_t RuntimeVisualizationServices::GetDisplayWidth()
{
    return m_Runtime.GetDisplayWidth();
}

uint32_t RuntimeVisualizationServices::GetDisplayHeight()
{
    return m_Runtime.GetDisplayHeight();
}

uint32_t RuntimeVisualizationServices::GetTransitionDuration()
{
    return m_Runtime.GetTransitionDuration();
}

uint32_t RuntimeVisualizationServices::GetTargetPlatform()
{
    return m_Runtime.GetTargetPlatform();
}

InputLockToken RuntimeVisualizationServices::BlockInput()
{
    const std::shared_ptr<InputLock> lock = InputLockHolder::Get();
    // Input stays blocked for as long as the lock's rules tie it to the token; without an
    // installed lock the caller gets an empty token and nothing is blocked.
    return lock != nullptr ? lock->Block() : InputLockToken();
}

void RuntimeVisualizationServices::RestartTimeouts()
{
    RunnerGUI* runner = RunnerGUI::Instance();
    // The runner can exist without a time-out thread, so both are tested; SetTimeout does the
    // same.
    if (runner != nullptr && runner->GetTimeoutThread() != nullptr) {
        runner->GetTimeoutThread()->Restart();
    }
}

void RuntimeVisualizationServices::SetTimeout(uint32_t milliseconds, int slot)
{
    // Times up to 2,147,483,647 ms, about 24.8 days, pass unchanged. A setting of 30 days is
    // 2,592,000,000 ms and is cut down to that limit.
    RunnerGUI* runner = RunnerGUI::Instance();
    if (runner != nullptr && runner->GetTimeoutThread() != nullptr) {
        // The thread counts in int: a longer time (up to 45 days of minutes) waits the longest it
        // can instead of wrapping to a negative value, which would switch the time-out off.
        const auto ms = std::min<uint32_t>(milliseconds, std::numeric_limits<int>::max());
        runner->GetTimeoutThread()->SetTimeout(static_cast<int>(ms), slot);
    }
}

void RuntimeVisualizationServices::NotifyScreenListener(int32_t screenId)
{
    // The screen's file name and name (system values 4, 5 and 142) follow the change.
    Tag::SystemValue::SetCurrentScreen(static_cast<uint32_t>(screenId));
    // Updated only after the current screen has been set above, as these values are derived from
    // it; the other order would refresh them for the screen just left.
    for (const uint32_t id : {RootVisualization::ValueFileName, RootVisualization::ValueName,
                              RootVisualization::ValueNameWithBlanks}) {
        if (Tag::Value* value = FindValue(m_Runtime, id))
            value->Update();
    }
    // Status word 1 tells the PLC the screen shown; it leaves with the next write of the words.
    if (Tag::CS::ServiceAbs* words = m_Runtime.GetControlStatusService()) {
        // Only the low 16 bits go into the status word, and the listener below gets the same
        // shortened id.
        words->SetCurrentScreen(static_cast<uint16_t>(screenId));
    }
    // Told last, so a listener that reads the system values finds them already updated.
    if (ScreenListenerAbs* listener = m_Runtime.GetScreenListener()) {
        listener->OnScreen(static_cast<uint16_t>(screenId));
    }
}

uint32_t RuntimeVisualizationServices::GetTickCount()
{
    return Platform::Clock().TickMs();
}

// Finds the smallest screen id below 65000, whatever order the table is walked in. With the ids
// 12, 3 and 65001, start goes from NoScreen to 12 and then to 3, and 65001 is passed over.
uint16_t StartScreenOf(Runtime& runtime)
{
    // Doubles as the answer for an empty table and as the first value to compare with, so NoScreen
    // has to be larger than the ids that can be chosen.
    uint32_t start = RootVisualization::NoScreen;
    runtime.GetScreenFileTable().ForEach([&start](uint32_t id, const std::string&) {
        if (id < LastScreenId && id < start) {
            start = id;
        }
    });
    // The cast loses nothing: the value is either below 65000 or the 16-bit NoScreen.
    return static_cast<uint16_t>(start);
}

std::unique_ptr<RootVisualizationAbs> CreateRuntimeRootVisualization(CGUICompositeObject& parent,
                                                                     Runtime& runtime,
                                                                     Items::MediaFactoryAbs* media)
{
    const ConfigurationAbs* configuration = runtime.GetConfiguration();
    // Without a configuration the overlap check is passed as 1, not 0.
    const uint32_t overlapCheck = configuration != nullptr ? configuration->GetOverlapCheck() : 1;
    // The caller owns the result, but the root inside is also a kit child of parent; either may go
    // first, and the destructor copes with both. The runtime is held by reference and must outlive
    // the result.
    return std::make_unique<RuntimeRoot>(parent, runtime, overlapCheck, media);
}
