/*
 * Sends trace lines to a list of outputs, among them a file output that notices when the disk is
 * full. CGUITrace::Write formats a line and passes it to each output under m_Mutex, so lines from
 * several threads do not mix. A separate mutex guards creating and destroying the single instance,
 * and the handler for a full disk is an atomic pointer.
 */
#include <kit/GUITrace.h>

#include <atomic>
#include <cerrno>

namespace {
CGUITrace* g_Trace = nullptr;
std::mutex g_InstanceMutex;
std::atomic<CGUITrace::RoomHandler> g_RoomHandler{nullptr};
} // namespace

void CGUITrace::SetRoomHandler(RoomHandler handler)
{
    g_RoomHandler.store(handler);
}

CGUITrace::CFileTrace::CFileTrace(const std::string& path)
    : m_Path(path), m_File(path, std::ios::out | std::ios::app)
{}

// Flushing makes a full disk show up at this line and not at a later one. The handler is told
// about changes only: five failed lines in a row give one call with true, and the next line that
// succeeds gives one with false. It runs inside CGUITrace::Write, with m_Mutex held.
void CGUITrace::CFileTrace::Write(std::string_view line)
{
    if (!m_File.is_open())
        return;
    // An error left by some earlier call must not be taken for a failure of this write.
    errno = 0;
    m_File << line;
    m_File.flush();
    if (m_File.good()) {
        if (m_OutOfRoom) {
            m_OutOfRoom = false;
            if (const RoomHandler handler = g_RoomHandler.load())
                handler(m_Path, false);
        }
        return;
    }
    // Read at once, before another call can change errno.
    const int error = errno;
    // A failed stream takes no more lines until it is cleared: each line tries again.
    m_File.clear();
    if ((error == ENOSPC || error == EDQUOT) && !m_OutOfRoom) {
        m_OutOfRoom = true;
        if (const RoomHandler handler = g_RoomHandler.load())
            handler(m_Path, true);
    }
}

CGUITrace& CGUITrace::Instance()
{
    std::lock_guard lock(g_InstanceMutex);
    if (!g_Trace)
        g_Trace = new CGUITrace();
    return *g_Trace;
}

void CGUITrace::Destroy()
{
    std::lock_guard lock(g_InstanceMutex);
    delete g_Trace;
    g_Trace = nullptr;
}

void CGUITrace::AddTrace(std::unique_ptr<CTraceBase> trace)
{
    if (!trace)
        return;
    std::lock_guard lock(m_Mutex);
    m_Traces.push_back(std::move(trace));
}

// The path is not compared: any existing file trace makes this return false, as does a file that
// cannot be opened. Search and insertion share one lock, so two threads cannot both add one.
bool CGUITrace::AddFileTraceOnce(const std::string& path)
{
    std::lock_guard lock(m_Mutex);
    for (const auto& trace : m_Traces) {
        if (dynamic_cast<CFileTrace*>(trace.get()))
            return false;
    }
    auto file = std::make_unique<CFileTrace>(path);
    if (!file->IsOpen())
        return false;
    m_Traces.push_back(std::move(file));
    return true;
}

bool CGUITrace::HasFileTrace() const
{
    std::lock_guard lock(m_Mutex);
    for (const auto& trace : m_Traces) {
        if (dynamic_cast<CFileTrace*>(trace.get()))
            return true;
    }
    return false;
}

void CGUITrace::RemoveAllTraces()
{
    std::lock_guard lock(m_Mutex);
    m_Traces.clear();
}

const char* CGUITrace::LevelText(Level level)
{
    switch (level) {
    case Level::Log:
        return "LOG";
    case Level::Warning:
        return "WARNING";
    case Level::Error:
        return "ERROR";
    }
    // Reached for a value outside the enumeration.
    return "LOG";
}

void CGUITrace::Write(Level level, std::string_view channel, std::string_view text)
{
    // Built before the lock is taken, to hold it briefly. Level Warning, channel "gfx" and text
    // "slow" give "WARNING gfx: slow" and a line end, which is added only if the text brings none.
    std::string line = LevelText(level);
    line += ' ';
    line += channel;
    line += ": ";
    line += text;
    if (line.empty() || line.back() != '\n')
        line += '\n';
    std::lock_guard lock(m_Mutex);
    for (const auto& trace : m_Traces)
        trace->Write(line);
}
