// The runner services of the runtime program: the runtime's own services with the program's root
// visualization, its event log and the run mode's special functions.
#pragma once

#include <startup/RootFrontScreen.h>

#include <runner/RuntimeRunnerServices.h>

#include <functional>
#include <memory>

namespace Items {
class MediaFactoryAbs;
}

namespace Startup {
class ProgramControlServices;
class ProgramScreenHost;
class RuntimeScriptHost;
class ScreenOverlays;
} // namespace Startup

namespace SF {
class SpecialFunctions;
}

class ProgramRunnerServices final : public RuntimeRunnerServices
{
public:
    // Installs the project's XML reader for the system-message texts of the language files, which
    // the runner GUI loads with every language it sets. The scripts' host (null for a project
    // without scripts) gets the special functions with the runner GUI. The capture writes the
    // display for the screenshot functions (empty: they capture nothing). The window frame
    // function shows or hides the runtime window's frame for the special functions (empty: the
    // frame stays as it is). Puts the program's handlers into the runtime's deferred-call queue,
    // which runs while a root visualization exists, until the runner GUI's system-message view
    // is destroyed or this object goes.
    explicit ProgramRunnerServices(Runtime& runtime, Startup::RuntimeScriptHost* scripts = nullptr,
                                   RootFrontScreen::Capture capture = {},
                                   std::function<void(bool)> showWindowFrame = {});
    ~ProgramRunnerServices() override;
    ProgramRunnerServices(const ProgramRunnerServices&) = delete;
    ProgramRunnerServices& operator=(const ProgramRunnerServices&) = delete;

    std::unique_ptr<RootVisualizationAbs> CreateRootVisualization(CGUI& root) override;
    void InitLogServer() override;
    void FlushLogServer(bool force) override;
    void LogShutDown(bool runtimeClosed) override;
    // The registry of the run-mode factory's special-function factory (no permission table is
    // read from the project yet: every function runs for every caller), also for the scripts;
    // without a run-mode factory the runner's empty registry.
    std::shared_ptr<SpecialFunctionRegistryAbs>
    CreateSpecialFunctions(RootVisualizationAbs* rootVisualization) override;
    // The system-message banner, dialog and message window and the touch acknowledge overlay on
    // the root that the root visualization was made on; nothing before that.
    void InitSystemMessageView(RootVisualizationAbs* rootVisualization) override;
    void ShowSystemMessage(int number, const std::string& text, bool informational,
                           SystemMessage::Action action) override;
    void DestroySystemMessageView() override;
    // The graph blocks sample on their own threads from the runner GUI's set-up to its end.
    // The inactivity time-outs; the screen time-out changes the root's screen.
    std::unique_ptr<Tiller::Utility::TimeoutThread>
    CreateTimeoutThread(RootVisualizationAbs* rootVisualization) override;
    void StartGraphBlocks() override;
    void StopGraphBlocks() override;
    // The runtime's printer: its list and the printer chosen last; its print font factor.
    void OpenDefaultPrinter() override;
    double GetPrinterFontScale() const override;

    // A web-server process tells its browser of the project's language changes.
    void SetLanguageChange(std::function<void(uint8_t)> change)
    {
        m_LanguageChange = std::move(change);
    }
    void OnLanguageChanged(uint8_t language) override
    {
        if (m_LanguageChange) {
            m_LanguageChange(language);
        }
    }

    // Null outside InitSystemMessageView and DestroySystemMessageView.
    Startup::ScreenOverlays* GetScreenOverlays() const { return m_Overlays.get(); }
    // The users, scripts, shutdown, message view and frame-rate value of the controls.
    Startup::ProgramControlServices& GetControlServices() const { return *m_Controls; }

private:
    // Takes the overlays, the deferred calls and their ready check back; once.
    void Detach();
    void ConfirmArchiveActions(const std::shared_ptr<SF::SpecialFunctions>& registry);

    Runtime& m_Runtime;
    Startup::RuntimeScriptHost* m_Scripts;
    // Where the functions that operate a control find it.
    RootFrontScreen m_FrontScreen;
    std::function<void(bool)> m_ShowWindowFrame;
    // The runner GUI's root, known once the root visualization is made on it.
    CGUI* m_Root = nullptr;
    // The run mode's media creators, which the root's factory and help screens call.
    std::shared_ptr<Items::MediaFactoryAbs> m_Media;
    std::unique_ptr<Startup::ScreenOverlays> m_Overlays;
    // Installed in the controls' services from construction to destruction; outlives the
    // registries that reach its user dialogs.
    std::unique_ptr<Startup::ProgramControlServices> m_Controls;
    // The alarm screen changer's and the PLC's screen changes reach the root through it.
    std::unique_ptr<Startup::ProgramScreenHost> m_ScreenHost;
    bool m_Attached = true;
    std::function<void(uint8_t)> m_LanguageChange;
};
