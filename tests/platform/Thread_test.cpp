/*
 * Exercises starting, gating and joining threads, the thread id, and swapping the clock. Results
 * cross from the thread bodies in atomics and are mostly read after a join, so the checks do not
 * depend on scheduling.
 */
#include <platform/Clock.h>
#include <platform/Thread.h>

#include <support/ManualClock.h>

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

namespace {

TEST(PlatformThread, ClosedGateHoldsTheBodyUntilTheCreatorOpensIt)
{
    // Declared before the start because the body reads it by reference. The closed gate keeps the
    // body from running until the assignment is done; otherwise it could see a null handle.
    std::unique_ptr<Platform::Thread> handle;
    std::atomic<Platform::ThreadId> seen{0};
    std::atomic<bool> sawHandle{false};
    handle = Platform::Thread::Start(
        [&] {
            sawHandle = handle != nullptr;
            seen = Platform::CurrentThreadId();
        },
        0, Platform::Thread::Gate::Closed);
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(handle->Id(), 0u);
    EXPECT_FALSE(handle->Join(20));
    EXPECT_EQ(seen.load(), 0u);
    handle->OpenGate();
    EXPECT_TRUE(handle->Join());
    EXPECT_TRUE(sawHandle.load());
    EXPECT_EQ(seen.load(), handle->Id());
    EXPECT_NE(handle->Id(), Platform::CurrentThreadId());
}

// The id is the system's, in every thread and in a child forked after it was asked for.
TEST(PlatformThread, CurrentThreadIdIsTheSystemsAlsoInAForkedChild)
{
    // Asks the kernel directly, so an id remembered by the library cannot hide a difference.
    const auto systemId = [] { return static_cast<Platform::ThreadId>(syscall(SYS_gettid)); };
    EXPECT_EQ(Platform::CurrentThreadId(), systemId());
    std::atomic<bool> same{false};
    auto thread = Platform::Thread::Start([&] {
        // Compared twice, so that an id kept by the first call is checked as well.
        same =
            Platform::CurrentThreadId() == systemId() && Platform::CurrentThreadId() == systemId();
    });
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->Join());
    EXPECT_TRUE(same.load());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports through its exit code, since changes to its copy of the memory never
        // reach the parent.
        _exit(Platform::CurrentThreadId() == systemId() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child had its parent's id";
}

TEST(PlatformThread, TimedJoinReportsARunningThread)
{
    std::atomic<bool> release{false};
    auto thread = Platform::Thread::Start([&] {
        while (!release) {
            Platform::SystemClock().SleepMs(1);
        }
    });
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(thread->Join(10));
    EXPECT_FALSE(thread->HasEnded());
    release = true;
    EXPECT_TRUE(thread->Join());
    EXPECT_TRUE(thread->HasEnded());
    // Joining again after the end still succeeds.
    EXPECT_TRUE(thread->Join());
}

TEST(PlatformThread, JoiningItselfFails)
{
    std::unique_ptr<Platform::Thread> handle;
    // Starts at -1, so a body that never ran is not mistaken for the expected 0.
    std::atomic<int> result{-1};
    handle = Platform::Thread::Start([&] { result = handle->Join(0) ? 1 : 0; }, 0,
                                     Platform::Thread::Gate::Closed);
    ASSERT_NE(handle, nullptr);
    handle->OpenGate();
    EXPECT_TRUE(handle->Join());
    EXPECT_EQ(result.load(), 0);
}

TEST(PlatformThread, LoweringThePriorityIsAllowed)
{
    auto thread = Platform::Thread::Start([] { Platform::SystemClock().SleepMs(20); });
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(thread->SetPriority(-1));
    thread->Join();
}

TEST(PlatformClock, InstalledClockReplacesTheSystemClockUntilRemoved)
{
    Halyard::Test::ManualClock fake;
    {
        Halyard::Test::ScopedClock scope(fake);
        fake.SetTickMs(0xFFFFFFF0u);
        EXPECT_EQ(Platform::Clock().TickMs(), 0xFFFFFFF0u);
        // The tick count is 32 bits wide and wraps: 0xFFFFFFF0 + 0x20 gives 0x10. The fake clock
        // moves on by the time slept.
        Platform::Clock().SleepMs(0x20);
        EXPECT_EQ(Platform::Clock().TickMs(), 0x10u);
    }
    // Addresses are compared, so it must be the very same clock object again.
    EXPECT_EQ(&Platform::Clock(), &Platform::SystemClock());
}

} // namespace
