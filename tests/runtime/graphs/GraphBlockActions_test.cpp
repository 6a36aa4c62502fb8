/*
 * Drives a GraphBlock through recording, archive actions, triggers and the data sources that
 * graphs read, with a fake host, a manual clock and a temporary archive folder. No worker thread
 * runs here: the tests call HandleJob for samples and RunQueuedJobs for queued work, while the
 * host's queue and GUI jobs are run by hand. An archive action is set as pending, given a file
 * name, requested and then carried out by the queued jobs. The outcome is read from the rings, the
 * files on disk, the action still pending and the errors the host collected.
 */
#include <graphs/GraphBlock.h>

#include <services/RuntimeExceptions.h>
#include <support/FakeGraphHost.h>
#include <support/ManualClock.h>
#include <support/ScopedPathMapper.h>
#include <support/TempDir.h>
#include <tags/ValueFormatter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using Graphs::GraphBlock;
using Graphs::GraphBlockDefinition;
namespace Action = Graphs::ArchiveAction;

constexpr std::int64_t Noon = 13'442'155'200'000; // 2026-12-19 12:00:00 UTC

// A trend graph that counts what the block tells it and shows the curves it is given.
class RecordingGraph final : public Graphs::GraphViewerAbs
{
public:
    void OnNewData() override { ++newData; }
    void Invalidate() override { ++invalidated; }
    void SetCurvesVisible(bool) override { ++shown; }
    // Names are merged without duplicates, because the list may already hold curves that another
    // graph has added.
    void AddCurveNames(std::vector<std::string>& names) override
    {
        for (const std::string& curve : curves) {
            if (std::find(names.begin(), names.end(), curve) == names.end()) {
                names.push_back(curve);
            }
        }
    }

    // Set by a test before a view is requested; the names decide which tags the view ring gets
    // storage for.
    std::vector<std::string> curves;
    int newData = 0;
    int invalidated = 0;
    int shown = 0;
};

class GraphBlockActionsTest : public ::testing::Test
{
protected:
    GraphBlockActionsTest() : scoped(clock)
    {
        // Moves nothing, but sets the manual clock to the starting time before a block reads it.
        Advance(0);
        host.AddTag<float>(1, 1.5f);
        host.AddTag<std::int16_t>(2, -4);
        host.AddTag<std::int32_t>(10, 0);
        host.texts = {{100, "A"}, {101, "B"}, {7, "Trend"}};
        definition.id = 2;
        // The ring gets one slot more than this, 5 in all, so the three samples of Record never
        // wrap.
        definition.samples = 4;
        definition.period = 1;
        definition.optionsB = 0x01; // archiving
        definition.templateText = 7;
        // Each entry pairs a tag ID with the ID of its label text, so tag 1 is curve "A" and tag 2
        // is curve "B".
        definition.tags = {{1, 100}, {2, 101}};
        std::filesystem::create_directories(Directory());
    }

    std::string Directory() const { return dir.File("archives") + "/"; }
    void Advance(std::int64_t seconds)
    {
        now += seconds * 1000;
        // The test counts milliseconds from 1601 and the clock nanoseconds from 1970. At the
        // start, 13,442,155,200,000 - 11,644,473,600,000 leaves 1,797,681,600,000 ms, which is
        // then multiplied by a million.
        constexpr std::int64_t UnixOffsetMs = 11'644'473'600'000;
        clock.SetRealtimeNs((now - UnixOffsetMs) * 1'000'000);
    }
    // Builds a block from the definition as it stands now, so a test has to change the definition
    // before calling this. The archive folder already exists, as the fixture's constructor creates
    // it.
    std::unique_ptr<GraphBlock> Make(bool remote = false)
    {
        auto block = std::make_unique<GraphBlock>(host, definition, 0, remote);
        block->InitFiles(Directory());
        return block;
    }
    // Three samples: tag 1 is 1, 2, 3 and tag 2 is -1, -2, -3.
    void Record(GraphBlock& block)
    {
        block.StartStop(true);
        for (int i = 1; i <= 3; ++i) {
            // The clock moves before each sample, so the sample times lie exactly 1000 ms apart.
            Advance(1);
            host.tags[1]->Set(static_cast<float>(i));
            host.tags[2]->Set(static_cast<std::int16_t>(-i));
            // Stands in for the worker's wait loop: the first pass reports the start, the later
            // ones an elapsed period.
            block.HandleJob(i == 1 ? GraphBlock::Started : GraphBlock::TimeOut);
        }
        block.StartStop(false);
        block.RunQueuedJobs();
    }
    // The special function's part: the action, the file name, the request; then the worker.
    void Run(GraphBlock& block, std::uint16_t action, const std::string& name = {})
    {
        block.SetPendingArchiveAction(action);
        // A failed ASSERT leaves only this helper, not the calling test, but it does keep the null
        // pointer from being used below.
        ASSERT_NE(block.GetFileNameTag(), nullptr);
        block.GetFileNameTag()->GetValue()->Set(name);
        block.RequestArchiveAction();
        block.RunQueuedJobs();
    }
    // Lists folders as well as files, relative to the given root. The names are sorted because
    // directory iteration has no fixed order.
    std::vector<std::string> Files(const std::filesystem::path& where) const
    {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::recursive_directory_iterator(where)) {
            names.push_back(std::filesystem::relative(entry.path(), where).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    bool HasError(const std::string& text) const
    {
        return std::find(host.errors.begin(), host.errors.end(), text) != host.errors.end();
    }

    std::int64_t now = Noon;
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock scoped;
    Halyard::Test::FakeGraphHost host;
    Halyard::Test::TempDir dir;
    GraphBlockDefinition definition;
};

TEST_F(GraphBlockActionsTest, SaveAsAndLoadBringTheSamplesBack)
{
    auto block = Make();
    Record(*block);
    Run(*block, Action::SaveFileAs, "run1");
    EXPECT_TRUE(std::filesystem::exists(Directory() + "run1.GDB"));
    EXPECT_EQ(block->PendingArchiveAction(), Action::None);
    EXPECT_FALSE(block->IsArchiveActionRequested());

    block->ClearBuffer();
    // The ring has to be empty before the load, so that the three samples found afterwards can
    // only come from the file.
    block->RunQueuedJobs();
    ASSERT_EQ(block->Live().Count(), 0u);
    for (auto [action, name] :
         {std::pair{Action::LoadFile, "run1.GDB"}, std::pair{Action::LoadFileVar, "run1"}}) {
        Run(*block, action, name);
        ASSERT_EQ(block->Live().Count(), 3u) << action;
        EXPECT_EQ(block->Live().ValueAt(0, 0), 3.0);
        // The first index is the tag's place in the definition, the second the age of the sample,
        // so this is the oldest value of tag 2.
        EXPECT_EQ(block->Live().ValueAt(1, 2), -1.0);
        EXPECT_EQ(block->Live().TimeAt(0) - block->Live().TimeAt(2), 2000u);
        EXPECT_EQ(block->PendingArchiveAction(), Action::None);
    }
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
}

TEST_F(GraphBlockActionsTest, SaveUsesTheGeneratedNameAndAnEmptyBufferWritesNothing)
{
    definition.archiveFiles = 2;
    auto block = Make();
    Run(*block, Action::SaveFile);
    // Nothing was recorded yet, so no file is written and the action stays pending, unlike after a
    // successful save.
    EXPECT_EQ(block->PendingArchiveAction(), Action::SaveFile);
    Record(*block);
    Run(*block, Action::SaveFile);
    Run(*block, Action::SaveFile);
    EXPECT_EQ(Files(Directory()), (std::vector<std::string>{"Trend_1.GDB", "Trend_2.GDB"}));
    // The host keeps the last number used, so the numbering goes on from there at the next save.
    EXPECT_EQ(host.archiveNumbers[0], 2);
}

TEST_F(GraphBlockActionsTest, LoadingARunningBlockIsRefused)
{
    auto block = Make();
    Record(*block);
    Run(*block, Action::SaveFileAs, "run1");
    block->StartStop(true);
    Run(*block, Action::LoadFile, "run1.GDB");
    EXPECT_TRUE(HasError("running"));
    // A refused load leaves its action pending; a successful one resets it to None.
    EXPECT_EQ(block->PendingArchiveAction(), Action::LoadFile);
    Run(*block, Action::LoadFile, "missing.GDB");
    EXPECT_TRUE(HasError("running"));
    block->StartStop(false);
    Run(*block, Action::LoadFile, "missing.GDB");
    // With the block stopped, the request gets as far as the file and reports that it cannot be
    // read.
    EXPECT_TRUE(HasError("read: missing.GDB"));
}

TEST_F(GraphBlockActionsTest, NamesFromTheOperatorStayPlainNames)
{
    auto block = Make();
    Record(*block);
    // This file lies just above the archive folder, so "../outside.GDB" names something that
    // exists and would be loaded, overwritten or deleted if the name were followed.
    std::ofstream(dir.File("outside.GDB")) << "keep";
    std::ofstream(Directory() + "notes.txt") << "keep";
    const std::string names[] = {"../outside.GDB",      "sub/x", "sub\\x", "..", "",
                                 std::string("a\0b", 3)};
    const std::uint16_t actions[] = {Action::LoadFile,      Action::SaveFileAs,
                                     Action::DeleteFile,    Action::LoadFileVar,
                                     Action::SaveFileAsVar, Action::ViewFileVar};
    RecordingGraph viewer;
    viewer.curves = {"A"};
    // A view without an attached viewer has an error of its own, so one is attached to let the
    // file name decide the result.
    block->AttachGraph(viewer, true);
    for (std::uint16_t action : actions) {
        for (const std::string& name : names) {
            // Cleared for each case because the whole list is compared: exactly one error must
            // come from each refused name.
            host.errors.clear();
            Run(*block, action, name);
            // The view of an empty name has its own message.
            bool emptyView = name.empty() && action == Action::ViewFileVar;
            EXPECT_EQ(host.errors, std::vector<std::string>{emptyView ? "Error loading archive: No "
                                                                        "filename given."
                                                                      : "path: " + name})
                << action << " " << name;
        }
    }
    host.errors.clear();
    // The name is plain and the file exists, but deletion is limited to archives, so it is refused
    // like a bad path.
    Run(*block, Action::DeleteFile, "notes.txt");
    EXPECT_EQ(host.errors, std::vector<std::string>{"path: notes.txt"});
    EXPECT_EQ(Files(dir.Path()),
              (std::vector<std::string>{"archives", "archives/notes.txt", "outside.GDB"}));
}

TEST_F(GraphBlockActionsTest, DeleteRemovesArchivesAndKeepsItsAction)
{
    auto block = Make();
    std::ofstream(Directory() + "old.GDB") << "x";
    Run(*block, Action::DeleteFile, "old.GDB");
    EXPECT_FALSE(std::filesystem::exists(Directory() + "old.GDB"));
    // Unlike a load or save, a successful delete does not reset the pending action.
    EXPECT_EQ(block->PendingArchiveAction(), Action::DeleteFile);
    Run(*block, Action::DeleteFile, "old.GDB");
    // The list holds one entry, so the first delete reported nothing and only the second, with the
    // file gone, failed.
    EXPECT_EQ(host.errors, std::vector<std::string>{"Cannot delete archive file"});
}

TEST_F(GraphBlockActionsTest, FullPathsStayBelowTheirDrive)
{
    Halyard::Test::ScopedPathMapper mapper;
    auto block = Make();
    Record(*block);
    // The drive is mapped to a folder of the test, and the extension is added to the given path.
    Run(*block, Action::SaveFullPath, "C:\\day");
    EXPECT_TRUE(std::filesystem::exists(mapper.DriveC() + "day.GDB"));
    // The path is absolute but climbs above the root of its drive, so it gets the path error and
    // not the one for relative names.
    Run(*block, Action::SaveFullPath, "C:\\..\\..\\escape");
    Run(*block, Action::SaveFullPath, "day");
    Run(*block, Action::ViewFullPath, "day");
    EXPECT_EQ(host.errors,
              (std::vector<std::string>{
                  "path: C:\\..\\..\\escape",
                  "Cannot save graph file from full path: Given path is not absolute.",
                  "Cannot view graph file from full path: Given path is not absolute."}));
    block->ClearBuffer();
    Run(*block, Action::LoadFullPath, "C:\\day");
    EXPECT_EQ(block->Live().Count(), 3u);
    // Neither refused save left a file on the drive.
    EXPECT_EQ(Files(mapper.DriveC()), std::vector<std::string>{"day.GDB"});
}

TEST_F(GraphBlockActionsTest, RemoteBlocksRefuseArchiveActions)
{
    auto block = Make(true);
    block->SetPendingArchiveAction(Action::LoadFile);
    block->RequestArchiveAction();
    block->RunQueuedJobs();
    EXPECT_EQ(host.errors,
              std::vector<std::string>{"Function '0x0c0c' is not supported by remote access"});
}

TEST_F(GraphBlockActionsTest, WithoutArchivingNothingIsRequested)
{
    // This clears the archiving bit 0x01. The request is then dropped although an action is
    // pending.
    definition.optionsB = 0;
    auto block = Make();
    block->SetPendingArchiveAction(Action::SaveFile);
    block->RequestArchiveAction();
    EXPECT_FALSE(block->IsArchiveActionRequested());
}

TEST_F(GraphBlockActionsTest, TheFileNameTagConfirmsItsAction)
{
    auto block = Make();
    block->SetPendingArchiveAction(Action::LoadFileVar);
    Tag::ValueFormatter* name = block->GetFileNameTag();
    ASSERT_NE(name, nullptr);
    name->SetFromText("day");
    // The confirmation is delivered through the host's queue, so it cannot be seen until the queue
    // has run.
    host.queue.Run();
    ASSERT_EQ(host.confirmations.size(), 1u);
    EXPECT_EQ(host.confirmations[0], (std::pair<std::uint16_t, std::uint16_t>{2, 3094}));
    // The special function empties the tag first; only the operator's name confirms.
    block->ResetFileNameTag();
    host.queue.Run();
    EXPECT_EQ(host.confirmations.size(), 1u);
    EXPECT_EQ(name->GetTextCopy(), "");
    // Resetting keeps the same tag object, so a pointer obtained earlier still refers to the
    // current tag.
    EXPECT_EQ(block->GetFileNameTag(), name);
}

TEST_F(GraphBlockActionsTest, TheFileSelectionListsArchives)
{
    auto block = Make();
    // The files are created out of order and with mixed case, to show that the result is sorted
    // and the extension is matched without regard to case.
    for (const char* file : {"b.GDB", "a.gdb", "c.txt"}) {
        std::ofstream(Directory() + file) << "x";
    }
    // A folder with a matching name is not an archive and must stay out of the list.
    std::filesystem::create_directories(Directory() + "d.GDB");
    EXPECT_EQ(block->GetArchiveFileSelection(), (std::vector<std::string>{"a.gdb", "b.GDB"}));
}

TEST_F(GraphBlockActionsTest, ViewingFillsTheViewRingOfTheShownCurves)
{
    auto block = Make();
    Record(*block);
    Run(*block, Action::SaveFileAs, "run1");
    block->ClearBuffer();
    Run(*block, Action::ViewFile, "run1.GDB");
    EXPECT_EQ(host.errors,
              std::vector<std::string>{"Cannot load file for viewing: No viewing graph found"});
    EXPECT_EQ(block->PendingArchiveAction(), Action::ViewFile);

    RecordingGraph viewer;
    // Only curve "B" is shown, so tag 1 in slot 0 gets no storage in the view ring, while tag 2
    // keeps its slot 1.
    viewer.curves = {"B"};
    block->AttachGraph(viewer, true);
    Run(*block, Action::ViewFile, "run1.GDB");
    ASSERT_EQ(block->View().Count(), 3u);
    EXPECT_EQ(block->View().ValueAt(1, 0), -3.0);
    EXPECT_FALSE(block->View().Tag(0).IsAllocated());
    // Viewing fills a ring of its own; the live ring stays empty as it was cleared.
    EXPECT_EQ(block->Live().Count(), 0u);
    EXPECT_EQ(viewer.newData, 1);
    EXPECT_EQ(block->PendingArchiveAction(), Action::None);

    // The viewed samples stay while they are shown; clearing with no viewer drops the times.
    block->DetachGraph(viewer, true);
    EXPECT_FALSE(block->View().Times().IsEmpty());
    block->ClearViewBuffer();
    block->RunQueuedJobs();
    EXPECT_EQ(block->View().Count(), 0u);
    EXPECT_TRUE(block->View().Times().IsEmpty());
}

TEST_F(GraphBlockActionsTest, LiveGraphsAreToldOfStartsSamplesAndClears)
{
    auto block = Make();
    RecordingGraph graph;
    block->AttachGraph(graph, false);
    // Attaching twice must count once: otherwise each notice would arrive double and newData would
    // reach 8 instead of 4.
    block->AttachGraph(graph, false);
    Record(*block);
    EXPECT_EQ(graph.shown, 1);
    EXPECT_EQ(graph.newData, 4); // three samples and the stop
    block->ClearBuffer();
    block->RunQueuedJobs();
    EXPECT_EQ(graph.invalidated, 1);
    block->DetachGraph(graph, false);
    block->StartStop(true);
    // The count stays at 1 after a second start, so the single detach removed the graph
    // completely.
    EXPECT_EQ(graph.shown, 1);
}

TEST_F(GraphBlockActionsTest, ALoadIsKeptInTheContinuousSavingFile)
{
    definition.optionsB = 0x01 | 0x20 | 0x40;
    auto block = Make();
    Record(*block);
    Run(*block, Action::SaveFileAs, "run1");
    block->ClearBuffer();
    block->RunQueuedJobs();
    Run(*block, Action::LoadFile, "run1.GDB");
    // The first block is destroyed before the second is made, so what the second one holds must
    // have come from disk and not from shared memory.
    block.reset();

    auto resumed = Make();
    ASSERT_EQ(resumed->Live().Count(), 3u);
    EXPECT_EQ(resumed->Live().ValueAt(0, 0), 3.0);
    EXPECT_EQ(resumed->Live().ValueAt(1, 2), -1.0);
}

TEST_F(GraphBlockActionsTest, TriggersAndTheRunningStateTagGoThroughTheTagModel)
{
    definition.start = {10, 1, 0};
    auto block = Make();
    EXPECT_EQ(host.usage, 1); // the trigger's tag is announced
    Tag::Value& state = block->RunningStateTag();
    host.tags[10]->Set(std::int32_t{1});
    EXPECT_FALSE(block->IsRunning()); // delivered on the GUI thread
    host.queue.Run();
    EXPECT_TRUE(block->IsRunning());
    EXPECT_EQ(state.AsUInt8(), 1);
    host.tags[10]->Set(std::int32_t{0});
    host.queue.Run();
    block->StartStop(false);
    EXPECT_EQ(state.AsUInt8(), 0);
    block.reset();
    // Destroying the block withdraws the use of the trigger's tag that was announced when it was
    // made.
    EXPECT_EQ(host.usage, 0);
}

TEST_F(GraphBlockActionsTest, ADelayedStopForABlockThatIsGoneDoesNothing)
{
    definition.stop = {10, 1, 0};
    definition.stopDelay = 1;
    auto block = Make();
    block->StartStop(true);
    host.tags[10]->Set(std::int32_t{1});
    host.queue.Run();
    // The trigger does not stop the block at once but starts a countdown of one second.
    EXPECT_EQ(block->StopRemaining(), 1);
    Advance(1);
    block->HandleJob(GraphBlock::Started);
    // Once the delay has run out, the worker does not stop the block itself; it hands one job to
    // the GUI thread.
    ASSERT_EQ(host.guiJobs.size(), 1u);
    int writes = host.runningWrites;
    block.reset();
    // The job outlives its block, so it must notice that the block is gone and touch nothing; the
    // unchanged write count shows this.
    host.RunGuiJobs();
    EXPECT_EQ(host.runningWrites, writes);
}

TEST_F(GraphBlockActionsTest, StorageOnDemandWaitsForTheFirstSample)
{
    host.onDemand[0] = true;
    auto block = Make();
    // With storage on demand, a tag has no buffer after construction; the first sample allocates
    // it.
    EXPECT_FALSE(block->Live().Tag(0).IsAllocated());
    block->StartStop(true);
    block->HandleJob(GraphBlock::Started);
    EXPECT_TRUE(block->Live().Tag(0).IsAllocated());
    host.onDemand[0] = false;
    // Without the setting, the buffer is there as soon as the block is made. The temporary block
    // lives until the end of this statement.
    EXPECT_TRUE(Make()->Live().Tag(0).IsAllocated());
}

// A tag whose reading fails, as a broken data source would.
class FailingValue final : public Tag::NumericValue<float>
{
public:
    Value* Clone() const override { return new FailingValue; }
    bool StoreRaw(const float&) override { return false; }
    // Any read throws, so the exception comes up in the middle of taking a sample and its text
    // must reach the host's error.
    float LoadRaw() const override { throw std::runtime_error("sensor gone"); }
    float GetInitial() const override { return 0; }
    const DataModel::DataAbs* GetData() const override { return &m_Data; }
    DataModel::DataAbs* GetData() override { return &m_Data; }

private:
    Tag::ObservedData<float> m_Data;
};

TEST_F(GraphBlockActionsTest, AFailingSampleEndsTheWorkerWithItsReason)
{
    host.tags[1] = Tag::Value::OwnedPtr(new FailingValue);
    auto block = Make();
    block->StartStop(true);
    // The exception must not leave HandleJob; false tells the worker's loop to end.
    EXPECT_FALSE(block->HandleJob(GraphBlock::Started));
    EXPECT_EQ(host.errors, std::vector<std::string>{"fatal: GraphBlock: Thread failed ('sensor "
                                                    "gone'). Executing clean shutdown."});
    // Tag 2 could still be read, but a sample that fails for one tag is not counted at all.
    EXPECT_EQ(block->Live().Count(), 0u);
}

TEST_F(GraphBlockActionsTest, TextSettingsComeFromConstantsOrStringTags)
{
    host.tags[40] = Tag::Value::CreateString("exports", 40);
    definition.optionsB = 0x01 | 0x04; // the directory is a string tag
    definition.directoryText = 40;
    auto block = Make();
    EXPECT_EQ(block->ArchiveDirectoryText(), "exports");
    host.tags[40]->Set("other");
    // The tag is read on each request, so a new directory takes effect without rebuilding the
    // block.
    EXPECT_EQ(block->ArchiveDirectoryText(), "other");

    definition.directoryText = 1; // a float tag
    EXPECT_THROW(Make(), Exception);
    // EXPECT_THROW checks only the type, so the block is made once more to compare the message.
    try {
        Make();
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Invalid string tag ID");
    }
}

TEST_F(GraphBlockActionsTest, GraphsReadTheRingsThroughDataSources)
{
    // A cast to a reference throws if the tag has another type, so a wrong setup ends the test
    // here.
    auto& temperature = dynamic_cast<Tag::NumericValue<float>&>(*host.tags[1]);
    temperature.SetMinimum(-20.0f);
    temperature.SetMaximum(80.0f);
    auto& level = dynamic_cast<Tag::NumericValue<std::int16_t>&>(*host.tags[2]);
    auto& levelTop =
        dynamic_cast<Tag::NumericValue<std::int16_t>&>(host.AddTag<std::int16_t>(30, 500));
    // The maximum now follows tag 30 and is no fixed number, so the source reports 500 as the
    // upper limit and names that tag as its origin.
    level.GetLimits().maximum.Bind(levelTop);
    host.AddTag<bool>(3, true);
    definition.tags.push_back({3, 102});
    auto block = Make();
    Graphs::GraphDataProvider& provider = *block;
    Record(*block);

    // The flag selects the ring: false reads the live samples, true the viewed ones.
    Graphs::GraphDataSource& times = provider.GetTimeSource(false);
    Graphs::GraphDataSource* values = provider.FindTagSource(1, false);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(provider.FindTagSource(99, false), nullptr);
    EXPECT_EQ(values->GetCount(), 3u);
    EXPECT_EQ(values->GetCapacity(), 5u);
    EXPECT_EQ(values->GetValue(0), 3.0);
    EXPECT_EQ(values->GetValue(2), 1.0);
    // An index past the stored samples yields 0 and does not read outside the ring.
    EXPECT_EQ(values->GetValue(5), 0.0);
    EXPECT_EQ(times.GetValue(0) - times.GetValue(1), 1000.0);
    EXPECT_EQ(times.GetValue(3), 0.0);
    // Index 2 is the oldest of the three samples, the first one after the start, so a new curve
    // segment begins there.
    EXPECT_TRUE(values->IsSegmentStart(2));
    EXPECT_FALSE(values->IsSegmentStart(1));
    EXPECT_TRUE(times.IsSegmentStart(2));
    EXPECT_TRUE(values->HoldsTagValues() && !values->IsSearchable());
    EXPECT_TRUE(times.IsSearchable() && !times.HoldsTagValues());
    EXPECT_EQ(values->GetLabelTextId(), 100u);
    // Index 0 is the newest sample by age, but the ring was filled from slot 0 upwards, so it sits
    // in slot 2.
    EXPECT_EQ(values->ToPhysicalIndex(0), 2u);

    float lower = 0, upper = 0;
    values->GetRange(lower, upper);
    EXPECT_EQ(lower, -20.0f);
    EXPECT_EQ(upper, 80.0f);
    Graphs::GraphDataSource* levels = provider.FindTagSource(2, false);
    EXPECT_EQ(levels->GetUpperLimitTag(), &levelTop);
    EXPECT_EQ(levels->GetLowerLimitTag(), nullptr);
    levels->GetRange(lower, upper);
    EXPECT_EQ(upper, 500.0f);
    // A bool tag has no limits to set, so its range is 0 to 1.
    provider.FindTagSource(3, false)->GetSecondRange(lower, upper);
    EXPECT_EQ(lower, 0.0f);
    EXPECT_EQ(upper, 1.0f);

    Graphs::GraphDataSource* viewed = provider.FindTagSource(1, true);
    // The view source exists before anything has been loaded; it just holds no samples.
    ASSERT_NE(viewed, nullptr);
    EXPECT_EQ(viewed->GetCount(), 0u);
    // The definition gives the period as 1 and the source reports milliseconds, hence 1000.
    EXPECT_EQ(provider.GetSamplePeriod(), 1000);
}

} // namespace
