// The runner GUI of every run mode: the kit's root object, the language texts and fonts, the
// project images, the periodic jobs and the main loop.
#pragma once

#include <runner/DefaultResources.h>
#include <runner/FontTable.h>
#include <runner/ImageTable.h>
#include <runner/LockedTextMap.h>
#include <runner/PeriodicJobList.h>
#include <runner/RunnerGUI.h>

#include <kit/GUI.h>
#include <services/DateTime.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class RunnerGUIImpl final : public RunnerGUI, public CGUI
{
public:
    enum class Mode
    {
        Runtime,        // normal runtime and web daemon with local GUI
        HeadlessDaemon, // web daemon without GUI
        WebServer,      // web-server process: font sizes capped, language changes reported
    };

    // The runner-GUI creation of the run-mode factory. Throws Exception when the GUI cannot be
    // initialised (no language file for the stored nor the default language).
    static std::shared_ptr<RunnerGUIImpl>
    Create(RunnerServicesAbs& services, Platform::Gui::RuntimeWindowAbs& window, Mode mode);

    RunnerGUIImpl(RunnerServicesAbs& services, Platform::Gui::RuntimeWindowAbs& window,
                  FontTable fontTable);
    ~RunnerGUIImpl() override;

    // Only the creation operations add jobs.
    void AddPeriodicJob(PeriodicJobList::Job job, uint32_t periodMs);

    void Run() override;
    void StartTimeoutThread() override;
    void RefreshDateTime() override;
    void InvalidateAll() override;
    // 1. The current language: false. 2. No project file for it: false once a language is
    // loaded; at the first load the default language is tried instead. Then popups and keyboard
    // close, the language is stored (unless doNotStore), and system messages, fonts and the
    // three text tables are loaded from the project file and the system text file.
    bool SetLanguage(uint8_t language, bool doNotStore) override;

    RunnerServicesAbs& GetServices() override { return m_Services; }
    RootVisualizationAbs* GetRootVisualization() override { return m_RootVisualization.get(); }
    Platform::Gui::RuntimeWindowAbs& GetWindow() override { return m_Window; }
    SpecialFunctionRegistryAbs* GetSpecialFunctions() override { return m_SpecialFunctions.get(); }
    Tiller::Utility::TimeoutThread* GetTimeoutThread() override { return m_TimeoutThread.get(); }

    // A text id that the language file lacks is reported once per id and language file.
    std::string GetText(uint32_t id) const override;
    std::string GetErrorText(uint32_t id) const override { return m_ErrorTexts.Get(id); }
    std::string GetHelpText(uint32_t id) const override { return m_HelpTexts.Get(id); }
    int32_t GetImage(uint32_t index, bool request) override;
    int32_t GetFont(const FontSpec& spec) override { return m_FontTable.Load(spec); }
    int32_t GetPrintFont() override { return m_FontTable.Load(m_FontTable.GetPrintFont()); }
    FontTable& GetFontTable() override { return m_FontTable; }
    uint8_t GetLanguage() const override { return m_CurrentLanguage; }
    uint32_t GetAverageErrorTextLength() const override { return m_AverageErrorTextLength; }
    const ImageSequence* FindImageSequence(int32_t kitImage) override;
    // The image sequence whose own image index is the id, as an animation of equal frames.
    const AnimationEntry* FindAnimation(uint32_t id) const override;
    Tiller::Utility::DateTime& GetDateTime() override { return m_DateTime; }
    CGUIObject* FindObjectAt(eC_Value x, eC_Value y) override;
    int32_t GetImageIndex(int32_t kitImage) const override { return m_Images.GetIndex(kitImage); }

    // The kit draws the root through this: it counts the frame for system value 137.
    bool DoDraw() override { return CountFrame(); }
    bool CountFrame();
    uint32_t GetFrameCount() const { return m_FrameCount; }

    // The root itself handles no input.
    bool DoKeyDown(const CGUIKeyboardEvent&) override { return false; }
    bool DoChar(const CGUIKeyboardEvent&) override { return false; }
    bool DoClick(eC_Value, eC_Value) override { return false; }

private:
    void Init();
    void ReportMissingText(uint32_t id) const;
    void SetUpSystemMessages();

    RunnerServicesAbs& m_Services;
    Platform::Gui::RuntimeWindowAbs& m_Window;
    ImageTable m_Images;
    // The project's image sequences as animations, by the sequence's own image index.
    std::map<uint32_t, AnimationEntry> m_Animations;
    FontTable m_FontTable;
    LockedTextMap m_StandardTexts;
    LockedTextMap m_ErrorTexts;
    LockedTextMap m_HelpTexts;
    // The language file of the standard texts and the ids already reported missing in it.
    mutable std::mutex m_MissingLock;
    std::string m_LanguageFile;
    mutable std::set<uint32_t> m_MissingTexts;
    PeriodicJobList m_Jobs;
    std::unique_ptr<RootVisualizationAbs> m_RootVisualization;
    std::shared_ptr<SpecialFunctionRegistryAbs> m_SpecialFunctions;
    std::unique_ptr<Tiller::Utility::TimeoutThread> m_TimeoutThread;
    Tiller::Utility::DateTime m_DateTime;
    uint8_t m_CurrentLanguage = 255;
    uint32_t m_AverageErrorTextLength = 0;
    uint32_t m_LastFrameReportTick;
    uint32_t m_FrameCount = 0;
    std::unique_ptr<DefaultKitResources> m_DefaultResources;
    std::function<void(uint8_t)> m_LanguageNotifier;
};
