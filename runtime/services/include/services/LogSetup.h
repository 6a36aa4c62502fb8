// The runtime's logging set-up: log output, reporting level, channel white list and banner, and
// the gate that every log site of the runtime tests first.
#pragma once

#include <logger/Logger.h>

#include <string>

// True once OpenLogOutput was given an output and while that output is open.
bool IsLoggingEnabled();

// 0 to 8 give the levels of the same numbers; anything else throws std::runtime_error
// "ToKCLogLevel".
kc::Logger::Log::Level_t ToKCLogLevel(int level);

// Sets the reporting level; a value outside 0 to 8 throws (see ToKCLogLevel) and changes nothing.
void SetLogLevel(int level);

// An empty specification leaves logging off. Otherwise sets the output (a specification that
// gives no output is reported on stderr; a previous output then stays), sets the reporting
// level to Debug1, turns logging on and writes the version banner.
void OpenLogOutput(const std::string& specification);

// Said when a log file's write fails for lack of room and when it succeeds again afterwards: a
// line on the standard error stream each time, and once per process the error system message
// "log disk full" (posted to the task queue). OpenLogOutput installs it for the log output; the
// runner log's trace takes it as well. Must not log.
void ReportLogRoom(const std::string& file, bool full);

// Closes the output and turns logging off.
void CloseLogOutput();

// Adds each comma-separated channel, blanks trimmed, to the white list; empty pieces between
// adjacent commas are skipped.
void SetUpLogFilter(const std::string& list);

// Writes the version line at level Info, whatever the reporting level and the white list.
void LogVersionBanner();

// The text last handed to OpenLogOutput.
const std::string& LogOutputSpecification();

// A log line of the runtime, written only when logging is on, the level passes and the channel
// passes the white list: HALYARD_LOG(kc::Logger::Log::Info, "Setup") << "text" << std::endl;
#define HALYARD_LOG(level, channel) KC_LOG_IF(::IsLoggingEnabled(), level, channel)
