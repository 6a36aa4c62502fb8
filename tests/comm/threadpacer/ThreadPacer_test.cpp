#include <threadpacer/ThreadPacer.h>

#include <gtest/gtest.h>

#include <atomic>

namespace Pacer = Tiller::Utility::ThreadPacer;

namespace {

std::atomic<int> g_Runs{0};

unsigned long Body(void* arg)
{
    ++*static_cast<std::atomic<int>*>(arg);
    return 0;
}

TEST(ThreadPacer, CreatesARunningThreadAndReportsItsId)
{
    std::atomic<int> runs{0};
    unsigned long id = 0;
    void* handle = Pacer::CreateThread(nullptr, 0, &Body, &runs, &id);
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(Pacer::WaitForThread(handle, -1));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(Pacer::CloseHandle(handle), 1);
}

TEST(ThreadPacer, NullIdPointerIsLeftAlone)
{
    void* handle = Pacer::CreateThread(nullptr, 64 * 1024, &Body, &g_Runs, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(Pacer::WaitForThread(handle, -1));
    EXPECT_EQ(Pacer::CloseHandle(handle), 1);
}

TEST(ThreadPacer, NoRoutineGivesNoThreadAndIdZero)
{
    unsigned long id = 77;
    EXPECT_EQ(Pacer::CreateThread(nullptr, 0, nullptr, nullptr, &id), nullptr);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(Pacer::CloseHandle(nullptr), 0);
    EXPECT_FALSE(Pacer::WaitForThread(nullptr, 0));
}

TEST(ThreadPacer, SchedulingHooksAcceptAnything)
{
    Pacer::Start(0, 0xFFFFFFFFu, 1, 2);
    Pacer::SetCategory(0, static_cast<Pacer::ThreadCategory>(12345));
    Pacer::Remove(0xFFFFFFFFu);
}

} // namespace
