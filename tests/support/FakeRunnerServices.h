// What the runner GUI and the input media use of the runtime, with settable answers and a record
// of the calls; the neighbours' operations count their calls.
#pragma once

#include <runner/RootVisualizationAbs.h>
#include <runner/RunnerServices.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Halyard::Test {

class FakeRunnerServices : public RunnerServicesAbs
{
public:
    std::string GetProjectDirectory() const override { return projectDirectory; }
    std::string FindLanguageFile(uint8_t language) const override
    {
        const auto it = languageFiles.find(language);
        return it == languageFiles.end() ? std::string() : it->second;
    }
    std::string FindSystemTextFile(uint8_t language) const override
    {
        const auto it = systemTextFiles.find(language);
        return it == systemTextFiles.end() ? std::string() : it->second;
    }
    uint8_t GetDefaultLanguage() const override { return defaultLanguage; }
    uint8_t GetLanguageValue() const override { return languageValue; }
    void SetLanguageValue(uint8_t language) override { languageValue = language; }
    void StoreLanguage(uint8_t language) override { storedLanguages.push_back(language); }
    void SetSystemKeyboardName(const std::string& name) override { keyboardName = name; }
    void LoadSystemKeyTexts(const std::string& folder) override { keyTextFolder = folder; }
    void RefreshLanguageSystemValues() override { ++languageValueRefreshes; }
    void SetFrameTime(uint32_t ms) override { frameTimes.push_back(ms); }

    uint32_t GetImageCount() const override { return imageCount; }
    std::string GetImageName(uint32_t index) const override
    {
        const auto it = imageNames.find(index);
        return it == imageNames.end() ? std::string() : it->second;
    }
    bool SetImageName(uint32_t index, const std::string& name) override
    {
        const auto it = imageNames.find(index);
        if (it == imageNames.end())
            return false;
        it->second = name;
        return true;
    }
    void InsertImageName(uint32_t index, const std::string& name) override
    {
        imageNames.emplace(index, name);
    }
    std::vector<ImageSequence>& GetImageSequences() override { return sequences; }
    int32_t RegisterImageFile(const std::string& path) override
    {
        registeredImages.push_back(path);
        return nextKitImage++;
    }
    void RequestImage(int32_t kitImage) override { requestedImages.push_back(kitImage); }

    void RunScriptCycle() override { ++scriptCycles; }
    void FlushLogServer(bool) override { ++logFlushes; }
    void RefreshResourceSystemValues() override { ++resourceRefreshes; }
    void SavePersistedStateIfChanged() override { ++persistedSaves; }
    void DispatchDeferredCalls() override { ++deferredDispatches; }
    bool ProcessPrefetchQueue() override
    {
        ++prefetchSteps;
        return prefetchWork > 0 && prefetchWork-- > 0;
    }
    bool IsDataSyncDone() const override { return dataSyncDone; }
    bool GetPrefetchingAfterDataSync() const override { return prefetchAfterDataSync; }
    void SetPointerPosition(int32_t x, int32_t y) override { pointer.push_back({x, y}); }
    uint32_t GetDoubleClickTime() const override { return doubleClickTime; }
    uint32_t GetLongPressTime() const override { return longPressTime; }
    bool TouchManagerTakesInput() override { return touchTakesInput; }
    void NotifyTouchInputDropped() override { ++touchDrops; }
    bool NeedsAlarmSinkCycle() const override { return needsAlarmSinkCycle; }
    void RunAlarmSinkCycle() override { ++alarmSinkCycles; }
    double GetPrinterFontScale() const override { return printerFontScale; }
    void OnLanguageChanged(uint8_t language) override { notifiedLanguages.push_back(language); }
    std::shared_ptr<SpecialFunctionRegistryAbs>
    CreateSpecialFunctions(RootVisualizationAbs* root) override
    {
        return noSpecialFunctions ? nullptr : RunnerServicesAbs::CreateSpecialFunctions(root);
    }
    std::unique_ptr<RootVisualizationAbs> CreateRootVisualization(CGUI& root) override
    {
        return rootFactory ? rootFactory(root) : nullptr;
    }

    std::string projectDirectory = "/nonexistent/";
    std::map<uint8_t, std::string> languageFiles;
    std::map<uint8_t, std::string> systemTextFiles;
    uint8_t defaultLanguage = 0;
    uint8_t languageValue = 0;
    std::vector<uint8_t> storedLanguages;
    std::string keyboardName;
    std::string keyTextFolder;
    int languageValueRefreshes = 0;
    std::vector<uint32_t> frameTimes;

    uint32_t imageCount = 0;
    std::map<uint32_t, std::string> imageNames;
    std::vector<ImageSequence> sequences;
    std::vector<std::string> registeredImages;
    std::vector<int32_t> requestedImages;
    int32_t nextKitImage = 100;

    int scriptCycles = 0;
    int logFlushes = 0;
    int resourceRefreshes = 0;
    int persistedSaves = 0;
    int deferredDispatches = 0;
    int prefetchSteps = 0;
    int prefetchWork = 0; // steps that report work
    bool dataSyncDone = true;
    bool prefetchAfterDataSync = false;
    std::vector<std::pair<int32_t, int32_t>> pointer;
    uint32_t doubleClickTime = 500;
    uint32_t longPressTime = 500;
    bool touchTakesInput = false;
    int touchDrops = 0;
    bool needsAlarmSinkCycle = false;
    int alarmSinkCycles = 0;
    double printerFontScale = 1.0;
    std::vector<uint8_t> notifiedLanguages;
    bool noSpecialFunctions = false;
    std::function<std::unique_ptr<RootVisualizationAbs>(CGUI&)> rootFactory;
};

} // namespace Halyard::Test
