/*
 * Puts process logs and unrelated files with set ages into a folder, starts a process through
 * HwsProcesses and compares the names that remain. The first start keeps three logs and the second
 * has the limit 0, which removes nothing. The second start works on the folder as the first left
 * it, so their order matters.
 */
#include <webserver/HwsProcesses.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

// A set, because a directory iterator gives its entries in no fixed order.
std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Before a process starts, the oldest of the processes' logs go so that the number kept remains
// with the new one; nothing else in the folder is touched.
TEST(HwsLogs, TheOldestProcessLogsGoBeforeAStart)
{
    Halyard::Test::TempDir dir;
    const std::string folder = dir.File("logs") + "/";
    fs::create_directories(folder);
    const auto now = fs::file_time_type::clock::now();
    const char* const logs[] = {"Hws0000000A.log", "Hws0000000B.log", "Hws0000000C.log",
                                "Hws0000000D.log"};
    for (int i = 0; i < 4; ++i) {
        std::ofstream(folder + logs[i]) << "log";
        // The ages are set by hand, from four hours for A down to one for D, since files written
        // in quick succession need not differ in time.
        fs::last_write_time(folder + logs[i], now - std::chrono::hours(4 - i));
    }
    // These are older than every process log, so a clean-up by age alone would take them first.
    // Their names miss the pattern of eight hexadecimal digits.
    for (const char* other : {"daemon.log", "Hws1.log", "Hwsnothex0.log", "HwsXXXXXXXX.log"}) {
        std::ofstream(folder + other) << "other";
        fs::last_write_time(folder + other, now - std::chrono::hours(10));
    }
    // With a limit of 3, two old logs may stay beside the new one, so A and B go.
    WebInterface::HwsProcesses processes(
        "/bin/true", {"/bin/true"}, [] { return 1u; }, folder, 3);
    WebInterface::HwsLaunch launch;
    launch.credentials = H2H::Hello::NewCredentials();
    Platform::ProcessId pid = 0;
    ASSERT_EQ(processes.Start(launch, pid), 0);
    EXPECT_EQ(NamesIn(folder),
              (std::set<std::string>{"Hws0000000C.log", "Hws0000000D.log", "daemon.log", "Hws1.log",
                                     "Hwsnothex0.log", "HwsXXXXXXXX.log"}));
    processes.EndAll(2000);

    WebInterface::HwsProcesses keepAll(
        "/bin/true", {"/bin/true"}, [] { return 1u; }, folder, 0);
    ASSERT_EQ(keepAll.Start(launch, pid), 0);
    EXPECT_EQ(NamesIn(folder).size(), 6u);
    keepAll.EndAll(2000);
}

} // namespace
