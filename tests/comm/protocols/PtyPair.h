// A pair of connected pseudo terminals made by socat, started and stopped by the test.
#pragma once

#include <support/TempDir.h>

#include <string>
#include <sys/types.h>

namespace Halyard::Test {

class PtyPair
{
public:
    // Starts socat with links <temp>/a and <temp>/b; IsReady tells whether both appeared.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool IsReady() const { return m_Ready; }
    std::string PortA() const { return m_Dir.File("a"); }
    std::string PortB() const { return m_Dir.File("b"); }
    const TempDir& Dir() const { return m_Dir; }
    // Ends socat, so both terminals lose their other side.
    void Stop();

private:
    TempDir m_Dir;
    pid_t m_Pid = -1;
    bool m_Ready = false;
};

// The far end of a pair, opened raw.
class PtyEnd
{
public:
    explicit PtyEnd(const std::string& path);
    ~PtyEnd();
    PtyEnd(const PtyEnd&) = delete;
    PtyEnd& operator=(const PtyEnd&) = delete;

    bool IsOpen() const { return m_Handle >= 0; }
    bool Write(const std::string& bytes);
    // Whatever arrives within timeoutMs, up to max bytes, stopping once max have come.
    std::string ReadFor(int timeoutMs, size_t max);

private:
    int m_Handle = -1;
};

} // namespace Halyard::Test
