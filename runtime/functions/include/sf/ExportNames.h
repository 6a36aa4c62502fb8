// The names of the files that the history export and the screenshot functions write, and how a
// name from a PLC tag, a script or a button is kept under its root.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace SF {

struct ExportName
{
    // The name as the alarm service's export takes it: relative to the export directory, or in
    // the Windows form of a drive or share.
    std::string relative;
    // Where the file goes.
    std::string path;
};

// A name without drive or share, rooted or not, is taken under the export directory; a drive or
// share name under the root that it maps to. Empty when the name is empty, names a share without
// a root, or would leave its root.
std::optional<ExportName> ConfineExportName(const std::string& name,
                                            const std::string& exportDirectory);

// The history export's name for function 214 to 217: the extension cut off (a last "." after
// every separator), for 216 and 217 "_" and yesterday's date (yyyymmdd), then ".CSV". Other ids
// keep the name.
std::string HistoryExportName(std::uint16_t id, std::string name, const std::string& yesterday);

// A screenshot name from a tag's text: lower case, ".bmp" added unless it ends so.
std::string ScreenshotName(const std::string& text);

} // namespace SF
