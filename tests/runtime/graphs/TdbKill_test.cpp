// A writer killed at random moments leaves a file that resumes into a sound ring.
#include <graphs/GraphBuffers.h>
#include <graphs/TdbFile.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Graphs::ElementKind;
using Graphs::GraphRing;
using Graphs::TdbFile;

constexpr std::uint32_t Capacity = 37;
// A first run starts in 2012 (milliseconds since 1601); values count its seconds.
constexpr std::uint64_t Base = 13'000'000'000'000ull;

std::vector<Graphs::TagSpec> Specs()
{
    return {{1, 0, ElementKind::Float}, {2, 0, ElementKind::UInt32}, {3, 0, ElementKind::Int16}};
}

// Resumes the file, then appends at full speed, one progress byte per sample, until killed.
[[noreturn]] void Writer(const std::string& path, int progress)
{
    TdbFile file(path, 9, {1, 2, 3}, Capacity);
    GraphRing ring(Capacity, Specs(), true, true);
    file.LoadIntoRing(ring);
    std::uint64_t time = ring.Count() > 0 ? ring.TimeAt(0) : Base;
    while (true) {
        time += 1000;
        double v = double((time - Base) / 1000);
        std::uint32_t slot = ring.Indices().write.load();
        ring.Append(time, {v, v, v}, false);
        std::vector<float> singles;
        for (std::size_t t = 0; t < ring.TagCount(); ++t) {
            singles.push_back(ring.Tag(t).GetAt(slot));
        }
        if (!file.Append(slot, time, singles, ring.Count(), ring.Indices().oldest.load())) {
            _exit(3);
        }
        char byte = 1;
        if (write(progress, &byte, 1) != 1) {
            _exit(4);
        }
    }
}

TEST(TdbKillTest, EveryRestartResumesASoundRing)
{
    Halyard::Test::TempDir dir;
    std::string path = dir.File(TdbFile::FileName(9));
    ASSERT_TRUE(TdbFile(path, 9, {1, 2, 3}, Capacity).Create());
    std::mt19937 random(48);
    std::uint64_t lastNewest = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            Writer(path, pipeFds[1]);
        }
        close(pipeFds[1]);
        // Kill after a random number of samples, while the child is in the middle of the next.
        std::size_t wanted = std::uniform_int_distribution<std::size_t>(1, 3 * Capacity)(random);
        char buffer[64];
        std::size_t seen = 0;
        while (seen < wanted) {
            ssize_t got = read(pipeFds[0], buffer, std::min(sizeof buffer, wanted - seen));
            ASSERT_GT(got, 0);
            seen += static_cast<std::size_t>(got);
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        TdbFile file(path, 9, {1, 2, 3}, Capacity);
        auto contents = file.Read();
        ASSERT_TRUE(contents);
        GraphRing ring(Capacity, Specs(), true, true);
        ASSERT_TRUE(file.LoadIntoRing(ring));
        EXPECT_EQ(ring.Count(), contents->records.size());
        EXPECT_LE(ring.Count(), Capacity - 1);
        for (std::uint32_t i = 0; i + 1 < ring.Count(); ++i) {
            ASSERT_GT(ring.TimeAt(i), ring.TimeAt(i + 1));
            EXPECT_EQ(ring.ValueAt(1, i), double((ring.TimeAt(i) - Base) / 1000));
        }
        EXPECT_GE(ring.TimeAt(0), lastNewest + wanted * 1000);
        lastNewest = ring.TimeAt(0);
    }
}

} // namespace
