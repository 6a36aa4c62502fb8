// The kit trace: file output added once, line format.
#include <kit/GUITrace.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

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
    trace.RemoveAllTraces();
    EXPECT_FALSE(trace.HasFileTrace());
    ASSERT_TRUE(trace.AddFileTraceOnce(first));
    EXPECT_FALSE(trace.AddFileTraceOnce(second));
    CGUITrace::Error("CGfxWrap", "Illegal image ID (7) supplied.\n");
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

} // namespace
