#include <services/InstanceTermination.h>
#include <services/ProcessServices.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

namespace {

using namespace Tiller::Utility;

TEST(OsVersion, IsTheKernelReleasesMajorAndMinor)
{
    std::string release;
    std::ifstream("/proc/sys/kernel/osrelease") >> release;
    ASSERT_FALSE(release.empty());
    const std::string text = GetOsVersionText();
    EXPECT_EQ(release.compare(0, text.size() + 1, text + "."), 0) << release << " vs " << text;
    unsigned major = 0;
    unsigned minor = 0;
    GetOsVersion(major, minor);
    EXPECT_EQ(text, std::to_string(major) + "." + std::to_string(minor));
    EXPECT_GE(major, 3u);
}

// Sets or clears an environment variable for one test.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : m_Name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_Old = old;
        }
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedVariable() { m_Old ? setenv(m_Name, m_Old->c_str(), 1) : unsetenv(m_Name); }

private:
    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST(IsService, ASessionWithADisplayOrTerminalIsInteractive)
{
    // Standard input from /dev/null, so only the display decides.
    const int savedStdin = dup(STDIN_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    {
        ScopedVariable display("DISPLAY", nullptr);
        ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
        EXPECT_TRUE(IsService());
        {
            ScopedVariable x("DISPLAY", ":7");
            EXPECT_FALSE(IsService());
        }
        ScopedVariable w("WAYLAND_DISPLAY", "wayland-0");
        EXPECT_FALSE(IsService());
    }
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    close(null);
}

TEST(TerminationRequest, TurnsSigtermIntoOneCallOfTheHook)
{
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    ASSERT_TRUE(TerminationRequest::Install([&] {
        std::lock_guard lock(mutex);
        ++calls;
        changed.notify_all();
    }));
    EXPECT_FALSE(TerminationRequest::Install([] {}));

    for (int expected = 1; expected <= 2; ++expected) {
        ASSERT_EQ(kill(getpid(), SIGTERM), 0);
        std::unique_lock lock(mutex);
        EXPECT_TRUE(
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return calls >= expected; }));
        EXPECT_EQ(calls, expected);
    }
    TerminationRequest::Uninstall();
    TerminationRequest::Uninstall();

    struct sigaction action
    {
    };
    sigaction(SIGTERM, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
}

} // namespace
