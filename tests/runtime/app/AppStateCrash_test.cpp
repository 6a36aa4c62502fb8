/*
 * Kills a process that saves without pause and checks that the state file on disk is whole at
 * every look. The child counts General.Language up with each save, and CheckWhole turns the file
 * back into that number while testing its completeness. The test polls until a round's threshold
 * is reached, sends the kill and compares the file left behind with the last number seen.
 */
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <platform/Process.h>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using Halyard::Test::WaitFor;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The saved round, or -1 when the file is missing; fails the test on a file that is not whole.
long CheckWhole(const std::string& path)
{
    if (!std::filesystem::exists(path)) {
        // A missing file ranks below every threshold, so the polling goes on.
        return -1;
    }
    const std::string text = ReadAll(path);
    // This is the last line of a saved file, so a file cut short at its end lacks it.
    const std::string lastLine = "GraphsActiveCharts=-1 -1 \r\n";
    EXPECT_GE(text.size(), lastLine.size());
    // The minimum keeps the start offset from wrapping below zero when the text is shorter than
    // the line.
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), lastLine.size())), lastLine);
    std::istringstream in(text);
    boost::property_tree::ptree tree;
    try {
        boost::property_tree::read_ini(in, tree);
    } catch (const boost::property_tree::ptree_error& error) {
        ADD_FAILURE() << "not a whole file: " << error.what();
        return -1;
    }
    EXPECT_EQ(tree.get<std::string>("Project.Signature", ""), "2009879978");
    std::istringstream recipes(tree.get<std::string>("General.Recipes", ""));
    // The child's header has 3000 recipes, and the list holds one entry for each.
    EXPECT_EQ(std::distance(std::istream_iterator<std::string>(recipes),
                            std::istream_iterator<std::string>()),
              3000);
    return tree.get<long>("General.Language", -1);
}

TEST(AppStateCrash, AKillDuringSavesLeavesTheOldOrTheNewFile)
{
    for (int round = 0; round < 6; ++round) {
        Halyard::Test::TempDir dir;
        const std::string path = dir.File("AppState");
        Platform::ProcessId child = 0;
        ASSERT_EQ(Platform::SpawnProcess(HALYARD_APPSTATE_CHILD,
                                         {HALYARD_APPSTATE_CHILD, dir.Path().string()},
                                         std::nullopt, "", child),
                  0);
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir.File("started")); }));
        // Let a different number of saves pass in each round; every look must see a whole file.
        long seen = 0;
        ASSERT_TRUE(WaitFor([&] {
            seen = CheckWhole(path);
            // The thresholds are 1, 5, 9, 13, 17 and 21.
            return seen >= 1 + round * 4;
        }));
        ASSERT_TRUE(Platform::SignalProcess(child, Platform::StopSignal::Kill));
        Platform::ExitStatus status;
        ASSERT_EQ(Platform::WaitForProcess(child, std::nullopt, &status),
                  Platform::WaitResult::Exited);
        // A signal number shows that the kill ended the child and that it did not exit by itself.
        EXPECT_NE(status.signal, 0);
        // Another save may finish between the last look and the kill, so a higher number is fine;
        // a lower one would mean that a finished save was lost.
        EXPECT_GE(CheckWhole(path), seen) << "round " << round;
    }
}

} // namespace
