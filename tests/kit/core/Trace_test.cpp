// The kit trace: file output added once, line format.
#include <kit/GUITrace.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Returns the whole content, line ends included. A file that cannot be opened gives an empty
// string, so a missing file and an empty one look the same here.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(KitTrace, FileTraceIsAddedOnlyOnceAndGetsWholeLines)
{
    Halyard::Test::TempDir dir;
    const std::string first = (dir.Path() / "first.log").string();
    const std::string second = (dir.Path() / "second.log").string();
    auto& trace = CGUITrace::Instance();
    // The trace is one shared instance, so a file output left behind by another test would make
    // the first add below fail.
    trace.RemoveAllTraces();
    EXPECT_FALSE(trace.HasFileTrace());
    ASSERT_TRUE(trace.AddFileTraceOnce(first));
    EXPECT_FALSE(trace.AddFileTraceOnce(second));
    CGUITrace::Error("CGfxWrap", "Illegal image ID (7) supplied.\n");
    // The message before this one brings its own newline and this one has none, yet each ends up
    // as exactly one line in the file.
    CGUITrace::Log("Kit", "started");
    EXPECT_EQ(ReadFile(first),
              "ERROR CGfxWrap: Illegal image ID (7) supplied.\nLOG Kit: started\n");
    EXPECT_FALSE(std::ifstream(second).good());
    trace.RemoveAllTraces();
}

TEST(KitTrace, UnwritableFileIsNotAdded)
{
    auto& trace = CGUITrace::Instance();
    trace.RemoveAllTraces();
    EXPECT_FALSE(trace.AddFileTraceOnce("/nonexistent-dir/x/trace.log"));
    EXPECT_FALSE(trace.HasFileTrace());
}

// Lives at namespace scope so that the handler lambda can fill it without capturing anything.
std::vector<std::pair<std::string, bool>> g_RoomReports;

// A file on a disk without room: the handler hears of it once, not per line; the lines that find
// no room are dropped.
TEST(KitTrace, AFullDiskIsToldOnce)
{
    auto& trace = CGUITrace::Instance();
    trace.RemoveAllTraces();
    g_RoomReports.clear();
    CGUITrace::SetRoomHandler(
        [](const std::string& path, bool full) { g_RoomReports.emplace_back(path, full); });
    // On Linux /dev/full opens normally and refuses writes for lack of space, so the add succeeds
    // and the trouble starts with the lines.
    ASSERT_TRUE(trace.AddFileTraceOnce("/dev/full"));
    for (int i = 0; i < 20; ++i)
        CGUITrace::Log("Kit", "a line that finds no room");
    // Detached before the ASSERT, which leaves the test on failure and would keep the handler
    // installed for later tests.
    CGUITrace::SetRoomHandler(nullptr);
    trace.RemoveAllTraces();
    ASSERT_EQ(g_RoomReports.size(), 1u);
    EXPECT_EQ(g_RoomReports[0], std::make_pair(std::string("/dev/full"), true));
}

} // namespace
