// An alarm service that holds no alarms and writes down the history exports asked of it.
#pragma once

#include <alarms/ServiceAbs.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Halyard::Test {

// Each SaveHistoryInFile call becomes one entry in exports, in call order, and no file is written.
// The other overrides do nothing, and those that return a bool answer true, so a caller carries on
// as if they had succeeded.
class RecordingHistoryExport final : public ::Alarm::ServiceAbs
{
public:
    struct Export
    {
        bool systemRecords = false;
        std::string name;
        char separator = 0;
        std::uint32_t start = 0;
        // Compares all four fields, so a test can check an entry, or the whole exports vector,
        // with a single ==.
        bool operator==(const Export&) const = default;
    };

    RecordingHistoryExport() : ServiceAbs(nullptr, nullptr) {}

    void SaveHistoryInFile(bool systemRecords, const std::string& name, char separator,
                           std::uint32_t start) override
    {
        exports.push_back({systemRecords, name, separator, start});
    }
    void AppendEntry(const ::Alarm::Alarm&) override {}
    void ConfirmAll(bool) override {}
    void Confirm(const ::Alarm::Alarm&) override {}
    void UpdateStatusTags() override {}
    void ClearAllHistory() override {}
    bool ClearHistoryInMask(const std::vector<std::uint8_t>&) override { return true; }
    bool LoadHistory(bool) override { return true; }
    void ClearSystemHistory() override {}

    std::vector<Export> exports;
};

} // namespace Halyard::Test
