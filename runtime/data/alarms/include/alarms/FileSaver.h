// The alarm history export: one text line per persistent record, written to a temporary file
// beside the target and renamed over it when complete.
#pragma once

#include <alarms/Alarm.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Alarm {

class AlarmTextService;

// Turns an export name from a PLC tag, script or operator into the path to write, or refuses
// it (empty result).
using ExportPathConfiner = std::function<std::optional<std::string>(const std::string& name)>;

// The confiner of the runtime: names under the export directory, Windows-form names under
// their mapped root.
ExportPathConfiner MakeExportPathConfiner(std::string exportDirectory);

class FileSaver
{
public:
    FileSaver(std::shared_ptr<AlarmTextService> texts, ExportPathConfiner confine);
    virtual ~FileSaver() = default;

    // systemRecords false exports the project's alarms, true the system alarms; a day filter
    // other than 0 exports the records of that timestamp's day only. Failures are posted.
    virtual void SaveHistoryInFile(const AlarmContainer& container, const std::string& name,
                                   bool systemRecords, char separator, std::uint32_t dayFilter);

    // One line without its line end.
    std::string FormatLine(const Alarm& record, char separator) const;

private:
    std::shared_ptr<AlarmTextService> m_Texts;
    ExportPathConfiner m_Confine;
};

} // namespace Alarm
