// Timed log lines on the channel "Trace" with elapsed times and the memory status, written
// while the project loads and caches fill.
#pragma once

#include <string>

namespace MemoryTrace {

// Any thread may trace; the state is shared by the whole process.

// Once only: records the memory totals and the start tick. Nothing is traced before.
void Start();
bool IsStarted();
// Opens an interval; an interval already open is saved and reopens when this one is logged.
void StartInterval();
// Saves the current available memory for LogUsageSincePush.
void PushMemoryStatus();
// Logs "[ms since Start] " (plus "[ms since the interval began] " with an interval open) and the
// text, at level Info, when logging, the level and the channel allow; closes the innermost
// interval either way.
void Log(const std::string& text);
// Logs the totals recorded at Start.
void LogTotals();
// "Available Memory (phys/virt): a / b - (p% / v%)", the percentages of the totals at Start.
std::string AvailableMemoryText();
// Logs "<label> " and AvailableMemoryText.
void LogAvailable(const std::string& label);
// Logs the memory used since the newest saved status and drops that status.
void LogUsageSincePush(const std::string& label);

namespace detail {
// Back to the state before Start (tests).
void Reset();
} // namespace detail

} // namespace MemoryTrace
