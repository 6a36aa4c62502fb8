// A runner GUI that resolves fonts and images to recognisable kit ids and records the requests,
// installed as RunnerGUI::Instance for its lifetime.
#pragma once

#include <runner/FontTable.h>
#include <runner/RunnerGUI.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Halyard::Test {

// Takes the place of the current RunnerGUI instance and puts the earlier one back when destroyed.
// Requests for fonts, images and language changes are logged in public lists, while texts and
// animations come from maps that the test fills. The remaining functions do nothing or give a
// neutral answer such as null, empty, 0 or -1, but those that must return a reference throw
// std::logic_error, as there is no object to refer to.
class FakeRunnerGUI final : public RunnerGUI
{
public:
    // The initializer reads the earlier instance before the body replaces it.
    FakeRunnerGUI() : m_Previous(RunnerGUI::Instance()) { RunnerGUI::SetInstance(this); }
    // Restores by plain pointer, so nested fakes must end in reverse order, or a destroyed one
    // could become the instance again.
    ~FakeRunnerGUI() override { RunnerGUI::SetInstance(m_Previous); }
    FakeRunnerGUI(const FakeRunnerGUI&) = delete;
    FakeRunnerGUI& operator=(const FakeRunnerGUI&) = delete;

    // Kit font ids count from 500 in request order; a kit image is 1000 + index.
    int32_t GetFont(const FontSpec& spec) override
    {
        // Each request is added without a search for an equal one, so the same spec asked for
        // twice gets two ids, 500 and then 501.
        fonts.push_back(spec);
        return 500 + static_cast<int32_t>(fonts.size()) - 1;
    }
    int32_t GetImage(uint32_t index, bool request) override
    {
        images.push_back(index);
        // Adds 1 only when request is true, whereas images lists every call. Index 7 gives image
        // 1007 in both cases.
        requests += request;
        return 1000 + static_cast<int32_t>(index);
    }

    void Run() override {}
    void StartTimeoutThread() override {}
    void RefreshDateTime() override {}
    void InvalidateAll() override {}
    // Records the language, and "language <n> store|keep"; answers languageResult.
    bool SetLanguage(uint8_t language, bool doNotStore) override
    {
        // Both lists are written whatever the answer, so a refused change is recorded as well.
        // Language 2 with doNotStore set reads "language 2 keep".
        languages.push_back(language);
        languageChanges.push_back("language " + std::to_string(language) +
                                  (doNotStore ? " keep" : " store"));
        return languageResult;
    }
    RunnerServicesAbs& GetServices() override { throw std::logic_error("no services"); }
    RootVisualizationAbs* GetRootVisualization() override { return nullptr; }
    Platform::Gui::RuntimeWindowAbs& GetWindow() override { throw std::logic_error("no window"); }
    SpecialFunctionRegistryAbs* GetSpecialFunctions() override { return nullptr; }
    Tiller::Utility::TimeoutThread* GetTimeoutThread() override { return nullptr; }
    // Empty for an id without a text.
    std::string GetText(uint32_t id) const override
    {
        const auto found = texts.find(id);
        return found != texts.end() ? found->second : std::string();
    }
    std::string GetErrorText(uint32_t) const override { return {}; }
    std::string GetHelpText(uint32_t) const override { return {}; }
    int32_t GetPrintFont() override { return 0; }
    FontTable& GetFontTable() override { throw std::logic_error("no font table"); }
    uint8_t GetLanguage() const override { return 0; }
    uint32_t GetAverageErrorTextLength() const override { return 0; }
    const ImageSequence* FindImageSequence(int32_t) override { return nullptr; }
    Tiller::Utility::DateTime& GetDateTime() override { throw std::logic_error("no clock"); }
    CGUIObject* FindObjectAt(eC_Value, eC_Value) override { return nullptr; }
    int32_t GetImageIndex(int32_t) const override { return -1; }
    const AnimationEntry* FindAnimation(uint32_t id) const override
    {
        const auto found = animations.find(id);
        // Points into the animations map, so the result holds only while the test leaves that
        // entry in place.
        return found != animations.end() ? &found->second : nullptr;
    }

    std::vector<FontSpec> fonts;
    std::vector<uint32_t> images;
    std::vector<uint8_t> languages;
    int requests = 0;
    std::map<uint32_t, AnimationEntry> animations;
    std::map<uint32_t, std::string> texts;
    std::vector<std::string> languageChanges;
    // False by default: a test that needs the language change to succeed must set it.
    bool languageResult = false;

private:
    RunnerGUI* m_Previous;
};

} // namespace Halyard::Test
