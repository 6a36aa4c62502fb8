/*
 * Runs the alarmring command-line tool as a separate process on an emulated NVM folder and checks
 * its exit code and printed text. The tests first write one alarm into the flash ring through the
 * runtime's own FlashHistory, then start the tool on the same folder. The second test also cuts a
 * block file short, to see that the tool reports the damage without touching the file, and that
 * the next load of the ring puts the block aside.
 */
#include <alarms/FlashHistory.h>
#include <alarms/HalyardFlash.h>

#include <support/AlarmTags.h>
#include <support/TempDir.h>

#include <app/Hwapi.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves it to the program to declare this variable; it hands the test's own environment on
// to the tool.
extern char** environ;

namespace {

// Returns the tool's exit code, or -1 if it could not be started or was ended by a signal. On a
// failed start the output string is left as it was.
int RunTool(const std::vector<std::string>& args, const std::string& outputFile,
            std::string& output)
{
    const std::string tool = std::string(HALYARD_TEST_BIN_DIR) + "/alarmring";
    // posix_spawn takes pointers to non-const characters but does not change the strings. They
    // belong to tool and args, which outlive the call.
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // The argument array has to end with a null pointer, as that is how the new process finds its
    // end.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The actions run in the order they were added. Standard output must already point to the file
    // when it is copied to descriptor 2; the other way round, errors would go to the test's own
    // output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so anything but 0 is a failure.
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    // Waiting for the end comes before reading, so the file holds the complete output.
    waitpid(pid, &status, 0);
    std::ifstream in(outputFile);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AlarmringToolTest, PrintsBlocksPositionAndEntries)
{
    Halyard::Test::TempDir dir;
    const std::string nvm = dir.File("nvm");
    std::string output;
    // The folder does not exist yet, so the tool must refuse with exit code 1 and say why.
    ASSERT_EQ(RunTool({nvm}, dir.File("out"), output), 1);
    EXPECT_NE(output.find("is not a directory"), std::string::npos) << output;

    ASSERT_EQ(Hwapi::NvmSetEmulationPath(nvm), Hwapi::Success);
    {
        // The inner scope ends the ring's life before the tool opens the folder.
        Halyard::Test::AlarmTags tags(8);
        tags.Define(2, false, true);
        tags.GiveValueTag<std::uint32_t>(2, 99);
        ::Alarm::FlashHistory ring(std::make_shared<HalyardFlash>(), tags.Pool(),
                                   Halyard::Test::AlarmTags::FirstId);
        ring.SetDefinitionCount(8);
        ::Alarm::AlarmContainer container;
        ASSERT_TRUE(ring.Load(container));
        ::Alarm::Alarm record(tags[2], (27 * 12 * 31 + 4) * 86400 + 3600, 2);
        // The captured value 99 costs a second ring entry, a continuation behind the record.
        record.CaptureExtraValue();
        std::int32_t index = -1;
        ::Alarm::AlarmContainer rewrite;
        // The pending table has one place for each of the eight definitions, with -1 in each.
        ASSERT_TRUE(ring.Append(record, container, ::Alarm::PendingTable(8, -1), index, rewrite));
    }
    ASSERT_EQ(RunTool({nvm}, dir.File("out"), output), 0) << output;
    EXPECT_NE(output.find("block 0: entries 0-8191 (flash)"), std::string::npos) << output;
    // One alarm with an extra value fills entries 0 and 1, so the next write goes to 2. A block
    // holds 8192 entries, which makes 8192 the first entry of block 1.
    EXPECT_NE(output.find("write position: 2 (block 0), oldest: 8192"), std::string::npos)
        << output;
    EXPECT_NE(output.find("id     2 kind 05 state 02"), std::string::npos) << output;
    // The timestamp counts from 1997 with twelve months of 31 days: 27 * 12 * 31 + 4 whole days
    // lead to 5 January 2024, and 3600 seconds to one o'clock. The 1 in front is the state
    // character for come.
    EXPECT_NE(output.find("1 05.01.2024 01:00:00"), std::string::npos) << output;
    EXPECT_NE(output.find("continuation, extra value 99"), std::string::npos) << output;
}

TEST(AlarmringToolTest, ADamagedBlockIsLeftOutAndTheSoundOnesAreListed)
{
    Halyard::Test::TempDir dir;
    const std::string nvm = dir.File("nvm");
    ASSERT_EQ(Hwapi::NvmSetEmulationPath(nvm), Hwapi::Success);
    Halyard::Test::AlarmTags tags(8);
    tags.Define(2, false, true);
    // A failing ASSERT inside this lambda leaves the lambda and not the test, which then goes on
    // to the checks below.
    const auto writeOne = [&] {
        ::Alarm::FlashHistory ring(std::make_shared<HalyardFlash>(), tags.Pool(),
                                   Halyard::Test::AlarmTags::FirstId);
        ring.SetDefinitionCount(8);
        ::Alarm::AlarmContainer container;
        ASSERT_TRUE(ring.Load(container));
        ::Alarm::Alarm record(tags[2], (27 * 12 * 31 + 4) * 86400 + 3600, 2);
        std::int32_t index = -1;
        ::Alarm::AlarmContainer rewrite;
        ASSERT_TRUE(ring.Append(record, container, ::Alarm::PendingTable(8, -1), index, rewrite));
    };
    writeOne();
    // Block 2 cut short, as a power loss during its creation leaves it.
    const std::string block2 =
        nvm + "/Flash/" + ::Alarm::FlashHistory::RegionId(2).ToString() + ".dat";
    std::filesystem::resize_file(block2, 100);
    std::string output;
    ASSERT_EQ(RunTool({nvm}, dir.File("out"), output), 0) << output;
    EXPECT_NE(output.find("block 0: entries 0-8191 (flash)"), std::string::npos) << output;
    // Block 2 starts at 2 * 8192 = 16384. Its range is still printed, as it follows from the block
    // number and not from the file.
    EXPECT_NE(output.find("block 2: entries 16384-24575 (flash, missing or damaged: not read)"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("id     2 kind 05 state 02"), std::string::npos) << output;
    // At this point no load of the ring has met the damage, so there is no block put aside to
    // report.
    EXPECT_EQ(output.find("set aside"), std::string::npos) << output;
    EXPECT_EQ(std::filesystem::file_size(block2), 100u) << "the tool changes nothing";

    // The next start sets the block aside and starts it anew; the tool says so.
    writeOne();
    ASSERT_EQ(RunTool({nvm}, dir.File("out"), output), 0) << output;
    // The line break in the expected text matters: it rules out that the note about a damaged
    // block still follows.
    EXPECT_NE(output.find("block 2: entries 16384-24575 (flash)\n"), std::string::npos) << output;
    EXPECT_NE(output.find("block 2 was set aside as damaged: " + block2 + ".damaged"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("id     2 kind 05 state 02"), std::string::npos) << output;
}

} // namespace
