// A writer killed in the middle of its appends loses no record it reported as accepted.
#include <alarms/FlashHistory.h>
#include <alarms/HalyardFlash.h>

#include <support/AlarmTags.h>
#include <support/TempDir.h>

#include <app/Hwapi.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

TEST(RingKillTest, EveryReportedRecordTheRingCoversIsLoaded)
{
    Halyard::Test::TempDir dir;
    const std::string nvm = dir.File("nvm");
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string child = HALYARD_ALARM_RING_CHILD;
    char* argv[] = {const_cast<char*>(child.c_str()), const_cast<char*>(nvm.c_str()), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, child.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);

    // Far past one round of the ring (32,768 entries), so that blocks were erased on the way.
    constexpr std::uint32_t target = 45000;
    FILE* reports = fdopen(pipeFds[0], "r");
    ASSERT_NE(reports, nullptr);
    std::uint32_t last = 0;
    unsigned value = 0;
    while (last < target && std::fscanf(reports, "%u", &value) == 1) {
        ASSERT_EQ(value, last + 1) << "the child accepts every record";
        last = value;
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Records the child accepted after the last one read still count: read them all.
    while (std::fscanf(reports, "%u", &value) == 1) {
        last = value;
    }
    std::fclose(reports);
    ASSERT_EQ(last >= target, true) << "the child stopped at " << last;

    ASSERT_EQ(Hwapi::NvmSetEmulationPath(nvm), Hwapi::Success);
    Halyard::Test::AlarmTags tags(16);
    for (std::uint32_t id = 0; id < 16; ++id) {
        tags.Define(id, false, true);
    }
    Alarm::FlashHistory ring(std::make_shared<HalyardFlash>(), tags.Pool(),
                             Halyard::Test::AlarmTags::FirstId);
    ring.SetDefinitionCount(16);
    Alarm::AlarmContainer loaded;
    ASSERT_TRUE(ring.Load(loaded));
    // The ring holds the newest records in order, plus the pending records it moved along
    // (older times, each alarm's newest). Every reported record from the oldest covered one on
    // is there, in order.
    std::uint32_t newest = 0;
    for (const Alarm::Alarm& record : loaded) {
        newest = std::max(newest, record.GetTime());
    }
    EXPECT_GE(newest, last);
    std::set<std::uint32_t> times;
    std::uint32_t previous = 0;
    std::uint32_t coveredFrom = newest + 1;
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        if (it->GetTime() + 1 != coveredFrom) {
            break;
        }
        coveredFrom = it->GetTime();
    }
    for (const Alarm::Alarm& record : loaded) {
        if (record.GetTime() >= coveredFrom) {
            EXPECT_GT(record.GetTime(), previous) << "out of order";
            previous = record.GetTime();
        }
        times.insert(record.GetTime());
    }
    EXPECT_GE(newest - coveredFrom + 1, 3 * 8192u - 64) << "at least the ring less a block";
    for (std::uint32_t t = coveredFrom; t <= last; ++t) {
        ASSERT_TRUE(times.count(t)) << "reported record " << t << " is missing";
    }
}

} // namespace
