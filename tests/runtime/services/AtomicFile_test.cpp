/*
 * Checks how files are replaced through temporaries and how abandoned temporaries are cleared,
 * using real files, a real second process and a new directory for each test. A temporary is named
 * after its target, followed by .tmp, a process id, a hyphen and a suffix. What decides whether it
 * may be removed is whether a running writer still holds it, not the process id in its name. The
 * tests therefore keep descriptors open for as long as a temporary has to survive a cleanup.
 */
#include <services/AtomicFile.h>
#include <services/AtomicPatch.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace FS = Tiller::Utility::FileSystem;

// A file that cannot be opened also gives an empty string, so callers that must tell missing from
// empty check for existence separately.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AtomicFileTest : public testing::Test
{
protected:
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_Dir.Path())) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    Halyard::Test::TempDir m_Dir;
    // Its initializer calls m_Dir, so it must stay declared after it.
    std::string m_Path = m_Dir.File("Big.tab");
};

// A process whose id comes back at every start (a fixed boot order, a container) finds the
// temporaries its earlier life left under its own id, with the numbers a counter would reach.
TEST_F(AtomicFileTest, LeftoversUnderTheOwnProcessIdNeitherBlockSavesNorOutliveTheStart)
{
    const std::string own = std::to_string(getpid());
    for (int n = 0; n <= 20; ++n) {
        std::ofstream(m_Path + ".tmp" + own + "-" + std::to_string(n)) << "half of a save";
    }
    // As many temporaries as a counter would have taken up to the last leftover: none of them
    // is one of the leftovers.
    for (int n = 0; n <= 21; ++n) {
        std::string temporary;
        // Creation must yield a new, empty file; picking up a leftover would show its text in the
        // Read below.
        const int fd = FS::CreateTemporaryFor(m_Path, 0644, temporary);
        ASSERT_GE(fd, 0) << n;
        EXPECT_EQ(Read(temporary), "") << temporary;
        unlink(temporary.c_str());
        close(fd);
    }
    ASSERT_TRUE(FS::WriteFileAtomically(m_Path, "content 1"));
    ASSERT_TRUE(FS::WriteFileAtomically(m_Path, "content 2"));
    EXPECT_EQ(Read(m_Path), "content 2");
    // Replaces one byte at offset 0, so "content 2" becomes "Content 2" and the rest stays.
    ASSERT_TRUE(FS::PatchFileAtomically(m_Path, 0, "C"));
    EXPECT_EQ(Read(m_Path), "Content 2");

    // All 21 leftovers carry the id of this running process and still have to go, because nobody
    // holds them.
    FS::RemoveStaleTemporaries(m_Path);
    EXPECT_EQ(Names(), std::vector<std::string>{"Big.tab"});
}

TEST_F(AtomicFileTest, TheTemporaryOfAWriterThatRunsStaysWhateverItsProcessId)
{
    std::string mine;
    // The descriptor stays open until the end of the test; that marks the file as in use during
    // both cleanups.
    const int fd = FS::CreateTemporaryFor(m_Path, 0644, mine);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(
        fs::path(mine).filename().string().rfind("Big.tab.tmp" + std::to_string(getpid()) + "-", 0),
        0u)
        << mine;

    // A writer in another process, under an id that an unlocked leftover also carries.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        std::string theirs;
        // Created after the fork, so this descriptor exists only in the child and disappears with
        // it.
        const int held = FS::CreateTemporaryFor(m_Path, 0644, theirs);
        const char sign = held >= 0 ? '1' : '0';
        (void)!write(ready[1], &sign, 1);
        // Keeps the child alive with its file held until the kill. Should it ever go on, _exit
        // skips the destructors, which would otherwise delete the directory the parent still uses.
        pause();
        _exit(0);
    }
    ASSERT_GT(writer, 0);
    char sign = 0;
    // Blocks until the child has tried to create its file; without this wait the cleanup could run
    // too early.
    ASSERT_EQ(read(ready[0], &sign, 1), 1);
    ASSERT_EQ(sign, '1');
    const std::string unlocked = m_Path + ".tmp" + std::to_string(writer) + "-7";
    std::ofstream(unlocked) << "left by an earlier writer of that id";

    FS::RemoveStaleTemporaries(m_Path);
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_FALSE(fs::exists(unlocked));
    EXPECT_EQ(Names().size(), 2u) << "both running writers' files stay";

    // Killed before its rename: its lock went with it.
    kill(writer, SIGKILL);
    // Waiting for the child's end ensures that its descriptors are closed before the second
    // cleanup looks.
    ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
    close(ready[0]);
    close(ready[1]);
    FS::RemoveStaleTemporaries(m_Path);
    EXPECT_EQ(Names(), std::vector<std::string>{fs::path(mine).filename().string()});

    ASSERT_EQ(rename(mine.c_str(), m_Path.c_str()), 0);
    close(fd);
}

TEST_F(AtomicFileTest, OnlyPlainFilesOfThePathsOwnTemporaryFormAreRemoved)
{
    const std::string stale = "Big.tab.tmp1-Ab12Cd";
    std::ofstream(m_Dir.File(stale)) << "x";
    // In order: no .tmp part, nothing after .tmp, a letter in place of the id, no hyphen, another
    // target, a directory, and a symbolic link.
    const std::vector<std::string> kept = {
        "Big.tab.bak",      "Big.tab.tmp",      "Big.tab.tmpx-1",   "Big.tab.tmp12",
        "Other.tab.tmp1-0", "Big.tab.tmp3-dir", "Big.tab.tmp4-link"};
    for (const std::string& name : {kept[0], kept[1], kept[2], kept[3], kept[4]}) {
        std::ofstream(m_Dir.File(name)) << "x";
    }
    fs::create_directory(m_Dir.File("Big.tab.tmp3-dir"));
    // The link points to a plain file, so a check that followed links would take it for a
    // removable temporary.
    fs::create_symlink(m_Dir.File("Big.tab.bak"), m_Dir.File("Big.tab.tmp4-link"));

    FS::RemoveStaleTemporaries(m_Path);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(Read(m_Dir.File("Big.tab.bak")), "x");
}

} // namespace
