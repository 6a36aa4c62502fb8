/*
 * Checks that a named lock excludes other processes and other objects of the same process, and
 * where its lock file may be placed. The fixture points XDG_RUNTIME_DIR to a private directory, in
 * which the mutexes create their files unless a case changes the variable, and puts the old value
 * back at the end. Where a second process is needed, a test child or a fork provides it, and a
 * file or a pipe tells when it is ready. Some cases prepare the lock file by hand, as a link or
 * with a chosen process id, before they open it or try to take it over.
 */
#include <platform/NamedMutex.h>
#include <platform/Process.h>

#include "platform/child/TestChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Lock files go to a private runtime directory of the test's own.
class NamedMutexTest : public testing::Test
{
protected:
    NamedMutexTest()
    {
        if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) {
            // Copied at once, because the setenv below may make the pointer from getenv invalid.
            m_Previous = previous;
        }
        m_RuntimeDir = m_Dir.File("runtime");
        fs::create_directory(m_RuntimeDir);
        // Sets exactly 0700 whatever the umask left. A directory open to others would be passed
        // over and the lock files would land elsewhere.
        fs::permissions(m_RuntimeDir, fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", m_RuntimeDir.c_str(), 1);
    }
    ~NamedMutexTest() override
    {
        if (m_Previous) {
            setenv("XDG_RUNTIME_DIR", m_Previous->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }

    // The process id keeps test programs that run at the same time apart, above all in the
    // fallback directory, which they may share.
    static std::string UniqueName() { return "test-" + std::to_string(getpid()); }

    Halyard::Test::TempDir m_Dir;
    std::string m_RuntimeDir;

private:
    // Has no value when the variable was not set, so that the destructor removes it instead of
    // leaving it behind as an empty string.
    std::optional<std::string> m_Previous;
};

TEST_F(NamedMutexTest, SecondProcessWaitsUntilTheHolderReleases)
{
    const std::string ready = m_Dir.File("ready");
    const std::string go = m_Dir.File("go");
    const std::string child = Halyard::Test::TestChildPath();
    Platform::ProcessId pid = 0;
    ASSERT_EQ(Platform::SpawnProcess(child, {child, "hold-lock", UniqueName(), ready, go},
                                     std::nullopt, "", pid),
              0);
    // Without this wait the mutex below could get the lock before the child does.
    ASSERT_TRUE(Halyard::Test::WaitForFile(ready));

    Platform::NamedMutex mutex;
    ASSERT_EQ(mutex.Open(UniqueName()), 0);
    EXPECT_FALSE(mutex.TryLock());
    EXPECT_FALSE(mutex.Lock(50));
    EXPECT_FALSE(mutex.IsLocked());

    // Tells the child to let go. The lock call then has up to 20 s for the child to react.
    std::ofstream(go).put('1');
    EXPECT_TRUE(mutex.Lock(20'000));
    EXPECT_TRUE(mutex.IsLocked());

    Platform::ExitStatus status;
    EXPECT_EQ(Platform::WaitForProcess(pid, 20'000, &status), Platform::WaitResult::Exited);
    EXPECT_EQ(status.code, 0);
}

TEST_F(NamedMutexTest, TwoObjectsOfOneProcessExcludeEachOther)
{
    Platform::NamedMutex first;
    Platform::NamedMutex second;
    ASSERT_EQ(first.Open(UniqueName()), 0);
    ASSERT_EQ(second.Open(UniqueName()), 0);
    ASSERT_TRUE(first.TryLock());
    // A lock that belongs to the whole process, such as a POSIX record lock, would let the second
    // object in here.
    EXPECT_FALSE(second.TryLock());
    first.Unlock();
    EXPECT_TRUE(second.TryLock());
    // Closes without unlocking first; the lock must be free again at once, as the call with no
    // waiting time shows.
    second.Close();
    EXPECT_TRUE(first.Lock(0));
}

TEST_F(NamedMutexTest, NamesStayInsideTheDirectoryAndKeepApart)
{
    // Turning the slash into an underscore would make "a/b" and "a_b" one file, and escaping it
    // without escaping the percent sign would do the same with "a%2Fb". The names with dots would
    // leave the directory if used as they are.
    const std::vector<std::string> names{"plain", "a/b",          "a_b",          "a%2Fb",
                                         "..",    "../../escape", "Global\\Name", "a b"};
    std::set<std::string> files;
    for (const std::string& name : names) {
        Platform::NamedMutex mutex;
        ASSERT_EQ(mutex.Open(name), 0) << name;
        const std::string file = Platform::NamedMutex::LockFileName(name);
        EXPECT_EQ(file.find('/'), std::string::npos) << name;
        EXPECT_TRUE(fs::is_regular_file(fs::path(m_RuntimeDir) / file)) << name;
        files.insert(file);
    }
    // The set drops duplicates, so equal sizes mean that no two names share a file.
    EXPECT_EQ(files.size(), names.size());
    EXPECT_EQ(std::distance(fs::directory_iterator(m_RuntimeDir), fs::directory_iterator()),
              static_cast<long>(names.size()));
    // The directory above holds only the runtime directory; a second entry would be a lock file
    // that climbed out.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Dir.Path()), fs::directory_iterator()), 1);

    struct stat info
    {
    };
    ASSERT_EQ(
        stat((fs::path(m_RuntimeDir) / Platform::NamedMutex::LockFileName("plain")).c_str(), &info),
        0);
    // The mask removes the file type bits and leaves the permissions: read and write for the
    // owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(NamedMutexTest, UnusableNamesAreRefused)
{
    Platform::NamedMutex mutex;
    EXPECT_NE(mutex.Open(""), 0);
    // Longer than the 255 bytes that Linux file systems commonly allow for one file name.
    EXPECT_NE(mutex.Open(std::string(300, 'x')), 0);
    EXPECT_FALSE(mutex.IsOpen());
    EXPECT_FALSE(mutex.TryLock());
}

TEST_F(NamedMutexTest, RuntimeDirectoryThatIsNotPrivateIsPassedOver)
{
    const std::string shared = m_Dir.File("shared");
    fs::create_directory(shared);
    fs::permissions(shared,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    const std::string link = m_Dir.File("link");
    // The link leads to a directory that would be accepted by itself, so being a link is the only
    // ground for refusal.
    fs::create_directory_symlink(m_RuntimeDir, link);

    for (const auto& [candidate, refusal] :
         {std::pair{shared, std::string("its mode is 0755, not 0700")},
          std::pair{link, std::string("it is a symbolic link")}}) {
        setenv("XDG_RUNTIME_DIR", candidate.c_str(), 1);
        EXPECT_NE(Platform::NamedMutex::LockDirectory(), candidate);
        EXPECT_EQ(Platform::NamedMutex::RuntimeDirectoryRefusal(), refusal);
        Platform::NamedMutex mutex;
        if (mutex.Open(UniqueName()) == 0) {
            // It went to the fallback directory; leave nothing behind there.
            const fs::path fallback = Platform::NamedMutex::LockDirectory();
            fs::remove(fallback / Platform::NamedMutex::LockFileName(UniqueName()));
        }
        // Neither the open directory nor the one behind the link may have received a lock file.
        EXPECT_TRUE(fs::is_empty(shared));
        EXPECT_TRUE(fs::is_empty(m_RuntimeDir));
    }
}

TEST_F(NamedMutexTest, LockFileThatIsALinkIsNotFollowed)
{
    const std::string target = m_Dir.File("target");
    // The link dangles: opening through it with creation would make the target, which the last
    // check would notice. ELOOP is what open reports for a link when told not to follow one.
    fs::create_symlink(target,
                       fs::path(m_RuntimeDir) / Platform::NamedMutex::LockFileName(UniqueName()));

    Platform::NamedMutex mutex;
    EXPECT_EQ(mutex.Open(UniqueName()), ELOOP);
    EXPECT_FALSE(fs::exists(target));
}

// The lock's file is shared with a forked child: one that runs on without exec (a library's
// helper process) must not keep the lock after its parent let go of it.
TEST_F(NamedMutexTest, AForkedChildDoesNotKeepTheLock)
{
    // Held by pointer so that the mutex can be destroyed in the middle of the test, while the
    // child still runs.
    auto holder = std::make_unique<Platform::NamedMutex>();
    ASSERT_EQ(holder->Open(UniqueName()), 0);
    ASSERT_TRUE(holder->TryLock());
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Tells that it runs (the fork is complete) and stays until the parent ends it, as a
        // helper process would.
        const char ready = 1;
        [[maybe_unused]] const ssize_t written = write(started[1], &ready, 1);
        for (;;) {
            pause();
        }
    }
    char ready = 0;
    // Blocks until the child has written its byte, so the child is known to run with its copies of
    // the descriptors.
    ASSERT_EQ(read(started[0], &ready, 1), 1);
    close(started[0]);
    close(started[1]);
    // A lock tied to the open file survives closing one descriptor while the child has a copy of
    // it, so destroying the mutex must release the lock explicitly.
    holder.reset();
    Platform::NamedMutex next;
    ASSERT_EQ(next.Open(UniqueName()), 0);
    EXPECT_TRUE(next.TryLock()) << "the forked child holds the lock";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// A lock held by a stray process while the file names a holder that has ended is taken over; one
// whose named holder lives is not.
TEST_F(NamedMutexTest, ALockWhoseNamedHolderHasEndedIsTakenOver)
{
    Platform::NamedMutex stray;
    ASSERT_EQ(stray.Open(UniqueName()), 0);
    ASSERT_TRUE(stray.TryLock());
    const fs::path file = fs::path(m_RuntimeDir) / Platform::NamedMutex::LockFileName(UniqueName());
    // Truncates and rewrites the existing file instead of replacing it, so the stray lock stays on
    // the same file while the holder named in it changes.
    const auto nameHolder = [&](pid_t pid) { std::ofstream(file, std::ios::trunc) << pid << "\n"; };
    const pid_t living = fork();
    ASSERT_GE(living, 0);
    // This child does nothing but exist, which makes its id that of a living process.
    if (living == 0) {
        for (;;) {
            pause();
        }
    }
    nameHolder(living);
    Platform::NamedMutex waiting;
    ASSERT_EQ(waiting.Open(UniqueName()), 0);
    EXPECT_FALSE(waiting.TakeOverFromLostOwner());
    EXPECT_FALSE(waiting.IsLocked());
    kill(living, SIGKILL);
    // Collecting the child matters: until then it stays a zombie, and its id still counts as
    // existing.
    waitpid(living, nullptr, 0);

    nameHolder(living);
    EXPECT_TRUE(waiting.TakeOverFromLostOwner());
    EXPECT_TRUE(waiting.IsLocked());
    // Taking over also writes the new holder's id into the file, in place of the ended one.
    EXPECT_EQ(waiting.ReadOwner(), static_cast<long>(getpid()));
    // A third start waits for the new holder, not for the stray one.
    Platform::NamedMutex third;
    ASSERT_EQ(third.Open(UniqueName()), 0);
    EXPECT_FALSE(third.TryLock());
    // The file now names this process, which lives, so there is no lost owner to take over from.
    EXPECT_FALSE(third.TakeOverFromLostOwner());
}

} // namespace
