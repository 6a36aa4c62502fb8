// The project's scripts in the normal runtime: the run-mode factory's script service made by the
// project load over the runtime's own script host, a prjgen project whose scripts come from the
// script assembler, and the libmodbus test server (input register i holds i; with --animate
// input register 1 counts up every 100 ms).
#include "LoadedRuntime.h"
#include "ProjectPeerFixture.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <startup/LoadServices.h>
#include <startup/RunModeFactory.h>
#include <startup/RuntimeScriptHost.h>
#include <startup/TagModule.h>

#include <app/RuntimeImpl.h>
#include <scripts/ScriptBudget.h>
#include <scripts/ScriptsAbs.h>
#include <services/TaskQueue.h>
#include <sf/SpecialFunctions.h>
#include <tags/PlcAccess.h>
#include <tags/UpdateObserver.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <support/ModbusPeer.h>
#include <support/ReadProject.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::ServerProcess;

// Tags 0 and 1: input registers 5 and 1, read at start-up; tag 2: holding register 20 (row flag
// bit 5: written to the PLC); tag 3 is internal. Main script 0 reads tags 0 and 1 and writes
// their sum into tag 2; main 1 calls a special function; main 2 never ends; the cyclic script
// counts tag 3 and calls the function.
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [
    {"type": "uint16", "flags": "4", "word8": "0", "word12": "4294967295"},
    {"type": "uint16", "flags": "4", "word8": "1", "word12": "4294967295"},
    {"type": "uint16", "flags": "4", "word8": "2", "word12": "4294967295"},
    {"type": "uint16", "flags": "0", "word8": "4294967295", "word12": "4294967295"}
  ],
  "plc": {
    "areaNames": ["W", "R"],
    "addresses": [
      {"words": ["0", "255", "1", "5"]},
      {"words": ["0", "255", "1", "1"]},
      {"words": ["0", "255", "1", "20"], "area": "1"}
    ],
    "tagRows": [
      {"nameId": "10", "cycle": "1", "flags": "3", "addresses": ["0"]},
      {"nameId": "11", "cycle": "1", "flags": "11", "addresses": ["1"]},
      {"nameId": "12", "cycle": "1", "flags": "34", "addresses": ["2"]}
    ]
  },
  "scripts": {
    "slots": "2",
    "cyclic": [{"name": "30", "code": ["tag.inc 3", "specfunc.call 300 0 9:02000000 0:",
                                       "intern.end"]}],
    "main": [
      {"name": "31", "tags": ["0", "1"],
       "code": ["intern.eval 2 standard.add.tt 0 1", "tag.write 2", "intern.end"]},
      {"name": "32", "code": ["specfunc.call 300 0 9:04000000 0:", "intern.end"]},
      {"name": "33", "code": ["loop:", "intern.jump @loop"]}
    ]
  }
})";

class ScriptsLoadPeerTest : public Halyard::Test::ProjectPeerTest
{
protected:
    ~ScriptsLoadPeerTest() override { Scripting::ScriptBudget::SetLimits({}); }

    void Load(int port, std::vector<std::uint32_t> cyclicTags = {})
    {
        PrjTools::Description description = Halyard::Test::ParseOrFail(Description);
        description.scripts.cyclicTags = std::move(cyclicTags);
        description.texts["project"] = {{5, "C:\\data"}, {10, "A"},   {11, "B"},    {12, "Sum"},
                                        {30, "Counter"}, {31, "Sum"}, {32, "Call"}, {33, "Loop"}};
        ASSERT_NO_FATAL_FAILURE(WriteProjectFiles(description));
        Halyard::Test::WriteModbusCommIni(ProjectDir() + "appl/Comm.ini", port);
        std::ofstream(ProjectDir() + "appl/Halyard.ini")
            << "[Scripts]\nMaxInstructions=1000\nMaxRunTimeMs=5000\n";

        m_Loaded = std::make_unique<Halyard::Test::LoadedRuntime>();
        ASSERT_TRUE(m_Loaded->Load(ProjectDir())) << ::testing::PrintToString(m_Messages.Texts());
        ASSERT_NE(m_Loaded->runtime->GetScripts(), nullptr);
        ASSERT_NE(m_Loaded->services->GetScriptHost(), nullptr);
    }

    void TearDown() override { m_Loaded.reset(); }

    Scripting::ScriptsAbs& Scripts() { return *m_Loaded->runtime->GetScripts(); }
    static Tag::Value& TagAt(std::uint32_t id) { return *Tag::ValueManager::Instance()->Find(id); }

    std::unique_ptr<Halyard::Test::LoadedRuntime> m_Loaded;
};

TEST_F(ScriptsLoadPeerTest, AScriptReadsItsTagsBeforeItRunsAndWritesTheirSum)
{
    ServerProcess server({"--port", "0", "--animate"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ASSERT_NO_FATAL_FAILURE(Load(server.Port()));
    ASSERT_TRUE(RunQueueUntil([&] { return TagAt(0).AsUInt16() == 5; }));
    const std::uint16_t atStart = TagAt(1).AsUInt16();

    Halyard::Test::ServerClient client(server.Port());
    ASSERT_TRUE(client.IsConnected());
    // The counting register moves on; only a read right before the run sees it there.
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return client.ReadInput(1) > atStart + 2; }));
    const int before = client.ReadInput(1);

    EXPECT_EQ(TagAt(2).GetCommunicationMask(), 1);
    EXPECT_TRUE(Scripts().Execute(0, false, nullptr));
    const std::uint16_t read = TagAt(1).AsUInt16();
    EXPECT_GE(read, before) << "the tag list was read before the run";
    EXPECT_EQ(TagAt(2).AsUInt16(), 5 + read);
    EXPECT_EQ(client.Read(20), 5 + read) << "written synchronously by Tag 15";
    EXPECT_TRUE(m_Messages.Texts().empty()) << ::testing::PrintToString(m_Messages.Texts());
    // The run leaves an implicit write of the sum behind; a synchronous write of the same tag
    // lets it go out before the communication ends with the test.
    EXPECT_TRUE(Tag::PlcAccess::Instance().WriteValue(&TagAt(2)));
}

TEST_F(ScriptsLoadPeerTest, TheCyclicScriptsTagsAreKeptCurrent)
{
    ServerProcess server({"--port", "0", "--animate"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ASSERT_NO_FATAL_FAILURE(Load(server.Port(), {1}));
    ASSERT_TRUE(RunQueueUntil([&] { return TagAt(0).AsUInt16() == 5; }));
    const std::uint16_t atStart = TagAt(1).AsUInt16();
    // No script runs: the communication polls the counting register for the cyclic scripts.
    EXPECT_TRUE(RunQueueUntil([&] { return TagAt(1).AsUInt16() >= atStart + 3; }))
        << atStart << " " << TagAt(1).AsUInt16();
}

TEST_F(ScriptsLoadPeerTest, SpecialFunctionsKnowWhetherAScriptIsCyclicOrCalled)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ASSERT_NO_FATAL_FAILURE(Load(server.Port()));
    struct Call
    {
        std::uint32_t number;
        SF::Caller caller;
    };
    std::vector<Call> calls;
    auto registry = std::make_shared<SF::SpecialFunctions>(nullptr);
    registry->Add(300,
                  [&calls](std::uint16_t, const SF::Param& first, const SF::Param&, std::uint16_t,
                           SF::Caller caller, SF::SpecialFunctions::Completion&) {
                      calls.push_back({first.number, caller});
                      return true;
                  });
    m_Loaded->services->GetScriptHost()->SetSpecialFunctions(registry);

    EXPECT_TRUE(Scripts().RunCyclicScripts());
    EXPECT_TRUE(Scripts().RunCyclicScripts());
    EXPECT_EQ(TagAt(3).AsUInt16(), 2);
    EXPECT_TRUE(Scripts().Execute(1, false, nullptr));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].number, 2u);
    EXPECT_EQ(calls[0].caller, SF::Caller::ResidentScript);
    EXPECT_EQ(calls[2].number, 4u);
    EXPECT_EQ(calls[2].caller, SF::Caller::Script);
}

TEST_F(ScriptsLoadPeerTest, HalyardIniBoundsEveryRun)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ASSERT_NO_FATAL_FAILURE(Load(server.Port()));
    const Scripting::ScriptLimits limits = Scripting::ScriptBudget::GetLimits();
    EXPECT_EQ(limits.maxInstructions, 1000u);
    EXPECT_EQ(limits.maxRunTimeMs, 5000u);

    const std::size_t earlier = m_Messages.Texts().size();
    Scripts().Execute(2, false, nullptr);
    std::vector<std::string> texts = m_Messages.Texts();
    texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(earlier));
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find("Loop (Limit < ?? > "), std::string::npos) << texts[0];
    EXPECT_TRUE(Scripts().HasScript(2));
    EXPECT_FALSE(Scripts().HasScript(3));
}

// From the load on, the value changes delivered to the GUI thread feed the scripts' changed-input
// test; the load's end withdraws that.
TEST_F(ScriptsLoadPeerTest, TheLoadFeedsTheChangedInputTestWhileItLives)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ASSERT_NO_FATAL_FAILURE(Load(server.Port()));
    EXPECT_NE(Tag::UpdateServicesAbs::Instance(), nullptr);
    m_Loaded.reset();
    EXPECT_EQ(Tag::UpdateServicesAbs::Instance(), nullptr);
}

} // namespace
