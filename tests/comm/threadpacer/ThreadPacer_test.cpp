#include <threadpacer/ThreadPacer.h>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <ostream>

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

// What the scheduler of a thread is: its policy, nice value and processors.
struct Scheduling
{
    int policy = -1;
    int nice = 0;
    cpu_set_t cpus{};

    static Scheduling Of(pid_t thread)
    {
        Scheduling scheduling;
        scheduling.policy = sched_getscheduler(thread);
        errno = 0;
        scheduling.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
        EXPECT_EQ(errno, 0);
        CPU_ZERO(&scheduling.cpus);
        EXPECT_EQ(sched_getaffinity(thread, sizeof scheduling.cpus, &scheduling.cpus), 0);
        return scheduling;
    }
    bool operator==(const Scheduling& other) const
    {
        return policy == other.policy && nice == other.nice && CPU_EQUAL(&cpus, &other.cpus);
    }
};

std::ostream& operator<<(std::ostream& out, const Scheduling& scheduling)
{
    return out << "policy " << scheduling.policy << ", nice " << scheduling.nice << ", "
               << CPU_COUNT(&scheduling.cpus) << " processors";
}

// The hooks take any arguments, those naming a running thread or the calling one included, and
// change nothing: no scheduling of either thread, and the thread runs on and ends as it would.
TEST(ThreadPacer, SchedulingHooksAcceptAnythingAndChangeNothing)
{
    std::promise<pid_t> started;
    std::promise<void> release;
    std::atomic<int> runs{0};
    struct Gate
    {
        std::promise<pid_t>* started;
        std::shared_future<void> release;
        std::atomic<int>* runs;
    } gate{&started, release.get_future().share(), &runs};
    unsigned long id = 0;
    void* handle = Pacer::CreateThread(
        nullptr, 0,
        [](void* arg) -> unsigned long {
            auto* gate = static_cast<Gate*>(arg);
            gate->started->set_value(static_cast<pid_t>(syscall(SYS_gettid)));
            gate->release.wait();
            ++*gate->runs;
            return 0;
        },
        &gate, &id);
    ASSERT_NE(handle, nullptr);
    const pid_t worker = started.get_future().get();
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    const Scheduling workerBefore = Scheduling::Of(worker);
    const Scheduling selfBefore = Scheduling::Of(self);

    const unsigned int threadIds[] = {static_cast<unsigned int>(worker),
                                      static_cast<unsigned int>(self),
                                      static_cast<unsigned int>(id), 0u, 0xFFFFFFFFu};
    Pacer::Start(0, 0xFFFFFFFFu, 1, 2);
    Pacer::Start(0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0);
    for (const unsigned int thread : threadIds) {
        Pacer::SetCategory(thread, Pacer::ThreadCategoryUnspecified);
        Pacer::SetCategory(thread, static_cast<Pacer::ThreadCategory>(12345));
        Pacer::Remove(thread);
    }

    EXPECT_EQ(Scheduling::Of(worker), workerBefore);
    EXPECT_EQ(Scheduling::Of(self), selfBefore);
    EXPECT_FALSE(Pacer::WaitForThread(handle, 0)) << "the removed thread still runs";
    release.set_value();
    EXPECT_TRUE(Pacer::WaitForThread(handle, -1));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(Pacer::CloseHandle(handle), 1);
}

} // namespace
