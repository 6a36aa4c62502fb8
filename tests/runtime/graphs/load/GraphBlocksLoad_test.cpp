/*
 * Builds small projects from JSON, writes them to a temporary folder, loads them into a real
 * runtime and checks the graph blocks that result. The fixture's Write produces the files, Read
 * builds a fresh runtime and service object and runs the load, and the tests then look at blocks,
 * tags, messages and files on disk. Tags and the task queue belong to the service object, so a
 * test changes a tag there and runs the queue by hand. Blocks observe these tags, which fixes the
 * teardown order: blocks, runtime, services. Two tests skip the load and resolve archive
 * directories on a bare runtime.
 */
#include <graphs/GraphBlocksLoad.h>

#include <ProjectDescription.h>
#include <ProjectWriter.h>

#include <app/Configuration.h>
#include <support/FakeGraphHost.h>
#include <support/FakeLoadServices.h>
#include <support/ManualClock.h>
#include <support/ReadProject.h>
#include <support/ScopedPathMapper.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>
#include <tags/TagUsageRegistry.h>
#include <tags/ValueFormatter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The run mode's load services with the graph block steps.
class GraphLoadServices final : public Project::LoadServicesAbs
{
public:
    GraphLoadServices() : m_Creator(std::make_shared<Halyard::Test::FakeSystemValueCreator>()) {}

    std::shared_ptr<ConfigurationAbs> CreateConfiguration(Runtime& runtime,
                                                          const std::string&) override
    {
        return std::make_shared<Configuration>(runtime.GetServiceView());
    }
    std::shared_ptr<Tag::SystemValueCreatorAbs> CreateSystemValueFactory(Runtime&) override
    {
        return m_Creator;
    }
    Tag::ValueManager& GetValueManager() override { return values; }
    bool CreateGraphBlocks(Runtime& runtime, Project::SectionStream& stream,
                           Project::SectionRef section) override
    {
        // The blocks get this object's own tags and queue, so both must outlive the blocks. Work
        // that the blocks put in the queue waits until a test calls queue.Run().
        return Graphs::CreateGraphBlocks(runtime, stream, section, values, false, &queue);
    }
    void PrepareGraphBlockFiles(Runtime& runtime) override
    {
        Graphs::PrepareGraphBlockFiles(runtime);
    }

    // Public because tests set tags and run the queue directly. Both are new with each Read, so
    // tag values do not carry over from one load to the next.
    Tag::ValueManagerImpl values;
    Halyard::Test::ManualTaskQueue queue;

private:
    std::shared_ptr<Halyard::Test::FakeSystemValueCreator> m_Creator;
};

// Block 1 saves continuously into the project's data folder (not data-relative); a second block 1
// is refused; block 2 starts while tag 2 is 1 and archives below the data directory; block 3 names
// a directory outside the project.
const char* const StandardProject = R"({
    "header": {"DataDirectoryTextId": "5"},
    "texts": {"project": [{"id": "5", "text": "rundata"}, {"id": "7", "text": "Trend"},
                          {"id": "8", "text": "archives"}, {"id": "9", "text": "..\\..\\escape"},
                          {"id": "100", "text": "Temp"}, {"id": "101", "text": "Level"}]},
    "tags": [{"type": "float"}, {"type": "int16"}, {"type": "int32"}],
    "graphBlocks": [
        {"id": "1", "samples": "9", "optionsB": "35", "templateText": "7",
         "tags": [{"tag": "0", "label": "100"}, {"tag": "1", "label": "101"}]},
        {"id": "1", "samples": "3", "tags": [{"tag": "0"}]},
        {"id": "2", "samples": "5", "optionsB": "1", "directoryText": "8",
         "start": {"tag": "2", "value": "1", "op": "0"}, "tags": [{"tag": "1", "label": "101"}]},
        {"id": "3", "samples": "5", "optionsB": "3", "directoryText": "9",
         "tags": [{"tag": "0"}]}
    ]
})";

class GraphBlocksLoadTest : public ::testing::Test
{
protected:
    // Without this call the members would go in reverse order of declaration, services before
    // runtime, and the tags would vanish while blocks still observe them.
    ~GraphBlocksLoadTest() override { TearDownRun(); }

    // Two levels deep on purpose: a path that climbs two folders out of the project still lands in
    // the temporary folder, where a test can look for it. The closing slash lets callers append
    // names directly.
    std::string ProjectDir() const { return dir.File("site/project") + "/"; }
    // Returns void because a failed ASSERT_TRUE leaves the function with a plain return. It ends
    // this helper, not the test that called it.
    void Write(const std::string& json)
    {
        std::istringstream in(json);
        PrjTools::Description description;
        std::string error;
        ASSERT_TRUE(PrjTools::ParseDescription(in, description, error)) << error;
        ASSERT_TRUE(PrjTools::WriteProject(description, ProjectDir(), error)) << error;
    }
    bool Read()
    {
        // A second Read in the same test acts as a restart: the old run is gone before the new one
        // opens the same project files.
        TearDownRun();
        runtime = std::make_unique<RuntimeImpl>(false, false, false, false);
        services = std::make_unique<GraphLoadServices>();
        return Halyard::Test::ReadProject(ProjectDir(), *runtime, *services);
    }
    // The blocks go before the tags they observe.
    void TearDownRun()
    {
        // The runtime is null before the first Read, and the destructor also comes here when a
        // test never loaded anything.
        if (runtime) {
            Graphs::DestroyGraphBlocks(*runtime);
        }
        runtime.reset();
        services.reset();
    }
    // Dereferences the runtime, so it may be called only after Read. References obtained through
    // it end with the next Read.
    Graphs::GraphBlockManager& Manager() { return *runtime->GetGraphBlockManager(); }
    bool Posted(const std::string& text) const
    {
        // Compares whole texts, not parts. The recorder lives as long as the fixture, so messages
        // from an earlier Read in the same test are found too.
        auto texts = messages.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    Halyard::Test::TempDir dir;
    Halyard::Test::ScopedPathMapper mapper;
    Halyard::Test::SystemMessageRecorder messages;
    std::unique_ptr<RuntimeImpl> runtime;
    std::unique_ptr<GraphLoadServices> services;
};

TEST_F(GraphBlocksLoadTest, AnEnteredArchiveNameGoesToTheConfirmFunction)
{
    Write(StandardProject);
    ASSERT_TRUE(Read());
    // Host() gives the general host type, while the confirm function is set on the runtime's own
    // host, hence the checked cast.
    auto* host = dynamic_cast<Graphs::RuntimeGraphHost*>(&Manager().Host());
    ASSERT_NE(nullptr, host);
    std::vector<std::pair<std::uint16_t, std::uint16_t>> asked;
    host->SetConfirmFunction(
        [&](std::uint16_t block, std::uint16_t action) { asked.emplace_back(block, action); });
    Graphs::GraphBlock& block = *Manager().Find(2);
    // The pending action is set before the name is entered, since the change of the name tag is
    // what leads to the question. The question arrives only once the queue has run.
    block.SetPendingArchiveAction(Graphs::ArchiveAction::LoadFile);
    block.GetFileNameTag()->SetFromText("run.GDB");
    services->queue.Run();
    EXPECT_EQ((std::vector<std::pair<std::uint16_t, std::uint16_t>>{{2, 3084}}), asked);
    // Without a dialog of its own the function decides: nothing was requested of the block.
    EXPECT_FALSE(block.IsArchiveActionRequested());
}

TEST_F(GraphBlocksLoadTest, TheLoadMakesAndPreparesTheProjectsBlocks)
{
    Write(StandardProject);
    ASSERT_TRUE(Read());
    // Four definitions give three blocks: the repeated ID 1 is dropped with a message and the load
    // still succeeds.
    ASSERT_EQ(Manager().Count(), 3u);
    EXPECT_TRUE(Posted("GraphBlock with ID 1 already defined. Please check configuration."));
    EXPECT_EQ(Manager().Find(1)->GetCurveCount(), 2u);
    // Indexes count the blocks made, not the definitions read. The refused duplicate takes no
    // index, so block 2, third in the list, has index 1.
    EXPECT_EQ(Manager().Find(2)->GetIndex(), 1);

    // An empty directory text: the project's data folder; 2 tags and capacity 10 give 188 bytes.
    std::string tdb = ProjectDir() + "data/GraphBlock_1.TDB";
    ASSERT_TRUE(std::filesystem::exists(tdb)) << testing::PrintToString(messages.Texts());
    EXPECT_EQ(std::filesystem::file_size(tdb), 188u);
    // Joined from two texts: the data directory \"rundata\" (text 5) and the block's own
    // \"archives\" (text 8).
    EXPECT_EQ(Manager().Find(2)->ArchiveDirectory(), ProjectDir() + "rundata/archives/");
    EXPECT_TRUE(std::filesystem::is_directory(ProjectDir() + "rundata/archives"));

    // A directory that would leave the project is refused, and nothing is made outside it.
    EXPECT_TRUE(Posted("Protected or invalid path defined (..\\..\\escape) !"))
        << testing::PrintToString(messages.Texts());
    EXPECT_TRUE(
        Posted("Could not find or create path for graph archives. Archiving was disabled."));
    // The refusal costs block 3 its archiving but not its existence; it is still among the three
    // counted above.
    EXPECT_FALSE(Manager().Find(3)->IsArchiving());
    // Both places where the path could have led are checked. Two folders up from site/project is
    // the temporary folder itself; two up from site/project/rundata is site.
    EXPECT_FALSE(std::filesystem::exists(dir.File("escape")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("site/escape")));
}

TEST_F(GraphBlocksLoadTest, ATriggerStartsABlockAndTheStateSurvivesARestart)
{
    Write(StandardProject);
    ASSERT_TRUE(Read());
    Tag::Value* state = Manager().FindRunningStateTag(2);
    ASSERT_NE(state, nullptr);
    // No block has ID 9, and the lookup answers with null instead of a tag.
    EXPECT_EQ(Manager().FindRunningStateTag(9), nullptr);
    EXPECT_EQ(state->AsUInt8(), 0);

    // Tag 2 is the int32 tag that block 2 names in its start condition. Setting it to 1 meets the
    // condition, and running the queue lets the block act on it.
    services->values.Find(2)->Set(std::int32_t{1});
    services->queue.Run();
    EXPECT_TRUE(Manager().Find(2)->IsRunning());
    EXPECT_EQ(state->AsUInt8(), 1);
    // The configuration stores the running state by block index, not by ID: index 1 is block 2 and
    // index 0 is block 1.
    EXPECT_TRUE(runtime->GetConfiguration()->GetGraphRunning(1));
    EXPECT_FALSE(runtime->GetConfiguration()->GetGraphRunning(0));
    // Must come before the next Read, which discards this runtime and its configuration. After the
    // restart tag 2 is not set again, so block 2 can be running only through the saved state.
    runtime->GetConfiguration()->SaveIfChanged();

    ASSERT_TRUE(Read());
    EXPECT_TRUE(Manager().Find(2)->IsRunning());
    EXPECT_EQ(Manager().FindRunningStateTag(2)->AsUInt8(), 1);
    EXPECT_FALSE(Manager().Find(1)->IsRunning());
}

TEST_F(GraphBlocksLoadTest, ABlockThatCannotBeMadeFailsTheLoadWithItsReason)
{
    std::string json = StandardProject;
    // find takes the first match, which is the end of block 1's tag list; block 2 ends with the
    // same text and stays as it is. The project has tags 0 to 2, so 44 names none.
    json.replace(json.find(R"({"tag": "1", "label": "101"}]},)"),
                 std::string(R"({"tag": "1", "label": "101"}]},)").size(), R"({"tag": "44"}]},)");
    Write(json);
    EXPECT_FALSE(Read());
    EXPECT_TRUE(Posted("Tag not found"));
}

TEST_F(GraphBlocksLoadTest, ASectionBeyondTheFileFailsTheLoad)
{
    // One definition more than the section holds: the last one runs past the end of the file.
    Write(StandardProject);
    {
        // Opening for both input and output keeps the file's content, where output alone would
        // empty it. The inner scope closes the stream, so the changed byte is on disk before Read.
        // The offset fits the file made from StandardProject, and a change to that project can
        // move it.
        std::fstream gfx(ProjectDir() + "appl/Local@Local.gfx",
                         std::ios::in | std::ios::out | std::ios::binary);
        gfx.seekp(190);
        gfx.put(5);
    }
    EXPECT_FALSE(Read());
    EXPECT_TRUE(Posted("Wrong file structure (graph blocks)"))
        << testing::PrintToString(messages.Texts());
}

TEST_F(GraphBlocksLoadTest, ArchiveDirectoriesStayBelowTheirRoots)
{
    // Write is not used here, so the project folder has to be made first.
    std::filesystem::create_directories(ProjectDir());
    for (bool simulation : {false, true}) {
        RuntimeImpl run(false, simulation, false, false);
        run.SetProjectDirectory(ProjectDir());
        run.CreateDataDirectory(0xFFFFFFFF); // the project directory itself
        const std::string data = run.GetDataDirectory();
        // The table is built inside the loop because expected paths depend on the mode. An empty
        // optional means the directory is refused. In simulation a share becomes folders below the
        // data directory, so \\\\srv\\share\\t ends in srv/share/t/; otherwise it needs a mapped
        // share, and the unmapped \\\\other\\share is refused. Drive C is mapped in both modes.
        struct Case
        {
            const char* text;
            bool dataRelative;
            std::optional<std::string> expected;
        } cases[] = {
            {"arch\\sub", true, data + "arch/sub/"},
            {"", true, data},
            {"..\\..\\x", true, std::nullopt},
            {"", false, simulation ? data : ProjectDir() + "data/"},
            {"logs", false, ProjectDir() + "logs/"},
            {"C:\\trends", false, mapper.DriveC() + "trends/"},
            {"C:\\..\\..\\x", false, std::nullopt},
            {"\\\\srv\\share\\t", false,
             simulation ? data + "srv/share/t/" : mapper.Share() + "t/"},
            {"\\\\other\\share", false,
             simulation ? std::optional<std::string>(data + "other/share/") : std::nullopt},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(Graphs::ResolveArchiveDirectory(run, c.text, c.dataRelative), c.expected)
                << c.text << " relative " << c.dataRelative << " simulation " << simulation;
        }
    }
}

// A block that names no archive folder archives into the data directory; in a run without one
// into the project's data folder, without a message at every start.
TEST_F(GraphBlocksLoadTest, NoArchiveFolderIsADataFolderEvenWithoutADataDirectory)
{
    std::filesystem::create_directories(ProjectDir());
    RuntimeImpl run(false, false, false, false);
    run.SetProjectDirectory(ProjectDir());
    // CreateDataDirectory has not been called on this runtime, which is the condition the test is
    // about.
    ASSERT_EQ(run.GetDataDirectory(), "");
    messages.Clear();
    EXPECT_EQ(Graphs::ResolveArchiveDirectory(run, "", true), ProjectDir() + "data/");
    EXPECT_TRUE(messages.Texts().empty()) << testing::PrintToString(messages.Texts());
}

TEST_F(GraphBlocksLoadTest, ALoadedBlockSamplesIntoItsRingAndItsFile)
{
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock scoped(clock);
    constexpr std::int64_t UnixOffsetMs = 11'644'473'600'000;
    constexpr std::int64_t Noon = 13'442'155'200'000; // 2026-12-19 12:00:00 UTC
    // The offset has to come off before the scaling to nanoseconds: the Unix time gives about
    // 1.8e18, which fits 64 signed bits, while Noon itself would give about 1.3e19 and overflow.
    clock.SetRealtimeNs((Noon + 960 - UnixOffsetMs) * 1'000'000);
    Write(StandardProject);
    ASSERT_TRUE(Read());
    Graphs::GraphBlock& block = *Manager().Find(1);
    services->values.Find(0)->Set(300.7f);
    block.StartStop(true);
    // The queue is not run here; the test hands the block its start job directly.
    EXPECT_TRUE(block.HandleJob(Graphs::GraphBlock::Started));
    // The clock stands 960 ms after noon, but the sample is stamped 1000 ms after it: the time is
    // brought to a whole step, not stored raw.
    EXPECT_EQ(block.Live().TimeAt(0), static_cast<std::uint64_t>(Noon + 1000));
    EXPECT_FLOAT_EQ(static_cast<float>(block.Live().ValueAt(0, 0)), 300.7f);

    std::ifstream tdb(ProjectDir() + "data/GraphBlock_1.TDB", std::ios::binary);
    std::uint8_t header[12] = {};
    tdb.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(header[8], 1); // one valid sample
    EXPECT_TRUE(runtime->GetConfiguration()->GetGraphRunning(0));
}

} // namespace
