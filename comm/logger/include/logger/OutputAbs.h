// The output target of finished log lines.
#pragma once

#include <string>

namespace kc::Logger {

// Only reached through OutputPolicy::Dynamic, under its mutex: never by two threads at once.
class OutputAbs
{
public:
    // Releases the target: closes its file, stops its thread.
    virtual ~OutputAbs() = default;
    // Ends the target's activity; it may still be destroyed afterwards. Lines that follow are
    // dropped.
    virtual void Close() = 0;
    // Writes one finished line as it stands; the line carries its own line end. Failures are
    // not reported.
    virtual void Output(const std::string& line) = 0;
    // True while the target takes lines.
    virtual bool IsOpen() const = 0;
};

} // namespace kc::Logger
