#include "DebuggerOutput.h"

#include <syslog.h>

namespace kc::Logger {

void DebuggerOutput::Output(const std::string& line)
{
    // The line is UTF-8 already, which is what the system log takes; the "%s" keeps a percent
    // sign in the text from being read as a format.
    syslog(LOG_USER | LOG_DEBUG, "%s", line.c_str());
}

} // namespace kc::Logger
