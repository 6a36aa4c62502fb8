#include <graphs/GraphBlock.h>

#include <support/FakeGraphHost.h>
#include <support/ManualClock.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Graphs::GraphBlock;
using Graphs::GraphBlockDefinition;
using Graphs::TdbFile;

constexpr std::int64_t Noon = 13'442'155'200'000; // 2026-12-19 12:00:00 UTC

class GraphBlockFilesTest : public ::testing::Test
{
protected:
    GraphBlockFilesTest() : scoped(clock)
    {
        Advance(0);
        host.AddTag<float>(1, 1.5f);
        host.AddTag<std::int16_t>(2, -4);
        host.texts = {{100, "A"}, {101, "B"}, {7, "Trend"}};
        definition.id = 2;
        definition.samples = 4;
        definition.period = 1;
        definition.optionsB = 0x01 | 0x20 | 0x40; // archiving, continuous saving, resume
        definition.templateText = 7;
        definition.tags = {{1, 100}, {2, 101}};
    }

    void Advance(std::int64_t seconds)
    {
        now += seconds * 1000;
        constexpr std::int64_t UnixOffsetMs = 11'644'473'600'000;
        clock.SetRealtimeNs((now - UnixOffsetMs) * 1'000'000);
    }
    std::unique_ptr<GraphBlock> Start()
    {
        auto block = std::make_unique<GraphBlock>(host, definition, 0, false);
        block->InitFiles(dir.Path().string());
        return block;
    }
    void Sample(GraphBlock& block, int count)
    {
        for (int i = 0; i < count; ++i) {
            Advance(1);
            block.HandleJob(GraphBlock::TimeOut);
        }
    }
    std::vector<std::string> Archives() const
    {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            if (entry.path().extension() == ".GDB") {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::int64_t now = Noon;
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock scoped;
    Halyard::Test::FakeGraphHost host;
    Halyard::Test::TempDir dir;
    GraphBlockDefinition definition;
};

TEST_F(GraphBlockFilesTest, AnInterruptedRunIsExportedAndResumed)
{
    {
        auto block = Start();
        ASSERT_TRUE(block->IsContinuousSaving());
        EXPECT_TRUE(Archives().empty()); // a file without samples exports nothing
        block->StartStop(true);
        block->RunQueuedJobs();
        Sample(*block, 5); // wraps: C = 5
    }                      // killed while running: the running state stays
    ASSERT_TRUE(host.running[0]);
    auto block = Start();
    // The worker writes the archive, before its first sample.
    EXPECT_TRUE(Archives().empty());
    block->RunQueuedJobs();
    ASSERT_EQ(Archives(), std::vector<std::string>{"Trend.GDB"});
    EXPECT_EQ(block->Live().Count(), 4u);
    EXPECT_EQ(block->Live().TimeAt(0), std::uint64_t(now));
    std::ifstream archive(dir.File("Trend.GDB"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(archive)), {});
    EXPECT_NE(text.find("No. of samples:\t\t4\r\n"), std::string::npos);
    EXPECT_NE(text.find("DD.MM.YYYY hh:mm:ss\tA\tB\t\r\n"), std::string::npos);
    EXPECT_NE(text.find("19.12.2026 12:00.05\t1.5\t-4\t\r\n"), std::string::npos) << text;
    // A stop exports again through the worker, with the next samples after the resumed ones.
    Sample(*block, 1);
    block->StartStop(false);
    std::filesystem::remove(dir.File("Trend.GDB"));
    block->RunQueuedJobs();
    EXPECT_EQ(Archives(), std::vector<std::string>{"Trend.GDB"});
}

TEST_F(GraphBlockFilesTest, FilesForOtherBlocksAreReplaced)
{
    {
        TdbFile other(dir.File(TdbFile::FileName(2)), 2, {1, 2}, 9);
        ASSERT_TRUE(other.Create());
        ASSERT_TRUE(other.Append(0, Noon, {1, 2}, 1, 0));
    }
    host.running[0] = true;
    auto block = Start();
    block->RunQueuedJobs();
    EXPECT_EQ(Archives().size(), 1u); // the interrupted run of the other capacity
    EXPECT_EQ(block->Live().Count(), 0u);
    EXPECT_EQ(std::filesystem::file_size(dir.File(TdbFile::FileName(2))), TdbFile::FileSize(2, 5));
}

TEST_F(GraphBlockFilesTest, AFileThatCannotBeOpenedStaysAndSavingIsOff)
{
    std::filesystem::create_directory(dir.File(TdbFile::FileName(2)));
    auto block = Start();
    EXPECT_FALSE(block->IsContinuousSaving());
    EXPECT_TRUE(std::filesystem::is_directory(dir.File(TdbFile::FileName(2))));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].rfind("Cannot modify old continuous saving file.", 0), 0u);
}

TEST_F(GraphBlockFilesTest, UnsafeTemplateNamesAreRefused)
{
    for (const char* name : {"../escape", "a/b", "a\\b"}) {
        host.texts[7] = name;
        host.errors.clear();
        auto block = Start();
        block->StartStop(true);
        block->RunQueuedJobs();
        Sample(*block, 1);
        block->StartStop(false);
        block->RunQueuedJobs();
        EXPECT_TRUE(Archives().empty()) << name;
        EXPECT_EQ(host.errors, std::vector<std::string>{"path: " + std::string(name)});
        EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "escape.GDB"));
    }
}

TEST_F(GraphBlockFilesTest, ClearingMarksTheFileEmptyInQueueOrder)
{
    auto block = Start();
    block->StartStop(true);
    block->RunQueuedJobs();
    Sample(*block, 2);
    block->ClearBuffer();
    EXPECT_EQ(block->Live().Count(), 3u); // not before the worker takes the job
    block->RunQueuedJobs();
    EXPECT_EQ(block->Live().Count(), 0u);
    auto contents = block->File()->Read();
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->records.empty());
}

} // namespace

namespace {

// The clock set back 10 minutes while the block runs, then a restart after a run whose clock
// was an hour ahead: every sample is kept in the order it was taken, the first one after each
// step starts a new run of the trend, and the file resumes all of them, the newest included.
TEST_F(GraphBlockFilesTest, SamplesAfterTheClockWentBackAreKeptInTheOrderTaken)
{
    definition.samples = 20;
    {
        auto block = Start();
        block->StartStop(true);
        block->RunQueuedJobs();
        Sample(*block, 3);
        Advance(-600);
        Sample(*block, 2);
        const auto& live = block->Live();
        ASSERT_EQ(live.Count(), 6u); // the start's sample and five more
        EXPECT_EQ(live.TimeAt(0), std::uint64_t(now));
        EXPECT_EQ(live.TimeAt(1), std::uint64_t(now - 1000));
        EXPECT_EQ(live.TimeAt(2), std::uint64_t(now + 600'000 - 2000));
        EXPECT_TRUE(live.IsSegmentStart(1));
        EXPECT_EQ(live.RunStarts(), std::vector<std::uint32_t>{2});
        Advance(3600); // the clock runs an hour ahead from here on
        Sample(*block, 2);
    } // killed while running
    Advance(-3600 - 10);
    {
        auto block = Start();
        ASSERT_EQ(block->Live().Count(), 8u);
        block->RunQueuedJobs();
        Sample(*block, 1);
        EXPECT_EQ(block->Live().TimeAt(0), std::uint64_t(now));
        EXPECT_EQ(block->Live().RunStarts(), (std::vector<std::uint32_t>{1, 5}));
    } // killed after one sample behind the one before it
    auto block = Start();
    ASSERT_EQ(block->Live().Count(), 9u) << "the newest sample was dropped";
    EXPECT_EQ(block->Live().TimeAt(0), std::uint64_t(now));
    EXPECT_EQ(block->Live().RunStarts(), (std::vector<std::uint32_t>{1, 5}));
}

} // namespace

namespace {

// Each start of a block that was running when the runtime ended archives the samples of the
// run it interrupted, on the worker, and only those: a start after a run without new samples
// writes no archive, whether the file is resumed or replaced.
TEST_F(GraphBlockFilesTest, AnInterruptedRunIsArchivedOnceOnTheWorker)
{
    definition.archiveFiles = 9; // numbered names: every archive stays
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resumed" : "replaced");
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        host.exported.clear();
        host.running[0] = false;
        definition.optionsB = resume ? 0x61 : 0x21;
        {
            auto block = Start();
            block->StartStop(true);
            block->RunQueuedJobs();
            Sample(*block, 3);
        } // killed while running
        {
            auto block = Start();
            EXPECT_TRUE(Archives().empty()) << "exported during the start";
            block->RunQueuedJobs();
            EXPECT_EQ(Archives().size(), 1u);
            EXPECT_EQ(host.exported[0], std::uint32_t((now - TdbFile::EarliestSampleTime) / 1000));
            if (resume) {
                EXPECT_EQ(block->Live().Count(), 4u);
            }
        } // killed again before its first sample
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            EXPECT_EQ(entry.path().string().find(".interrupted"), std::string::npos);
        }
        {
            auto block = Start();
            block->RunQueuedJobs();
            EXPECT_EQ(Archives().size(), 1u) << "the same samples were archived again";
            if (!resume) {
                continue;
            }
            Sample(*block, 2);
        }
        auto block = Start();
        block->RunQueuedJobs();
        ASSERT_EQ(Archives().size(), 2u);
        std::ifstream archive(dir.Path() / Archives()[1], std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(archive)), {});
        EXPECT_NE(text.find("No. of samples:\t\t2\r\n"), std::string::npos) << text;
    }
}

} // namespace

namespace {

// A kill inside the write that replaces the whole file leaves the replacement, cut off, beside
// the file; the file under its own name is whole. The next start resumes the file and removes
// what was left.
TEST_F(GraphBlockFilesTest, AStartRemovesAReplacementCutOffByAKill)
{
    {
        auto block = Start();
        block->StartStop(true);
        block->RunQueuedJobs();
        Sample(*block, 2);
    }
    const std::string path = dir.File(TdbFile::FileName(2));
    {
        std::ofstream cut(path + ".new", std::ios::binary);
        cut << "TDB";
    }
    auto block = Start();
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    EXPECT_EQ(block->Live().Count(), 3u);
    EXPECT_EQ(TdbFile(path, 2, {1, 2}, 5).Check(), Graphs::TdbCheck::Fits);
}

// A start that gave the interrupted run's file another name and was killed before its worker
// archived it: the next start archives that run and removes the file, and the file it finds
// under its own name (the killed start's empty one) does not take its place.
TEST_F(GraphBlockFilesTest, ARunWhoseArchiveAKilledStartOwedIsArchivedAtTheNext)
{
    definition.optionsB = 0x01 | 0x20; // not resumed: the old file waits under another name
    {
        auto block = Start();
        block->StartStop(true);
        block->RunQueuedJobs();
        Sample(*block, 3);
    } // killed while running
    const std::string kept = dir.File(TdbFile::FileName(2)) + ".interrupted";
    {
        auto block = Start();
        ASSERT_TRUE(std::filesystem::exists(kept));
    } // killed before its worker ran
    auto block = Start();
    block->RunQueuedJobs();
    EXPECT_FALSE(std::filesystem::exists(kept));
    ASSERT_EQ(Archives(), std::vector<std::string>{"Trend.GDB"});
    std::ifstream archive(dir.File("Trend.GDB"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(archive)), {});
    EXPECT_NE(text.find("No. of samples:\t\t4\r\n"), std::string::npos) << text;
}

} // namespace

namespace {

class DamagedGraphFilesTest : public GraphBlockFilesTest
{
protected:
    DamagedGraphFilesTest() { definition.samples = 20; }

    std::string FilePath() const { return dir.File(TdbFile::FileName(2)); }
    // A run of `count` samples, killed while running.
    void Run(int count)
    {
        auto block = Start();
        block->StartStop(true);
        block->RunQueuedJobs();
        Sample(*block, count);
    }

    Halyard::Test::SystemMessageRecorder messages;
};

} // namespace

// A file cut short, as a full disk or a power cut leaves it, keeps what it holds whole: it is set
// aside with a message that names it, and the block goes on from its whole records in a sound
// file, which the next start resumes without a word.
TEST_F(DamagedGraphFilesTest, ATruncatedFileIsSetAsideAndItsWholeRecordsAreResumed)
{
    Run(12);
    TdbFile probe(FilePath(), 2, {1, 2}, 20);
    const auto whole = probe.Read();
    ASSERT_TRUE(whole);
    ASSERT_GE(whole->records.size(), 12u);
    ASSERT_EQ(whole->oldestSlot, 0u);
    const std::uint64_t cut = probe.HeaderLength() + 7 * probe.RecordLength() + 5;
    std::filesystem::resize_file(FilePath(), cut);

    auto block = Start();
    const std::string damaged = FilePath() + ".damaged";
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Cannot load TDB file: file is corrupt. It is kept as " +
                                       damaged + "."});
    EXPECT_EQ(std::filesystem::file_size(damaged), cut) << "set aside as it was";
    ASSERT_EQ(block->Live().Count(), 7u);
    EXPECT_EQ(block->Live().TimeAt(0), whole->records[6].time);
    EXPECT_EQ(block->Live().TimeAt(6), whole->records[0].time);
    // The worker writes the sound file, before its first sample.
    EXPECT_FALSE(std::filesystem::exists(FilePath()));
    block->RunQueuedJobs();
    EXPECT_EQ(TdbFile(FilePath(), 2, {1, 2}, block->Live().Capacity()).Check(),
              Graphs::TdbCheck::Fits);
    EXPECT_FALSE(block->IsContinuousSavingHeld());
    block.reset();

    messages.Clear();
    auto again = Start();
    EXPECT_TRUE(messages.Texts().empty()) << testing::PrintToString(messages.Texts());
    EXPECT_EQ(again->Live().Count(), 7u);
}

// No room (or no rights) for the file: the block says so with the file's name, samples into
// memory, and writes the file whole once it can, saying that too.
TEST_F(DamagedGraphFilesTest, AFileThatCannotBeMadeIsReportedAndWrittenOnceItCanBe)
{
    // Where the file is made first: no open can write a folder, whatever the process's rights.
    const std::string blocked = FilePath() + ".new";
    std::filesystem::create_directory(blocked);
    auto block = Start();
    ASSERT_TRUE(block->IsContinuousSavingHeld());
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "The continuous saving file " + FilePath() +
                                  " of GraphBlock 2 cannot be made (no room or no rights): its "
                                  "samples are kept in memory only.");
    block->StartStop(true);
    block->RunQueuedJobs();
    Sample(*block, 3);
    EXPECT_FALSE(std::filesystem::exists(FilePath()));
    EXPECT_EQ(host.errors.size(), 1u) << "said once";

    std::filesystem::remove(blocked);
    clock.AdvanceMs(Graphs::GraphBlock::FileRetryMs);
    Sample(*block, 1);
    EXPECT_FALSE(block->IsContinuousSavingHeld());
    ASSERT_EQ(host.errors.size(), 2u);
    EXPECT_EQ(host.errors[1],
              "The continuous saving file " + FilePath() + " of GraphBlock 2 is written again.");
    Sample(*block, 1);
    TdbFile probe(FilePath(), 2, {1, 2}, block->Live().Capacity());
    const auto contents = probe.Read();
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->records.size(), block->Live().Count());
}
