#include "DebuggerOutput.h"

#include <platform/Debugger.h>

namespace kc::Logger {

void DebuggerOutput::Output(const std::string& line)
{
    // The line is UTF-8 already, which is what the debugger channel takes.
    Platform::WriteDebugger(line);
}

} // namespace kc::Logger
