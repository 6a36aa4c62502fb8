// The runner GUI's services answered by the runtime object and its configuration; what the
// runtime object does not hold yet keeps the null answers of RunnerServicesAbs.
#pragma once

#include <runner/RunnerServices.h>

#include <vector>

class Runtime;

class RuntimeRunnerServices : public RunnerServicesAbs
{
public:
    // The runtime must outlive this object.
    explicit RuntimeRunnerServices(Runtime& runtime);

    std::string GetProjectDirectory() const override;
    std::string FindLanguageFile(uint8_t language) const override;
    // The runtime has no system text folder of its own yet: none.
    std::string FindSystemTextFile(uint8_t language) const override;
    uint8_t GetDefaultLanguage() const override;
    uint8_t GetLanguageValue() const override;
    void SetLanguageValue(uint8_t language) override;
    void StoreLanguage(uint8_t language) override;
    void SetSystemKeyboardName(const std::string& name) override;
    void LoadSystemKeyTexts(const std::string& folder) override;
    void RefreshLanguageSystemValues() override;
    void SetFrameTime(uint32_t ms) override;

    uint32_t GetImageCount() const override;
    std::string GetImageName(uint32_t index) const override;
    bool SetImageName(uint32_t index, const std::string& name) override;
    void InsertImageName(uint32_t index, const std::string& name) override;
    // Image sequences are not part of the project load yet: none.
    // The project's multi-file images that have frames, read from the runtime at the first call.
    std::vector<ImageSequence>& GetImageSequences() override;
    int32_t RegisterImageFile(const std::string& path) override;
    void RequestImage(int32_t kitImage) override;

    void RefreshResourceSystemValues() override;
    void SavePersistedStateIfChanged() override;
    void DispatchDeferredCalls() override;
    bool WakeDisplay() override;
    // The runtime's cyclic scripts; nothing without a script service.
    void RunScriptCycle() override;
    bool IsDataSyncDone() const override;
    bool GetPrefetchingAfterDataSync() const override;
    uint32_t GetDoubleClickTime() const override;
    uint32_t GetLongPressTime() const override;
    void SetPointerPosition(int32_t x, int32_t y) override;

private:
    Runtime& m_Runtime;
    std::vector<ImageSequence> m_Sequences;
    bool m_SequencesRead = false;
};
