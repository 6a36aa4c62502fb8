#include <services/HalyardShutdownManager.h>

#include <services/LogSetup.h>

#include <platform/NamedMutex.h>

#include <support/LogCapture.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Halyard::Test::LogCapture;
using Halyard::Test::TempDir;
using Tiller::Utility::HalyardShutdownManager;

// Keeps the named mutex of one test away from every other test process of this user.
class PrivateLockDirectory
{
public:
    PrivateLockDirectory()
    {
        fs::permissions(m_Dir.Path(), fs::perms::owner_all, fs::perm_options::replace);
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            m_Old = old;
        }
        setenv("XDG_RUNTIME_DIR", m_Dir.Path().c_str(), 1);
    }
    ~PrivateLockDirectory()
    {
        if (m_Old) {
            setenv("XDG_RUNTIME_DIR", m_Old->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }

private:
    TempDir m_Dir;
    std::optional<std::string> m_Old;
};

// A project whose custom/ folder holds copies of a few system programs.
class CustomCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(m_Project.Path() / "custom");
        Install("/usr/bin/touch", "touch");
        Install("/usr/bin/sleep", "sleep");
        Install("/usr/bin/false", "false");
        ASSERT_TRUE(m_Log.Open());
        OpenLogOutput(m_Log.FileName());
    }
    void TearDown() override
    {
        CloseLogOutput();
        HalyardShutdownManager::Destroy();
    }

    void Install(const std::string& program, const std::string& name)
    {
        fs::copy_file(program, m_Project.Path() / "custom" / name);
    }
    std::string Base() const { return m_Project.Path().string() + "/"; }
    std::string Custom() const { return fs::canonical(m_Project.Path() / "custom").string(); }
    std::string Marker(const std::string& name) const { return m_Project.File(name); }
    void Run(const std::string& command)
    {
        HalyardShutdownManager::Instance().RunCustomCommand(command, Base());
    }

    static bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

    TempDir m_Project;
    LogCapture m_Log;
};

TEST_F(CustomCommandTest, RunsTheProgramInCustomWithItsArgumentsAndWaits)
{
    Run("touch " + Marker("one") + " \"" + Marker("two words") + "\"");
    EXPECT_TRUE(fs::exists(Marker("one")));
    EXPECT_TRUE(fs::exists(Marker("two words")));
    const std::string log = m_Log.Text();
    EXPECT_NE(log.find("Custom command: '" + Custom() + "/touch' '" + Marker("one") + "' '" +
                       Marker("two words") + "'"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Custom command ended with exit code 0"), std::string::npos) << log;

    Run("sleep 0.2");
    EXPECT_TRUE(NoChildLeft());
    Run("false");
    EXPECT_NE(m_Log.Text().find("Custom command ended with exit code 1"), std::string::npos);
}

TEST_F(CustomCommandTest, RefusesEverythingThatIsNotAFileInsideCustom)
{
    // Each of these names a real program, so only the confinement keeps it from running.
    fs::copy_file("/usr/bin/touch", m_Project.Path() / "x");
    Install("/usr/bin/touch", "a;b");
    Install("/usr/bin/touch", "sp ace");
    fs::create_directory(m_Project.Path() / "custom" / "sub");
    Install("/usr/bin/touch", "sub/touch");
    fs::create_symlink("/usr/bin/touch", m_Project.Path() / "custom" / "link");
    fs::create_symlink("../x", m_Project.Path() / "custom" / "uplink");

    const std::vector<std::string> refused = {
        "../x",     "/bin/sh",    "/usr/bin/touch", "a;b",  "sub/touch", "..\\x",   "sub\\touch",
        "$(touch)", "touch;",     "`touch`",        "link", "uplink",    "missing", ".",
        "sub",      "\"sp ace\"",
    };
    for (const std::string& program : refused) {
        SCOPED_TRACE(program);
        const std::size_t before = m_Log.Lines().size();
        Run(program + " " + Marker("ran"));
        EXPECT_FALSE(fs::exists(Marker("ran")));
        const std::vector<std::string> lines = m_Log.Lines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_NE(lines.back().find("Error: custom command '" + program + " " + Marker("ran") +
                                    "' refused: "),
                  std::string::npos)
            << lines.back();
    }
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(CustomCommandTest, NeedsAProjectDirectory)
{
    HalyardShutdownManager::Instance().RunCustomCommand("touch " + Marker("ran"), "");
    EXPECT_FALSE(fs::exists(Marker("ran")));
    EXPECT_NE(m_Log.Text().find("refused: no project directory"), std::string::npos);
}

TEST_F(CustomCommandTest, AnEmptyCommandDoesNothing)
{
    const std::size_t before = m_Log.Lines().size();
    Run("   ");
    EXPECT_EQ(m_Log.Lines().size(), before);
}

TEST_F(CustomCommandTest, AFileThatCannotBeExecutedIsLoggedWithItsErrorNumber)
{
    std::ofstream(m_Project.Path() / "custom" / "notes.txt") << "not a program\n";
    Run("notes.txt");
    EXPECT_NE(m_Log.Text().find("Error: " + std::to_string(EACCES)), std::string::npos)
        << m_Log.Text();
}

class RestartingMutexTest : public ::testing::Test
{
protected:
    void TearDown() override { HalyardShutdownManager::Destroy(); }

    PrivateLockDirectory m_LockDirectory;
};

TEST_F(RestartingMutexTest, IsHeldFromStartUpUntilFinalize)
{
    HalyardShutdownManager& manager = HalyardShutdownManager::Instance();
    EXPECT_TRUE(manager.WaitForPreviousInstance());
    EXPECT_TRUE(manager.HoldsRestartingMutex());

    Platform::NamedMutex other;
    ASSERT_EQ(other.Open(HalyardShutdownManager::RestartingMutexName), 0);
    EXPECT_FALSE(other.TryLock());

    HalyardShutdownManager::Destroy();
    EXPECT_TRUE(other.TryLock());
}

TEST_F(RestartingMutexTest, ANewInstanceWaitsUntilThePreviousOneLetsGo)
{
    Platform::NamedMutex previous;
    ASSERT_EQ(previous.Open(HalyardShutdownManager::RestartingMutexName), 0);
    ASSERT_TRUE(previous.TryLock());

    std::future<bool> waiting = std::async(std::launch::async, [] {
        return HalyardShutdownManager::Instance().WaitForPreviousInstance();
    });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);

    previous.Unlock();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(waiting.get());
    EXPECT_TRUE(HalyardShutdownManager::Instance().HoldsRestartingMutex());
}

TEST_F(RestartingMutexTest, FinalizeWithoutTheMutexDoesNothing)
{
    // Another instance holds the mutex; this one never took it.
    Platform::NamedMutex previous;
    ASSERT_EQ(previous.Open(HalyardShutdownManager::RestartingMutexName), 0);
    ASSERT_TRUE(previous.TryLock());
    HalyardShutdownManager& manager = HalyardShutdownManager::Instance();

    // On a thread of its own below normal priority: a Finalize that went on would raise it (as
    // root; others may not raise a priority).
    constexpr int Nice = 3;
    int niceAfter = 0;
    std::thread finalizing([&] {
        const id_t self = static_cast<id_t>(syscall(SYS_gettid));
        ASSERT_EQ(setpriority(PRIO_PROCESS, self, Nice), 0);
        manager.Finalize();
        errno = 0;
        niceAfter = getpriority(PRIO_PROCESS, self);
        EXPECT_EQ(errno, 0);
    });
    finalizing.join();
    EXPECT_EQ(niceAfter, Nice);
    EXPECT_FALSE(manager.HoldsRestartingMutex());
    EXPECT_EQ(manager.GetCustomCommand(), "");

    Platform::NamedMutex third;
    ASSERT_EQ(third.Open(HalyardShutdownManager::RestartingMutexName), 0);
    EXPECT_FALSE(third.TryLock()) << "the other instance's hold is untouched";
    previous.Unlock();
    EXPECT_TRUE(third.TryLock());
    third.Unlock();
}

} // namespace
