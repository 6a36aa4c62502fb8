/*
 * Checks the settings file from reading to replacing it, working on real files in a temporary
 * folder. Load and Save report 0 or an errno value, and the tests compare that value as well as
 * what is left on disk. Most tests start from the same sample text, change it in memory, save it
 * and then look at the file or load it into a second object. The refusal cases need no file, since
 * a bad name or value is turned down when it is set.
 */
#include <platform/Settings.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Mixes what the parser must cope with: blanks around the equals sign, a CR before one line end, a
// comment, and dots or backslashes inside names.
const char* const Sample = "[Software\\Vossberg\\Corvin]\n"
                           "RuntimeDataPath = /var/lib/halyard\r\n"
                           "; a comment\n"
                           "[a.b]\n"
                           "k.x=1\n"
                           "[Drives]\n"
                           "C=/srv/c\n";

class SettingsFile : public testing::Test
{
protected:
    SettingsFile() : m_Path(m_Dir.File("registry.ini")) { Write(m_Path, Sample); }

    // Must stay declared before m_Path, whose initializer calls it; members are built in
    // declaration order.
    Halyard::Test::TempDir m_Dir;
    std::string m_Path;
};

TEST_F(SettingsFile, SectionNamesAreTakenWholeWithBackslashesAndDots)
{
    Platform::Settings settings;
    ASSERT_EQ(settings.Load(m_Path), 0);
    std::string value;
    EXPECT_TRUE(settings.GetString("Software\\Vossberg\\Corvin", "RuntimeDataPath", value));
    // The blanks around the equals sign and the CR that ended the line are not part of the value.
    EXPECT_EQ(value, "/var/lib/halyard");
    EXPECT_TRUE(settings.GetString("a.b", "k.x", value));
    EXPECT_EQ(value, "1");
    // Lookups ignore case in both the section and the key.
    EXPECT_TRUE(settings.GetString("software\\VOSSBERG\\corvin", "runtimedatapath", value));
    EXPECT_EQ(value, "/var/lib/halyard");

    EXPECT_FALSE(settings.GetString("Software", "RuntimeDataPath", value));
    // Joined with a dot, this gives the same a.b.k.x as the stored pair above, so it would be
    // found if names were flattened into one path.
    EXPECT_FALSE(settings.GetString("a", "b.k.x", value));
    EXPECT_FALSE(settings.GetString("Drives", "D", value));
    EXPECT_FALSE(settings.HasSection("Software\\Vossberg"));
}

struct LoadCase
{
    const char* name;
    const char* content; // null: no file; "" with isDirectory: a directory
    bool isDirectory;
    int expected;
};

// GoogleTest prints a parameter through this operator when a case fails; without it the output
// would be raw bytes.
std::ostream& operator<<(std::ostream& out, const LoadCase& c)
{
    return out << c.name;
}

class SettingsLoad : public testing::TestWithParam<LoadCase>
{
};

TEST_P(SettingsLoad, ReportsWhyAFileCannotBeRead)
{
    Halyard::Test::TempDir dir;
    const std::string path = dir.File("registry.ini");
    if (GetParam().isDirectory) {
        fs::create_directory(path);
    } else if (GetParam().content != nullptr) {
        Write(path, GetParam().content);
    }
    Platform::Settings settings;
    EXPECT_EQ(settings.Load(path), GetParam().expected);
    // The path is kept even when loading fails.
    EXPECT_EQ(settings.Path(), path);
    // In the duplicate cases the parser has already passed a good [A] line before it meets the
    // error, yet nothing of it may remain.
    if (GetParam().expected != 0) {
        EXPECT_FALSE(settings.HasSection("A"));
    }
}

// Malformed text gives EBADMSG, and a repeated section counts as malformed even when it has no
// keys. An empty file is valid and loads as no settings at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLoad,
    testing::Values(LoadCase{"Missing", nullptr, false, ENOENT},
                    LoadCase{"Directory", "", true, EISDIR},
                    LoadCase{"DuplicateSection", "[A]\nk=1\n[A]\nk=2\n", false, EBADMSG},
                    LoadCase{"DuplicateKey", "[A]\nk=1\nk=2\n", false, EBADMSG},
                    LoadCase{"UnclosedSection", "[A\nk=1\n", false, EBADMSG},
                    LoadCase{"DuplicateEmptySection", "[A]\n[A]\n", false, EBADMSG},
                    LoadCase{"Empty", "", false, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(SettingsFile, SaveKeepsEverySectionIncludingEmptyOnes)
{
    Platform::Settings settings;
    ASSERT_EQ(settings.Load(m_Path), 0);
    ASSERT_TRUE(settings.SetString("Drives", "D", "/srv/d"));
    ASSERT_TRUE(settings.SetString("Software\\Vossberg\\Corvin", "RuntimeDataPath", "/data"));
    ASSERT_TRUE(settings.AddSection("Software\\Vossberg\\Empty"));
    ASSERT_EQ(settings.Save(), 0);

    // A second object shows what reached the disk, not what the first one still holds in memory.
    Platform::Settings reread;
    ASSERT_EQ(reread.Load(m_Path), 0);
    std::string value;
    EXPECT_TRUE(reread.GetString("Drives", "C", value));
    EXPECT_EQ(value, "/srv/c");
    EXPECT_TRUE(reread.GetString("Drives", "D", value));
    EXPECT_EQ(value, "/srv/d");
    EXPECT_TRUE(reread.GetString("Software\\Vossberg\\Corvin", "RuntimeDataPath", value));
    EXPECT_EQ(value, "/data");
    EXPECT_TRUE(reread.GetString("a.b", "k.x", value));
    EXPECT_TRUE(reread.HasSection("Software\\Vossberg\\Empty"));

    // Only the settings file is left in the folder: the temporary one was renamed over it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsFile, SaveKeepsTheFileModeAndALinkToTheFile)
{
    const std::string real = m_Dir.File("real.ini");
    // The real file moves aside and a link takes its place. A save that renamed its temporary onto
    // m_Path itself would replace the link with a plain file and leave real.ini unchanged.
    fs::rename(m_Path, real);
    fs::create_symlink(real, m_Path);
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);

    Platform::Settings settings;
    ASSERT_EQ(settings.Load(m_Path), 0);
    ASSERT_TRUE(settings.SetString("Drives", "D", "/srv/d"));
    ASSERT_EQ(settings.Save(), 0);

    EXPECT_TRUE(fs::is_symlink(m_Path));
    struct stat info
    {
    };
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_NE(Read(real).find("D=/srv/d"), std::string::npos);
}

// While it lives, every write of this process past a few bytes fails with EFBIG, as on a full
// disk; root is held to the limit too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_Old);
        // Without this the first write past the limit would end the process.
        m_OldHandler = signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit stays as it was, because a process
        // without privileges could not raise it again in the destructor.
        const rlimit limit{bytes, m_Old.rlim_max};
        m_Set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the signal handler returns; the other way round, a write in
        // between could end the process.
        setrlimit(RLIMIT_FSIZE, &m_Old);
        signal(SIGXFSZ, m_OldHandler);
    }
    // A copy would restore the limit a second time, possibly while the first object still needs
    // it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool IsSet() const { return m_Set; }

private:
    rlimit m_Old{};
    sighandler_t m_OldHandler = SIG_DFL;
    bool m_Set = false;
};

// Hidden names count too, so a leftover temporary starting with a dot is noticed; only the . and
// .. entries are skipped.
std::size_t EntriesIn(const fs::path& folder)
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST_F(SettingsFile, FailedSaveLeavesTheOldFile)
{
    Platform::Settings settings;
    ASSERT_EQ(settings.Load(m_Path), 0);
    ASSERT_TRUE(settings.SetString("Drives", "D", "/srv/d"));
    // Nothing is checked inside the limit: a failure message written to a log file would be cut.
    bool limited = false;
    int result = 0;
    {
        // Eight bytes are far fewer than the sample needs, so the write breaks off partway. The
        // block ends the limit before the first check.
        FileSizeLimit limit(8);
        limited = limit.IsSet();
        result = settings.Save();
    }
    ASSERT_TRUE(limited);
    EXPECT_EQ(result, EFBIG);
    // The whole text is compared: neither the new drive nor a shortened file may show up.
    EXPECT_EQ(Read(m_Path), Sample);
    EXPECT_EQ(EntriesIn(m_Dir.Path()), 1u) << "the temporary file is removed";
}

TEST_F(SettingsFile, LoadRemovesTheTemporariesOfSavesWhoseWriterHoldsNoLock)
{
    // A writer that has ended: its process id is free (a fresh reuse within the test is not
    // expected).
    const pid_t gone = fork();
    if (gone == 0) {
        // _exit() skips the exit handlers and stream flushing that the child inherited from the
        // test program.
        _exit(0);
    }
    ASSERT_GT(gone, 0);
    // Until it is waited for, an ended child remains as a zombie and its id is still taken.
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    // A killed save leaves its temporary unlocked, also under the id this process has now.
    const std::vector<std::string> stale = {
        m_Dir.File(".registry.ini.tmp" + std::to_string(gone) + "-Ab12Cd"),
        m_Dir.File(".registry.ini.tmp" + std::to_string(getpid()) + "-Ab12Cd"),
    };
    for (const std::string& path : stale) {
        Write(path, Sample);
    }
    // A save that runs holds a lock on its temporary, whatever its id.
    const std::string running = ".registry.ini.tmp" + std::to_string(getppid()) + "-Xy34Zw";
    Write(m_Dir.File(running), "x");
    const int held = open(m_Dir.File(running).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // flock() belongs to the open file, not to the process, so a separate open() in Load meets
    // this lock even though both run in the same process.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const std::vector<std::string> kept = {
        running, ".other.ini.tmp" + std::to_string(gone) + "-Ab12Cd", // another file's
        "registry.ini.bak"};
    // The first name is left out because its file is already written and locked.
    for (const std::string& name : {kept[1], kept[2]}) {
        Write(m_Dir.File(name), "x");
    }
    // The name fits a temporary of the ended writer, but a symbolic link must be left alone.
    const std::string link = m_Dir.File(".registry.ini.tmp" + std::to_string(gone) + "-link");
    fs::create_symlink(m_Dir.File("registry.ini.bak"), link);

    Platform::Settings settings;
    ASSERT_EQ(settings.Load(m_Path), 0);
    for (const std::string& path : stale) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(fs::exists(m_Dir.File(name))) << name;
    }
    // exists() would follow the link to its target; this looks at the link itself.
    EXPECT_TRUE(fs::is_symlink(link));
    // Closing the descriptor drops the lock, so it has to stay open until Load has run.
    close(held);
    std::string value;
    EXPECT_TRUE(settings.GetString("Drives", "C", value));
    EXPECT_EQ(value, "/srv/c");
}

TEST_F(SettingsFile, ADirectoryInPlaceOfTheFileFailsTheSave)
{
    Platform::Settings settings;
    ASSERT_EQ(settings.Load(m_Path), 0);
    ASSERT_TRUE(settings.SetString("Drives", "D", "/srv/d"));
    // The folder takes the file's name after loading, so the failure can only come from Save.
    fs::remove(m_Path);
    fs::create_directory(m_Path);
    EXPECT_EQ(settings.Save(), EISDIR);
    EXPECT_TRUE(fs::is_directory(m_Path));
    EXPECT_TRUE(fs::is_empty(m_Path));
    // The one entry is the folder itself.
    EXPECT_EQ(EntriesIn(m_Dir.Path()), 1u) << "the temporary file is removed";
}

struct StoreCase
{
    const char* name;
    const char* section;
    const char* key;
    const char* value;
};

std::ostream& operator<<(std::ostream& out, const StoreCase& c)
{
    return out << c.name;
}

class SettingsStore : public testing::TestWithParam<StoreCase>
{
};

TEST_P(SettingsStore, RefusesWhatWouldNotReadBackTheSame)
{
    Platform::Settings settings;
    EXPECT_FALSE(settings.SetString(GetParam().section, GetParam().key, GetParam().value));
    // A refused value must not leave its section behind as a side effect.
    EXPECT_FALSE(settings.HasSection(GetParam().section));
}

// Each case would change on the way through the file: a line break splits the entry, outer blanks
// are trimmed, a key k=v stored as k=v=x could come back as key k, and a leading semicolon makes
// the line a comment.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsStore,
                         testing::Values(StoreCase{"ValueLineBreak", "A", "k", "two\nlines"},
                                         StoreCase{"ValuePadded", "A", "k", " padded"},
                                         StoreCase{"KeyWithEquals", "A", "k=v", "x"},
                                         StoreCase{"KeyEmpty", "A", "", "x"},
                                         StoreCase{"KeyLikeComment", "A", ";k", "x"},
                                         StoreCase{"SectionBracket", "A]", "k", "x"},
                                         StoreCase{"SectionLineBreak", "A\nB", "k", "x"},
                                         StoreCase{"SectionEmpty", "", "k", "x"}),
                         [](const auto& info) { return info.param.name; });

TEST(SettingsPath, ComesFromTheEnvironmentElseTheSystemFolder)
{
    setenv("HALYARD_REGISTRY", "/tmp/elsewhere.ini", 1);
    EXPECT_EQ(Platform::Settings::DefaultPath(), "/tmp/elsewhere.ini");
    // A variable that is set but empty counts as not set.
    setenv("HALYARD_REGISTRY", "", 1);
    EXPECT_EQ(Platform::Settings::DefaultPath(), "/etc/halyard/registry.ini");
    unsetenv("HALYARD_REGISTRY");
    EXPECT_EQ(Platform::Settings::DefaultPath(), "/etc/halyard/registry.ini");
}

} // namespace
