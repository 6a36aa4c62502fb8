/*
 * Builds the runner's GUI on a services interface and a window, then loops over frames and runs
 * the periodic jobs between them. The constructor publishes the global instance, loads the
 * language and only then creates the visualization and the parts that get a pointer to it; the
 * destructor takes them down again. SetLanguage is the one place where fonts, texts and the
 * keyboard name are reloaded, both at start and on a later change. Services and window are held by
 * reference and have to outlive the runner.
 */
#include <runner/RunnerGUIImpl.h>

#include <runner/RootVisualizationAbs.h>
#include <runner/RunnerServices.h>
#include <runner/SpecialFunctionRegistry.h>

#include <platform/Clock.h>
#include <platform/gui/RuntimeWindow.h>
#include <services/LogSetup.h>
#include <services/RuntimeExceptions.h>
#include <services/SystemMessageHub.h>
#include <services/SystemMessages.h>
#include <services/TimeoutThread.h>
#include <tags/PlcAccess.h>

#include <atomic>

namespace {

// Release on store and acquire on load let another thread that finds the pointer also see what was
// written before it was set. Init sets it, so the later steps of the constructor can already reach
// the instance.
std::atomic<RunnerGUI*> g_Instance{nullptr};

// How long each frame of an image sequence shows: ten frames a second.
constexpr uint32_t SequenceFrameMs = 100;

// Shows every system message on screen.
class SystemMessageToViewRouter final : public SystemMessage::Observer
{
public:
    explicit SystemMessageToViewRouter(RunnerServicesAbs& services) : m_Services(services) {}
    void Show(int number, const std::string& text, bool informational,
              SystemMessage::Action action) override
    {
        m_Services.ShowSystemMessage(number, text, informational, action);
    }

private:
    RunnerServicesAbs& m_Services;
};

// Writes every system message to the log.
class SystemMessageToLogger final : public SystemMessage::Observer
{
public:
    void Show(int, const std::string& text, bool informational, SystemMessage::Action) override
    {
        if (informational) {
            // Informational messages reach the log only at a reporting level above Test; the
            // others are logged as errors without this check.
            if (kc::Logger::LineLogger::ReportingLevel() > kc::Logger::Log::Test)
                HALYARD_LOG(kc::Logger::Log::Info, "SysMsg") << text << "\n";
        } else {
            HALYARD_LOG(kc::Logger::Log::Error, "SysMsg") << text << "\n";
        }
    }
};

} // namespace

void ForwardExecuteOnAllOther()
{
    Tag::PlcAccess::Instance().ExecuteOnAllOther();
}

RunnerGUI* RunnerGUI::Instance()
{
    return g_Instance.load(std::memory_order_acquire);
}

void RunnerGUI::SetInstance(RunnerGUI* runner)
{
    g_Instance.store(runner, std::memory_order_release);
}

std::shared_ptr<RunnerGUIImpl> RunnerGUIImpl::Create(RunnerServicesAbs& services,
                                                     Platform::Gui::RuntimeWindowAbs& window,
                                                     Mode mode)
{
    // The lambdas below capture this plain pointer and are kept in the runner, so they may be
    // called as long as it lives.
    RunnerServicesAbs* host = &services;
    FontTable fonts(
        services.GetProjectDirectory(), [host] { return host->GetPrinterFontScale(); },
        mode == Mode::WebServer);
    auto runner = std::make_shared<RunnerGUIImpl>(services, window, std::move(fonts));
    if (mode == Mode::WebServer) {
        runner->m_LanguageNotifier = [host](uint8_t language) {
            host->OnLanguageChanged(language);
        };
    } else {
        // The flag is set while the project's screen items are read; the job asks it each time.
        runner->AddPeriodicJob(
            [host] {
                if (host->NeedsAlarmSinkCycle())
                    host->RunAlarmSinkCycle();
            },
            1000);
    }
    return runner;
}

RunnerGUIImpl::RunnerGUIImpl(RunnerServicesAbs& services, Platform::Gui::RuntimeWindowAbs& window,
                             FontTable fontTable)
    : CGUI(0, 0, static_cast<eC_Value>(window.GetWidth()),
           static_cast<eC_Value>(window.GetHeight())),
      m_Services(services), m_Window(window), m_Images(services), m_FontTable(std::move(fontTable)),
      m_LastFrameReportTick(Platform::Clock().TickMs()),
      m_DefaultResources(std::make_unique<DefaultKitResources>())
{
    // The project says nothing of a sequence's pace (the values after its frame count are not
    // read): every frame shows for the same time.
    for (const ImageSequence& sequence : m_Services.GetImageSequences()) {
        // An empty sequence has no first index to use as a key. A second sequence with the same
        // first index is skipped, since its frames would otherwise be appended to those of the
        // first.
        if (sequence.indices.empty() || m_Animations.count(sequence.indices.front()) != 0)
            continue;
        // The first image index is the key: a sequence of 12, 40 and 41 gives entry 12 with three
        // frames.
        AnimationEntry& animation = m_Animations[sequence.indices.front()];
        for (uint32_t index : sequence.indices)
            animation.frames.push_back({index, SequenceFrameMs});
    }
    try {
        Init();
        // False means here that no language file was found, not even for the default language, or
        // that the value equals the current language. Either way no texts were loaded, and
        // construction is given up.
        if (!SetLanguage(m_Services.GetLanguageValue(), false))
            throw Exception("initializing runner's GUI failed");
        m_DateTime.InitComponentTables();
        m_Services.InitLogServer();
        m_Services.OpenDefaultPrinter();
        // Has to exist before the special functions, the timeout thread and the system message
        // view, which all receive this pointer. It may be null, so later uses test it.
        m_RootVisualization = m_Services.CreateRootVisualization(*this);
        m_Services.RestoreWindowPlacement();
        m_SpecialFunctions = m_Services.CreateSpecialFunctions(m_RootVisualization.get());
        if (!m_SpecialFunctions)
            SystemMessage::PostOutOfMemory(" Load Special Functions",
                                           SystemMessage::Action::ShutDown);
        m_TimeoutThread = m_Services.CreateTimeoutThread(m_RootVisualization.get());
        m_Services.StartGraphBlocks();
        SetUpSystemMessages();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the child objects
        // and the global pointer are cleaned up here.
        RemoveAllObjects();
        if (RunnerGUI::Instance() == this)
            RunnerGUI::SetInstance(nullptr);
        throw;
    }
}

void RunnerGUIImpl::Init()
{
    // One frame per display refresh at most: a swap waits for the retrace only where the driver
    // honours the swap interval, and values changing faster would otherwise each draw a frame.
    SetMinFrameInterval(Platform::Gui::FrameIntervalMs(m_Window));
    // Marks the whole window, so that the first frame draws all of it.
    InvalidateRect(CGUIRect(0, 0, static_cast<eC_Value>(m_Window.GetWidth()),
                            static_cast<eC_Value>(m_Window.GetHeight())));
    RunnerGUI::SetInstance(this);
}

void RunnerGUIImpl::SetUpSystemMessages()
{
    m_Services.InitSystemMessageView(m_RootVisualization.get());
    // Drops observers registered earlier, so that a message is not shown or logged twice. The view
    // is set up before this because the first observer shows its messages there.
    SystemMessage::RemoveObservers();
    SystemMessage::AddObserver(std::make_shared<SystemMessageToViewRouter>(m_Services));
    SystemMessage::AddObserver(std::make_shared<SystemMessageToLogger>());
}

RunnerGUIImpl::~RunnerGUIImpl()
{
    m_Services.LogShutDown(true);
    m_Services.DestroySystemMessageView();
    // The two observers refer to this runner's services.
    SystemMessage::DestroyHub();
    // Stopped before the visualization goes, because the thread was created with a pointer to it.
    if (m_TimeoutThread) {
        m_TimeoutThread->Stop();
        m_TimeoutThread.reset();
    }
    m_Services.StopGraphBlocks();
    m_DateTime.DestroyHelpers();
    m_Services.StoreWindowPlacement();
    RemoveAllObjects();
    m_RootVisualization.reset();
    m_LanguageNotifier = nullptr;
    m_DefaultResources.reset();
    m_SpecialFunctions.reset();
    // Clears the global pointer only if it still names this runner; another one may have been set
    // since.
    if (RunnerGUI::Instance() == this)
        RunnerGUI::SetInstance(nullptr);
}

void RunnerGUIImpl::AddPeriodicJob(PeriodicJobList::Job job, uint32_t periodMs)
{
    m_Jobs.Add(std::move(job), periodMs);
}

void RunnerGUIImpl::Run()
{
    // Jobs run on the thread of this loop, between two passes, so a long pass delays them. The
    // pass that returns false ends the loop without another round of jobs.
    while (RunOnce())
        m_Jobs.RunDue();
}

void RunnerGUIImpl::StartTimeoutThread()
{
    if (m_TimeoutThread)
        m_TimeoutThread->Start();
}

// A text stored under one of the excluded ids is still returned; only the report of a missing one
// is left out. Find empties the string when it fails, so the caller gets an empty text.
std::string RunnerGUIImpl::GetText(uint32_t id) const
{
    std::string text;
    // 0 and the ids from 0xFFFF up stand for no text at all.
    if (!m_StandardTexts.Find(id, text) && id != 0 && id < 0xFFFF)
        ReportMissingText(id);
    return text;
}

void RunnerGUIImpl::ReportMissingText(uint32_t id) const
{
    std::string file;
    {
        std::lock_guard lock(m_MissingLock);
        // Each id is reported once per loaded language, as SetLanguage empties the set. Before the
        // first language is loaded there is no file to name, and nothing is recorded.
        if (m_LanguageFile.empty() || !m_MissingTexts.insert(id).second)
            return;
        // Copied so that the log is written after the lock is released.
        file = m_LanguageFile;
    }
    // A fault of the project for its integrator, not news for the operator: the log says it, the
    // screen goes on with an empty text instead of a banner over it.
    HALYARD_LOG(kc::Logger::Log::Warning, "RunnerGUIImpl")
        << "Text " << id << " is missing in " << file << std::endl;
}

void RunnerGUIImpl::RefreshDateTime()
{
    m_DateTime.Refresh();
}

void RunnerGUIImpl::InvalidateAll()
{
    if (!IsInvisible())
        InvalidateArea();
}

bool RunnerGUIImpl::SetLanguage(uint8_t language, bool doNotStore)
{
    // False also stands for "already active", so callers cannot take it as an error alone.
    if (language == m_CurrentLanguage)
        return false;
    std::string projectFile = m_Services.FindLanguageFile(language);
    if (projectFile.empty()) {
        // Only while the current language is 255 does a missing file lead to the default language.
        // In any other state the call fails here and the present language stays complete. After
        // the fallback the default's number is the one set and stored: request 7 without a file
        // and default 1 give 1.
        if (m_CurrentLanguage != 255)
            return false;
        language = m_Services.GetDefaultLanguage();
        projectFile = m_Services.FindLanguageFile(language);
        if (projectFile.empty())
            return false;
    }
    const std::string systemFile = m_Services.FindSystemTextFile(language);

    // Popups, keyboard and resources go before the texts they may show are replaced. During
    // construction there is no visualization yet, and the step is skipped.
    if (m_RootVisualization) {
        m_RootVisualization->CloseAllPopups();
        m_RootVisualization->CloseKeyboard();
        m_RootVisualization->ClearResources();
    }

    m_CurrentLanguage = language;
    m_Services.SetLanguageValue(language);
    if (!doNotStore)
        m_Services.StoreLanguage(language);

    SystemMessage::LoadTexts(projectFile, systemFile);
    m_FontTable.ReadXml(projectFile);
    // The system file is the secondary one, so its texts win over the project's for the same id.
    // If its path is empty, only the project file is read.
    m_StandardTexts.Load(projectFile, systemFile, LockedTextMap::Standard);
    {
        // File name and set change under one lock, so a missing id is not recorded against the
        // wrong file.
        std::lock_guard lock(m_MissingLock);
        m_LanguageFile = projectFile;
        m_MissingTexts.clear();
    }
    m_ErrorTexts.Load(projectFile, systemFile, LockedTextMap::Error, &m_AverageErrorTextLength);
    m_HelpTexts.Load(projectFile, systemFile, LockedTextMap::Help);

    // Valid only after the standard texts are loaded, since that load takes the name from the
    // project file.
    const std::string keyboard = m_StandardTexts.GetKeyboardName();
    m_Services.SetSystemKeyboardName(keyboard);
    m_Services.LoadSystemKeyTexts(m_Services.GetProjectDirectory() + "appl/mgf/" + keyboard);
    m_Services.RefreshLanguageSystemValues();
    // Called last, when texts and system values already belong to the new language.
    if (m_LanguageNotifier)
        m_LanguageNotifier(language);
    return true;
}

int32_t RunnerGUIImpl::GetImage(uint32_t index, bool request)
{
    const int32_t kitImage = m_Images.GetKitImage(index);
    // An image that resolves to 0 is not requested.
    if (request && kitImage != 0)
        m_Services.RequestImage(kitImage);
    return kitImage;
}

const ImageSequence* RunnerGUIImpl::FindImageSequence(int32_t kitImage)
{
    // A sequence is recognised by its first image alone, so the kit image of a later frame finds
    // nothing. The result points into the services' own list and is valid only as long as that
    // list is not changed.
    for (const ImageSequence& sequence : m_Services.GetImageSequences())
        if (!sequence.indices.empty() && kitImage != 0 &&
            m_Images.GetRegistered(sequence.indices.front()) == kitImage)
            return &sequence;
    return nullptr;
}

const AnimationEntry* RunnerGUIImpl::FindAnimation(uint32_t id) const
{
    const auto found = m_Animations.find(id);
    return found != m_Animations.end() ? &found->second : nullptr;
}

CGUIObject* RunnerGUIImpl::FindObjectAt(eC_Value x, eC_Value y)
{
    // The qualified name calls the composite's hit test directly and bypasses an override.
    return CGUICompositeObject::HitTest(x, y);
}

bool RunnerGUIImpl::CountFrame()
{
    if (!m_RootVisualization || !m_RootVisualization->IsFrameTimeShown())
        return false;
    // The unsigned difference stays right when the tick counter wraps around once.
    const uint32_t elapsed = Platform::Clock().TickMs() - m_LastFrameReportTick;
    ++m_FrameCount;
    // Taken for every counted frame, not only when a report is due. A skip puts the report off,
    // while time and frames go on adding up.
    const bool skip = m_RootVisualization->TakeFrameSkip();
    if (elapsed >= 1000 && m_FrameCount != 0 && !skip) {
        // The average time of one frame over the period, in milliseconds.
        const uint32_t frameTime = elapsed / m_FrameCount;
        m_Services.SetFrameTime(frameTime);
        HALYARD_LOG(kc::Logger::Log::Debug, "RunnerGUIImpl") << frameTime << " ms\n";
        m_FrameCount = 0;
        m_LastFrameReportTick = Platform::Clock().TickMs();
    }
    return true;
}
