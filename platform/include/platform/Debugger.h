// The debugger channel of the process: text for a developer's log viewer, in place of the
// debugger string output of other platforms.
#pragma once

#include <string_view>

namespace Platform {

class DebuggerSinkAbs
{
public:
    virtual ~DebuggerSinkAbs() = default;
    // One piece of text, as one entry; called from any thread.
    virtual void Write(std::string_view text) = 0;
};

// Hands the text to the installed sink, by default the system log at debug priority.
void WriteDebugger(std::string_view text);

// Installs a sink for the whole process (nullptr returns to the system log). The caller keeps the
// object alive while it is installed.
void SetDebuggerSink(DebuggerSinkAbs* sink);

} // namespace Platform
