// The script service on a written project file: calls by table, tag reads per communication,
// parameter lists, cyclic passes and the bounds of nested calls.
#include "ScriptArea.h"

#include <support/FakeScriptHost.h>
#include <support/ScriptCode.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <scripts/ScriptBudget.h>
#include <scripts/ScriptInputTags.h>
#include <scripts/ScriptNesting.h>
#include <scripts/Scripts.h>
#include <scripts/ScriptsHWS.h>

#include <tags/AssignAndSyncWrite.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Halyard::Test::FakeScriptHost;
using Halyard::Test::ScriptArea;
using Halyard::Test::ScriptCode;
using Halyard::Test::SystemMessageRecorder;
using Scripting::ScriptBudget;
using Scripting::Scripts;

namespace {

// Records what the scripts' special-function calls and tag reads find: which of the tags 11, 12,
// 13 and 21 carry the script mark, and the log server's mode.
class MarkRecordingHost : public FakeScriptHost
{
public:
    // The base class handles the call first; the snapshot then shows the marks and the log mode as
    // they are in the middle of the script that made the call.
    void ExecuteSpecialFunction(std::uint16_t id, const SF::Param& first, const SF::Param& second,
                                SF::Caller caller, std::uint16_t value) override
    {
        FakeScriptHost::ExecuteSpecialFunction(id, first, second, caller, value);
        seen.push_back(Snapshot());
    }
    // Notes whether the tag carries its mark while it is being read from the PLC, which the state
    // after the run could no longer show.
    void ReadTagNow(Tag::Value& value) override
    {
        FakeScriptHost::ReadTagNow(value);
        readsMarked.push_back(Tag::IsHoldFlagSet(value.GetData()));
    }
    int GetLogMode() override { return logMode; }
    void SetLogMode(int mode) override
    {
        logMode = mode;
        // Counts calls and not differences, so a pass that sets a mode and restores it does not
        // look like one that left the mode alone.
        ++logModeChanges;
    }

    // Gives the marked ids in a fixed order and then the log mode, such as "11 12 log 0", or just
    // "log 0" without marks. All four tags must exist on the host.
    std::string Snapshot()
    {
        std::string marked;
        for (std::uint32_t id : {11, 12, 13, 21}) {
            if (Tag::IsHoldFlagSet(TagAt(id).GetData())) {
                marked += std::to_string(id) + " ";
            }
        }
        return marked + "log " + std::to_string(logMode);
    }

    int logMode = 0;
    int logModeChanges = 0;
    std::vector<std::string> seen;
    std::vector<bool> readsMarked;
};

// A special-function call: the recording host notes the marks and the log mode there.
ScriptCode& Note(ScriptCode& code)
{
    // Appends to the builder it is given and returns the same one, so calls can be chained. The id
    // and the empty blocks do not matter; the call is there to trigger the snapshot.
    return code.Op(5, 0).U16(300).U8(0).Block(9, {}).Block(9, {});
}

// Builds a project area, loads it into a service and runs scripts against the recording host. A
// test fills the area first and then calls Load; entries added afterwards would not reach the
// service.
class ScriptService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptBudget::SetLimits({100'000, 60'000});
        host.AddTag<std::int32_t>(1, 0);
        host.AddTag<std::int32_t>(2, 0);
        host.AddTag<std::int32_t>(3, 0);
        // The mask assigns a tag to communications by bit: 11 and 12 belong to communication 0, 13
        // to communication 1. Tags 21 and 22 get no mask.
        host.AddTag<std::int32_t>(11, 0).SetCommunicationMask(0x01);
        host.AddTag<std::int32_t>(12, 0).SetCommunicationMask(0x01);
        host.AddTag<std::int32_t>(13, 0).SetCommunicationMask(0x02);
        host.AddTag<std::int32_t>(21, 5);
        host.AddTag<std::int32_t>(22, 0);
    }
    void TearDown() override { ScriptBudget::SetLimits({}); }

    // Builds the area, opens it as a file in the temporary directory and hands it to a new
    // service. The file object ends with this method. A second call replaces the service, which
    // lets a test go through several areas.
    bool Load()
    {
        area.Build();
        service = std::make_unique<Scripts>(host, ScriptArea::Path(dir));
        Tiller::Utility::TextFile file;
        return area.Open(dir, file) && service->Init(file, area.header);
    }

    Halyard::Test::TempDir dir;
    MarkRecordingHost host;
    ScriptArea area;
    // Declared last and so destroyed first, while the host and the directory it was given still
    // exist.
    std::unique_ptr<Scripts> service;
};

TEST_F(ScriptService, OneSyncReadPerCommunicationAndNoneForNestedCalls)
{
    // Script 0 uses tags of both communications and calls script 1, which uses the same tags.
    area.main.push_back({ScriptCode().Op(1, 3).U8(1).U16(1).End(), {11, 12, 13, 99}});
    area.main.push_back({ScriptCode().Increment(11).End(), {11, 13}});
    ASSERT_TRUE(Load());
    EXPECT_TRUE(service->Execute(0, false, nullptr));
    // Two reads, one for each communication. Tag 99 does not exist and is passed over, and the
    // nested script 1 brings no read of its own although it lists 11 and 13.
    ASSERT_EQ(host.syncReadLists.size(), 2U);
    EXPECT_EQ(host.syncReadLists[0].first, 0);
    // Tags 11 and 12 share one read.
    EXPECT_EQ(host.syncReadLists[0].second.size(), 2U);
    EXPECT_EQ(host.syncReadLists[1].first, 1);
    EXPECT_EQ(host.TagAt(11).AsInt32(), 1);
    // Writes are held back during a run; the count must be back at 0 at the end.
    EXPECT_EQ(host.writesHeld, 0);
    EXPECT_EQ(Scripting::ScriptNesting::Depth(), 0U);
    // Called on its own, script 1 reads its tags itself.
    EXPECT_TRUE(service->Execute(1, false, nullptr));
    // Two more reads, for 11 and for 13. Run from outside, the script has no caller that has
    // already read its tags.
    EXPECT_EQ(host.syncReadLists.size(), 4U);
}

TEST_F(ScriptService, UnknownNumbersAndIds)
{
    area.main.push_back({ScriptCode().End(), {}});
    SystemMessageRecorder messages;
    ASSERT_TRUE(Load());
    EXPECT_FALSE(service->Execute(1, false, nullptr));
    // Number 0 exists in the main table but not in the resident one, so the two tables are looked
    // up separately.
    EXPECT_FALSE(service->Execute(0, true, nullptr));
    EXPECT_TRUE(service->HasScript(0));
    EXPECT_FALSE(service->HasScript(1));
    // 0xFFFF is the answer for an id that is not in the project.
    EXPECT_EQ(service->MapScriptId(7), 0xFFFF);
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(ScriptService, ParameterListsCopyInAndBack)
{
    area.main.push_back({ScriptCode().Increment(1).Increment(2).End(), {}});
    area.main.push_back({ScriptCode().Op(9, 0).End(), {}});
    area.parameterIndex = {0, 1};
    // Each entry names the script's own tag, the tag of the caller and whether the value is copied
    // back. In the first list both tags are copied in, but only 21 is written back.
    area.parameterLists = {{{1, 21, 1}, {2, 22, 0}}, {{1, 21, 1}}};
    ASSERT_TRUE(Load());
    // There is no number 2, so the call fails before anything is copied and tag 1 keeps its 0.
    EXPECT_FALSE(service->ExecuteWithParameters(2, false, nullptr));
    EXPECT_EQ(host.TagAt(1).AsInt32(), 0);
    EXPECT_TRUE(service->ExecuteWithParameters(0, false, nullptr));
    // The 5 from tag 21 is copied in and incremented to 6, then copied back to 21. Tag 2 is
    // incremented as well, but its entry has no copy back, so 22 stays 0.
    EXPECT_EQ(host.TagAt(1).AsInt32(), 6);
    EXPECT_EQ(host.TagAt(21).AsInt32(), 6);
    EXPECT_EQ(host.TagAt(22).AsInt32(), 0);
    // A script that fails (unknown group) writes nothing back.
    host.TagAt(21).Set(std::int32_t{40});
    SystemMessageRecorder messages;
    EXPECT_FALSE(service->ExecuteWithParameters(1, false, nullptr));
    EXPECT_EQ(host.TagAt(21).AsInt32(), 40);
}

TEST_F(ScriptService, CyclicScriptStoppedByTheBudgetIsLeftOut)
{
    ScriptBudget::SetLimits({1000, 60'000});
    area.cyclic.push_back(ScriptCode().Increment(1).End());
    // Increments once and then jumps onto itself until the 1000 instructions are used up.
    area.cyclic.push_back(ScriptCode().Increment(2).Jump(0xFFFFFFFE));
    area.cyclic.push_back(ScriptCode().Increment(3).End());
    SystemMessageRecorder messages;
    ASSERT_TRUE(Load());
    EXPECT_TRUE(service->RunCyclicScripts());
    EXPECT_TRUE(service->RunCyclicScripts());
    EXPECT_EQ(host.TagAt(1).AsInt32(), 2);
    // Run in the first pass, left out in the second. Its neighbours before and after it ran in
    // both, and there is one message, not one for each pass.
    EXPECT_EQ(host.TagAt(2).AsInt32(), 1);
    EXPECT_EQ(host.TagAt(3).AsInt32(), 2);
    EXPECT_EQ(messages.All().size(), 1U);
    EXPECT_EQ(host.writesHeld, 0);
    EXPECT_EQ(host.suspended, 0);
}

// Without cyclic scripts the pass returns before it touches writes or the log mode.
TEST_F(ScriptService, NoCyclicScriptsIsTrueAtOnce)
{
    ASSERT_TRUE(Load());
    EXPECT_TRUE(service->RunCyclicScripts());
    EXPECT_EQ(host.writesHeld, 0);
    EXPECT_EQ(host.logModeChanges, 0);
}

// A run marks the tags it has read; a nested call adds its own and lifts only those; a read of
// the PLC lifts the mark while it runs; a mark set by someone else stays.
TEST_F(ScriptService, TheTagsOfARunAreMarkedWhileItRuns)
{
    // The outer script takes four steps with a snapshot around each: its start, the call of script
    // 1, the way back from it, and a PLC read of tag 11.
    ScriptCode outer;
    Note(outer).Op(1, 3).U8(1).U16(1);
    Note(outer).Op(2, 14).U32(11);
    Note(outer).End();
    ScriptCode inner;
    Note(inner).End();
    area.main.push_back({outer, {11, 12}});
    area.main.push_back({inner, {12, 13, 21}});
    ASSERT_TRUE(Load());
    // The test itself marks tag 21 before the run. Script 1 lists this tag too, but it did not set
    // the mark and so must not lift it.
    ASSERT_TRUE(Tag::ExchangeHoldFlag(host.TagAt(21).GetData(), true));
    EXPECT_TRUE(service->Execute(0, false, nullptr));
    // The second entry comes from inside script 1, which adds 13. Tag 12 is in both lists and
    // stays marked after the call, because the outer run still needs it. In the last entry 11 is
    // marked again after its read.
    EXPECT_EQ(host.seen, (std::vector<std::string>{"11 12 21 log 0", "11 12 13 21 log 0",
                                                   "11 12 21 log 0", "11 12 21 log 0"}));
    EXPECT_EQ(host.readsMarked, std::vector<bool>{false});
    EXPECT_EQ(host.Snapshot(), "21 log 0");
    Tag::ExchangeHoldFlag(host.TagAt(21).GetData(), false);
}

TEST_F(ScriptService, TheCyclicPassMarksItsTagsAndLogsNoTagChanges)
{
    // Tag 99 does not exist and must not disturb the pass.
    area.cyclicTags = {11, 99};
    area.cyclic.push_back(Note(ScriptCode().Increment(1)).End());
    ASSERT_TRUE(Load());
    host.logMode = 2;
    EXPECT_TRUE(service->RunCyclicScripts());
    // During the pass the mode is 1 instead of 2, and afterwards it is 2 again, so the former mode
    // is kept and not replaced by a default.
    EXPECT_EQ(host.seen, std::vector<std::string>{"11 log 1"});
    EXPECT_EQ(host.Snapshot(), "log 2");
}

// Whatever way a bad script ends, called or cyclic, nothing it bracketed stays changed.
TEST_F(ScriptService, BadScriptsLeaveNoMarkAndTheLogModeRestored)
{
    ScriptBudget::SetLimits({1000, 60'000});
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> code;
    };
    const std::vector<Case> cases = {
        {"truncated operand", {2, 2, 1, 0}},
        {"jump out", ScriptCode().Jump(1000).End()},
        {"endless loop", ScriptCode().Increment(1).Jump(0xFFFFFFF8)},
        {"unknown group", ScriptCode().Op(9, 0).End()},
        {"self recursion", ScriptCode().Op(1, 3).U8(1).U16(0).End()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemMessageRecorder messages;
        // The area starts empty for each case, but the host stays the same. A mark or a held write
        // left behind by one case would also show up in those after it.
        area = ScriptArea();
        area.main.push_back({c.code, {11, 12}});
        area.cyclicTags = {13};
        // The same bytes run as a called and as a cyclic script, with different tags in their
        // lists, so both ways of ending are checked.
        area.cyclic.push_back(c.code);
        ASSERT_TRUE(Load());
        // The result is not looked at, since it depends on the case: an unknown group gives false,
        // the others true.
        service->Execute(0, false, nullptr);
        service->RunCyclicScripts();
        EXPECT_FALSE(messages.All().empty());
        EXPECT_EQ(host.Snapshot(), "log 0");
        EXPECT_EQ(host.writesHeld, 0);
        EXPECT_EQ(host.suspended, 0);
        EXPECT_EQ(Scripting::ScriptNesting::Depth(), 0U);
    }
}

TEST_F(ScriptService, RecursionStopsAtTheDepthBound)
{
    area.main.push_back({ScriptCode().Increment(1).Op(1, 3).U8(1).U16(0).End(), {11}});
    area.resident.push_back(ScriptCode().Increment(2).Op(1, 3).U8(2).U16(0).End());
    SystemMessageRecorder messages;
    ASSERT_TRUE(Load());
    EXPECT_TRUE(service->Execute(0, false, nullptr));
    // Each level increments before it calls the next, so the tag counts the levels that were
    // entered. The call beyond the bound is refused with one message, and the outermost run still
    // returns true.
    EXPECT_EQ(host.TagAt(1).AsInt32(),
              static_cast<std::int32_t>(Scripting::ScriptNesting::MaxDepth));
    EXPECT_GE(service->LevelCapacity(), 64U);
    EXPECT_EQ(Scripting::ScriptNesting::Depth(), 0U);
    EXPECT_EQ(messages.All().size(), 1U);
    // One read for the outermost call only.
    EXPECT_EQ(host.syncReadLists.size(), 1U);

    // A resident script that calls itself is refused inside itself.
    EXPECT_TRUE(service->CallScript(2, 0));
    // One increment: the resident script ran once, and its call of itself was refused.
    EXPECT_EQ(host.TagAt(2).AsInt32(), 1);
    EXPECT_FALSE(service->CallScript(2, 5));
    // One message from the depth bound, one from the refused resident call and one for the
    // resident number 5, which does not exist.
    EXPECT_EQ(messages.All().size(), 3U);
}

TEST_F(ScriptService, DamagedAreaFailsInit)
{
    area.cyclic.push_back(ScriptCode().End());
    area.Build();
    // Changed after Build and before Open, so that the file to be read holds the damage. Load
    // cannot be used here, since it would build the area again.
    area.file[area.header.U32(404) + 3] = 0x7F;
    service = std::make_unique<Scripts>(host, ScriptArea::Path(dir));
    SystemMessageRecorder messages;
    Tiller::Utility::TextFile file;
    ASSERT_TRUE(area.Open(dir, file));
    EXPECT_FALSE(service->Init(file, area.header));
    ASSERT_EQ(messages.All().size(), 1U);
    EXPECT_EQ(messages.All()[0].number, 2);
}

} // namespace

namespace {

// This service loads the same project area but does not run scripts. An unknown number is still
// told apart: it fails silently, while a script that exists is refused with a message.
TEST(ScriptServiceHWS, RefusesToRunScripts)
{
    ScriptArea area;
    area.main.push_back({ScriptCode().End(), {}});
    area.parameterIndex = {0};
    area.parameterLists = {{}};
    area.Build();
    Halyard::Test::TempDir dir;
    Tiller::Utility::TextFile file;
    ASSERT_TRUE(area.Open(dir, file));
    Scripting::ScriptsHWS service(ScriptArea::Path(dir));
    ASSERT_TRUE(service.Init(file, area.header));
    SystemMessageRecorder messages;
    EXPECT_FALSE(service.Execute(1, false, nullptr));
    EXPECT_TRUE(messages.All().empty());
    EXPECT_FALSE(service.Execute(0, false, nullptr));
    EXPECT_FALSE(service.ExecuteWithParameters(0, false, nullptr));
    EXPECT_FALSE(service.RunCyclicScripts());
    ASSERT_EQ(messages.All().size(), 2U);
    EXPECT_EQ(messages.All()[0].number, 1);
    EXPECT_EQ(messages.Texts()[0].find("Script execution is not supported by remote access!") !=
                  std::string::npos,
              true);
}

} // namespace

namespace {

// The set is shared by the whole process and holds tags by their data. A finished cyclic pass
// empties it, and so does the end of the service.
TEST(ScriptInputTagsTest, ChangedValuesUntilThePassEnds)
{
    FakeScriptHost host;
    Tag::Value& changed = host.AddTag<std::int32_t>(1, 0);
    Tag::Value& quiet = host.AddTag<std::int32_t>(2, 0);
    Scripting::ScriptInputTags& set = Scripting::ScriptInputTags::Instance();
    set.Add(changed.GetData());
    EXPECT_TRUE(set.Contains(changed));
    EXPECT_FALSE(set.Contains(quiet));

    ScriptArea area;
    area.cyclic.push_back(ScriptCode().End());
    area.Build();
    Halyard::Test::TempDir dir;
    Tiller::Utility::TextFile file;
    ASSERT_TRUE(area.Open(dir, file));
    {
        // Lives in a block of its own so that its destructor has run before the last check.
        Scripts service(host, ScriptArea::Path(dir));
        ASSERT_TRUE(service.Init(file, area.header));
        EXPECT_TRUE(service.RunCyclicScripts());
        EXPECT_FALSE(Scripting::ScriptInputTags::Instance().Contains(changed));
        // Filled again after the pass, so that the end of the service has something to drop.
        Scripting::ScriptInputTags::Instance().Add(changed.GetData());
    }
    // The service's end drops the set.
    EXPECT_FALSE(Scripting::ScriptInputTags::Instance().Contains(changed));
}

} // namespace
