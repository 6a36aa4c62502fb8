// A writer killed at random moments, many of them inside the large write that replaces the whole
// file, leaves a file that resumes into a sound ring: never a torn file, never a sample that was
// not written.
#include <graphs/GraphBuffers.h>
#include <graphs/TdbFile.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Graphs::ElementKind;
using Graphs::GraphRing;
using Graphs::TdbCheck;
using Graphs::TdbFile;

// Large enough that replacing the file takes several writes of megabytes (20 bytes a record).
constexpr std::uint32_t Capacity = 150'000;
// A first run starts in 2012 (milliseconds since 1601); values count its seconds.
constexpr std::uint64_t Base = 13'000'000'000'000ull;
constexpr char RewriteStarts = 'R';
constexpr char RewriteDone = 'D';
constexpr char Appended = 'A';

std::vector<Graphs::TagSpec> Specs()
{
    return {{1, 0, ElementKind::Float}, {2, 0, ElementKind::UInt32}, {3, 0, ElementKind::Int16}};
}

double ValueOf(std::uint64_t time)
{
    // The Int16 tag holds the seconds modulo its range.
    return double(((time - Base) / 1000) % 30000);
}

void Tell(int progress, char what)
{
    if (write(progress, &what, 1) != 1)
        _exit(4);
}

// Resumes the file, then over and over fills a good part of the ring, replaces the file with
// the whole ring and appends a few samples to it, telling each step, until killed.
[[noreturn]] void Writer(const std::string& path, int progress)
{
    TdbFile file(path, 9, {1, 2, 3}, Capacity);
    GraphRing ring(Capacity, Specs(), true, true);
    file.LoadIntoRing(ring);
    std::uint64_t time = ring.Count() > 0 ? ring.TimeAt(0) : Base;
    auto next = [&] {
        time += 1000;
        const double v = ValueOf(time);
        ring.Append(time, {v, v, v}, false);
    };
    while (true) {
        for (std::uint32_t i = 0; i < Capacity / 8; ++i)
            next();
        Tell(progress, RewriteStarts);
        if (!file.Rewrite(ring))
            _exit(3);
        Tell(progress, RewriteDone);
        for (int i = 0; i < 5; ++i) {
            const std::uint32_t slot = ring.Indices().write.load();
            next();
            std::vector<float> singles;
            for (std::size_t t = 0; t < ring.TagCount(); ++t)
                singles.push_back(ring.Tag(t).GetAt(slot));
            if (!file.Append(slot, time, singles, ring.Count(), ring.Indices().oldest.load()))
                _exit(3);
            Tell(progress, Appended);
        }
    }
}

// Reads the writer's steps until the given one has come count times; false when the pipe ends.
bool WaitFor(int fd, char step, int count)
{
    char byte = 0;
    while (count > 0) {
        if (read(fd, &byte, 1) != 1)
            return false;
        count -= byte == step ? 1 : 0;
    }
    return true;
}

TEST(TdbKillTest, KillsInsideTheWholeFileWriteLeaveAFileThatResumesSoundly)
{
    Halyard::Test::TempDir dir;
    const std::string path = dir.File(TdbFile::FileName(9));
    ASSERT_TRUE(TdbFile(path, 9, {1, 2, 3}, Capacity).Create());
    std::mt19937 random(48);
    std::uint64_t lastNewest = 0;
    std::chrono::microseconds rewrite{0};
    int insideRewrite = 0;
    constexpr int Rounds = 30;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            Writer(path, pipeFds[1]);
        }
        close(pipeFds[1]);
        // The first round measures how long the whole-file write takes; every later one kills
        // at a random moment after the start of one, mostly inside it.
        const int which = std::uniform_int_distribution<int>(1, 2)(random);
        ASSERT_TRUE(WaitFor(pipeFds[0], RewriteStarts, which));
        if (round == 0) {
            const auto start = std::chrono::steady_clock::now();
            ASSERT_TRUE(WaitFor(pipeFds[0], RewriteDone, 1));
            rewrite = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start);
        } else {
            const auto delay =
                std::uniform_int_distribution<std::int64_t>(0, rewrite.count() * 5 / 4)(random);
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));
        // The replacement is written beside the file: one left behind was cut off in the middle.
        std::error_code error;
        if (std::filesystem::exists(path + ".new", error))
            ++insideRewrite;

        TdbFile file(path, 9, {1, 2, 3}, Capacity);
        ASSERT_EQ(TdbCheck::Fits, file.Check());
        const auto contents = file.Read();
        ASSERT_TRUE(contents);
        GraphRing ring(Capacity, Specs(), true, true);
        ASSERT_TRUE(file.LoadIntoRing(ring));
        ASSERT_EQ(ring.Count(), contents->records.size());
        ASSERT_LE(ring.Count(), Capacity - 1);
        ASSERT_GT(ring.Count(), 0u);
        // Every sample is one the writer wrote: times one second apart, values from the time.
        for (std::uint32_t i = 0; i < ring.Count(); ++i) {
            if (i + 1 < ring.Count()) {
                ASSERT_EQ(ring.TimeAt(i), ring.TimeAt(i + 1) + 1000) << "sample " << i;
            }
            ASSERT_EQ(ring.ValueAt(0, i), ValueOf(ring.TimeAt(i))) << "sample " << i;
            ASSERT_EQ(ring.ValueAt(2, i), ValueOf(ring.TimeAt(i))) << "sample " << i;
        }
        // Nothing that a finished write put in the file is lost.
        EXPECT_GE(ring.TimeAt(0), lastNewest);
        lastNewest = ring.TimeAt(0);
    }
    // The kills must have hit the large write, or the rounds showed nothing about it.
    EXPECT_GE(insideRewrite, Rounds / 4) << "of " << Rounds << " kills";
    std::printf("%d of %d kills inside the whole-file write\n", insideRewrite, Rounds);
}

} // namespace
