#include <platform/Debugger.h>

#include <atomic>
#include <string>

#include <syslog.h>

namespace Platform {

namespace {

class SystemLogSink final : public DebuggerSinkAbs
{
public:
    void Write(std::string_view text) override
    {
        // "%s" keeps a percent sign in the text from being read as a format; the length bound
        // keeps a text without its own terminator in bounds.
        syslog(LOG_USER | LOG_DEBUG, "%.*s", static_cast<int>(text.size()), text.data());
    }
};

std::atomic<DebuggerSinkAbs*> g_Sink{nullptr};

} // namespace

void WriteDebugger(std::string_view text)
{
    static SystemLogSink systemLog;
    DebuggerSinkAbs* sink = g_Sink.load();
    (sink != nullptr ? *sink : static_cast<DebuggerSinkAbs&>(systemLog)).Write(text);
}

void SetDebuggerSink(DebuggerSinkAbs* sink)
{
    g_Sink.store(sink);
}

} // namespace Platform
