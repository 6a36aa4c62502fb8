// The halyard program started on files that a power cut, a full disk or a damaged medium left
// behind: a graph block's continuous-saving file cut short, one the program cannot make, a
// recipe data base cut in the middle, the temporaries of a killed save under the process id of
// the next start; and a simulation run beside links planted for it. For each the operator's
// message, the log line, what is kept and the program running on. Project by prjgen, recipe
// files by recipegen, screen by mgfgen, written by their cores for each run. Headless, the
// start-up's system messages reach the output through the boot error log.
#include "LauncherFixture.h"
#include "OvenRecipe.h"

#include <support/CiCheck.h>

#include <RecipeGenTool.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <csignal>

namespace {

namespace fs = std::filesystem;

constexpr const char* Unshare = "/usr/bin/unshare";

// No PLC. Graph block 1 samples tag 0 with continuous saving and resume (options B: archiving,
// continuous saving, resume); recipe 7 (text 20 "Oven") keeps its data files in the project's
// data folder (text 21).
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240",
             "ChartSelectionCount": "1"},
  "projectName": "Plant.prj",
  "tags": [{"type": "int16", "minimum": "0", "maximum": "1000"}],
  "graphBlocks": [
    {"id": "1", "samples": "600", "period": "1", "optionsB": "97",
     "tags": [{"tag": "0", "label": "10"}]}
  ],
  "recipes": [{"id": "7", "nameText": "20", "storageText": "21"}]
})";

// The TDB layout: a 20-byte header with the tag ids after it, records of a time and a float per
// tag, one slot per sample of the ring (the block's samples and one more).
constexpr std::uint32_t Capacity = 601;
constexpr std::uint32_t HeaderLength = 20 + 4;
constexpr std::uint32_t RecordLength = 8 + 4;

template <typename T> void Put(std::string& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// A sound file of block 1 over tag 0 with `count` samples a second apart, the newest a minute
// ago, each of value 50.
std::string TdbWithSamples(std::uint32_t count)
{
    constexpr std::uint64_t UnixOffsetMs = 11'644'473'600'000ull;
    const auto now =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
    std::string bytes("TDB\0", 4);
    Put<std::uint16_t>(bytes, 1);
    bytes += static_cast<char>(1);
    bytes += static_cast<char>(HeaderLength);
    Put<std::uint32_t>(bytes, count);
    Put<std::uint32_t>(bytes, HeaderLength);
    Put<std::uint16_t>(bytes, RecordLength);
    Put<std::uint16_t>(bytes, 0);
    Put<std::uint32_t>(bytes, 0);
    for (std::uint32_t i = 0; i < Capacity; ++i) {
        const bool used = i < count;
        Put<std::uint64_t>(bytes, used ? UnixOffsetMs + now - 60'000 - (count - 1 - i) * 1000 : 0);
        Put<float>(bytes, used ? 50.0f : 0.0f);
    }
    return bytes;
}

std::uint32_t CountIn(const std::string& tdb)
{
    std::uint32_t count = 0;
    if (tdb.size() >= 12)
        std::memcpy(&count, tdb.data() + 8, 4);
    return count;
}

std::string Utf16(const std::string& ascii)
{
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

class DamagedFilesAtStartTest : public Halyard::Test::LauncherFixture
{
protected:
    DamagedFilesAtStartTest() : LauncherFixture(Description) {}

    void SetUp() override
    {
        WriteProjectFrom(Description, {}, {{1, "start.mgf", 0, 0}},
                         {{10, "Level"}, {20, "Oven"}, {21, "data"}});
        WriteScreen("start.mgf");
        RecipeGen::Description recipe;
        std::string error;
        ASSERT_TRUE(RecipeGen::ParseDescriptionText(Halyard::Test::OvenRecipe, recipe, error))
            << error;
        ASSERT_TRUE(RecipeGen::WriteFiles(recipe, m_Dir.File("project"), RecipeGen::All, error))
            << error;
    }

    std::string Log() const { return m_Dir.File("halyard.log"); }
    // How often the text stands in the program's output (its messages) and log.
    std::size_t Count(const std::string& text) const
    {
        std::size_t count = 0;
        for (const std::string& where : {m_Output, ReadText(Log())})
            for (std::size_t at = where.find(text); at != std::string::npos;
                 at = where.find(text, at + 1))
                ++count;
        return count;
    }
    // The block's file, wherever the data directory lies: the first run makes it.
    std::string FindTdb() const
    {
        for (const auto& entry : fs::recursive_directory_iterator(m_Dir.Path()))
            if (entry.path().filename() == "GraphBlock_1.TDB")
                return entry.path().string();
        return {};
    }
    // A start to the main loop, the program still running a moment later, and its end.
    void Run()
    {
        fs::remove(Log());
        Halyard::Test::ProgramRun run = StartProject(Log());
        ASSERT_TRUE(WaitForStart(Log())) << run.Output();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(run.IsRunning()) << "the program did not run on\n" << run.Output();
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(), 0) << run.Output();
        m_Output = run.Output();
    }

    std::string m_Output;
};

TEST_F(DamagedFilesAtStartTest, EachDamagedOrMissingFileIsReportedKeptAndTheProgramRunsOn)
{
    ASSERT_NO_FATAL_FAILURE(Run());
    const std::string tdb = FindTdb();
    ASSERT_FALSE(tdb.empty()) << "the block made no continuous-saving file";
    const std::string base = ProjectDir() + "data/Oven.tab";
    ASSERT_TRUE(fs::exists(base));
    const std::uintmax_t sound = fs::file_size(base);

    struct Case
    {
        const char* what;
        std::function<void()> damage;
        std::vector<std::string> told; // the message and the log line
        std::function<void()> kept;
    };
    const Case cases[] = {
        {"a continuous-saving file cut short",
         [&] {
             std::ofstream(tdb, std::ios::binary | std::ios::trunc) << TdbWithSamples(10);
             fs::resize_file(tdb, HeaderLength + 6 * RecordLength + 5);
         },
         {"Cannot load TDB file: file is corrupt. It is kept as " + tdb + ".damaged.",
          "GraphBlock 1 resumes from 6 whole records of " + tdb + ".damaged"},
         [&] {
             EXPECT_EQ(fs::file_size(tdb + ".damaged"), HeaderLength + 6 * RecordLength + 5);
             EXPECT_EQ(CountIn(ReadText(tdb)), 6u);
             EXPECT_EQ(fs::file_size(tdb), HeaderLength + std::uint64_t{Capacity} * RecordLength);
         }},
        {"a continuous-saving file the program cannot make",
         [&] {
             fs::remove(tdb);
             // Where the file is written first: a folder, which no open can write.
             fs::create_directory(tdb + ".new");
         },
         {"The continuous saving file " + tdb +
              " of GraphBlock 1 cannot be made (no room or no rights): its samples are kept in "
              "memory only.",
          "GraphBlock 1 holds its continuous saving: " + tdb + " cannot be made"},
         [&] {
             EXPECT_FALSE(fs::exists(tdb));
             fs::remove(tdb + ".new");
         }},
        {"a recipe data base cut in the middle",
         [&] {
             const std::string bytes = ReadText(base);
             const std::size_t gamma = bytes.find(Utf16("Gamma"));
             ASSERT_NE(gamma, std::string::npos);
             std::ofstream(base, std::ios::binary | std::ios::trunc) << bytes.substr(0, gamma);
         },
         {"Error read Recipe data base (" + base + ")!",
          "the data base " + base + " ended after 2 of 3 entries"},
         [&] {
             const std::string bytes = ReadText(base);
             EXPECT_NE(bytes.find(Utf16("Alpha")), std::string::npos);
             EXPECT_NE(bytes.find(Utf16("Beta")), std::string::npos);
             EXPECT_EQ(fs::file_size(base), sound) << "Gamma back, with its initial values";
             EXPECT_FALSE(fs::exists(ProjectDir() + "data/Oven.SAV"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        ASSERT_NO_FATAL_FAILURE(Run());
        for (const std::string& text : c.told)
            EXPECT_EQ(Count(text), 1u) << text << "\n" << m_Output << ReadText(Log());
        c.kept();
    }
}

// A panel whose boot order never changes, or a container, gives the program the same process id
// at every start: here 1, in a process namespace of its own. The temporaries that a killed save
// left under that id, with the numbers a counter of the writer would reach, go at the start.
TEST_F(DamagedFilesAtStartTest, LeftoversUnderTheProcessIdOfTheNextStartGoAtThatStart)
{
    {
        Halyard::Test::ProgramRun probe = Start({"-pf", "--kill-child", "true"}, Unshare);
        if (probe.Wait() != 0)
            HALYARD_MISSING_PEER("no process namespaces here: " + probe.Output());
    }
    ASSERT_NO_FATAL_FAILURE(Run());
    std::string state;
    for (const auto& entry : fs::recursive_directory_iterator(m_Dir.Path()))
        if (entry.path().filename() == "AppState")
            state = entry.path().string();
    ASSERT_FALSE(state.empty()) << "the first run kept no state";
    for (int n = 0; n <= 20; ++n)
        std::ofstream(state + ".tmp1-" + std::to_string(n)) << "half of a save";

    fs::remove(Log());
    Halyard::Test::ProgramRun run =
        Start({"-pf", "--kill-child", Halyard::Test::HalyardProgram, "-project", ProjectDir(),
               "-debug", "Info", "-dbglogpath", Log()},
              Unshare);
    ASSERT_TRUE(WaitForStart(Log())) << run.Output();
    for (int n = 0; n <= 20; ++n)
        EXPECT_FALSE(fs::exists(state + ".tmp1-" + std::to_string(n))) << n;
    // The program itself, the namespace's first process, is the child of unshare.
    std::ifstream children("/proc/" + std::to_string(run.Pid()) + "/task/" +
                           std::to_string(run.Pid()) + "/children");
    pid_t program = 0;
    ASSERT_TRUE(children >> program) << "no program under unshare";
    kill(program, SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_TRUE(fs::exists(state));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(fs::path(state).parent_path()))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
}

// -simulation without RuntimeDataPath, with links planted in the shared temporary directory at
// the names a run could be expected to take (its process id is 1 in a namespace of its own):
// nothing is made through them, and nothing lands in the folder the program was started from.
TEST_F(DamagedFilesAtStartTest, ASimulationRunNeverWritesThroughPlantedLinksNorIntoItsFolder)
{
    {
        Halyard::Test::ProgramRun probe = Start({"-pf", "--kill-child", "true"}, Unshare);
        if (probe.Wait() != 0)
            HALYARD_MISSING_PEER("no process namespaces here: " + probe.Output());
    }
    std::ofstream(Registry(), std::ios::trunc) << "[Drives]\nC=" << m_Dir.File("c") << "\n";
    const fs::path shared = m_Dir.File("run") + "/tmp";
    const fs::path victim = m_Dir.File("victim");
    const fs::path started = m_Dir.File("started");
    for (const fs::path& folder : {shared, victim, started, fs::path(m_Dir.File("state"))})
        fs::create_directories(folder);
    for (const char* name : {"Halyard_TEMP_1", "Halyard_TEMP_1-000000", "Halyard_TEMP_2"})
        fs::create_directory_symlink(victim, shared / name);

    fs::remove(Log());
    Halyard::Test::ProgramRun run =
        Start({"-pf", "--kill-child", "--wd=" + started.string(), Halyard::Test::HalyardProgram,
               "-project", ProjectDir(), "-simulation", "-debug", "Info", "-dbglogpath", Log()},
              Unshare, {"XDG_STATE_HOME=" + m_Dir.File("state")});
    ASSERT_TRUE(WaitForStart(Log())) << run.Output();
    std::vector<fs::path> own;
    for (const auto& entry : fs::directory_iterator(shared))
        if (!entry.is_symlink())
            own.push_back(entry.path());
    ASSERT_EQ(own.size(), 1u) << "the run's own folder";
    EXPECT_EQ(fs::status(own[0]).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_directory(own[0] / "Flash")) << "the memory regions lie in it";
    std::ifstream children("/proc/" + std::to_string(run.Pid()) + "/task/" +
                           std::to_string(run.Pid()) + "/children");
    pid_t program = 0;
    ASSERT_TRUE(children >> program) << "no program under unshare";
    kill(program, SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();

    EXPECT_TRUE(fs::is_empty(victim)) << "made through a planted link";
    EXPECT_TRUE(fs::is_empty(started)) << "written into the folder it was started from";
    EXPECT_FALSE(fs::exists(own[0])) << "the run's folder goes with it";
}

} // namespace
