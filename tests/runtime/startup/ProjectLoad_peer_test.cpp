// The normal runtime's project load end to end: the run-mode factory's modules and products, a
// project written by prjgen with a simple and an array tag on one Modbus TCP communication, and
// the libmodbus test server (input register i holds i). After the load the communication is
// started and the tags read at start-up hold the server's values.
#include "LoadedRuntime.h"
#include "ProjectPeerFixture.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <ProjectWriter.h>

#include <startup/DeserializationFactory.h>
#include <startup/LoadServices.h>
#include <startup/RunModeFactory.h>
#include <startup/TagModule.h>

#include <app/RuntimeImpl.h>
#include <controls/ControlServices.h>
#include <controls/ItemActions.h>
#include <plc/TagSetup.h>
#include <services/TaskQueue.h>
#include <tags/PlcAccess.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <support/ModbusPeer.h>
#include <support/ReadProject.h>
#include <support/ScopedPathMapper.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::ServerProcess;

// Tag 0: row 0 (input register 5); tags 1 and 2: the array of row 1 (registers 10 and 11). Every
// tag is bound to the PLC (record flag bit 2), every row is read at start-up (row flag bit 0).
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [
    {"type": "uint16", "flags": "4", "word8": "0", "word12": "4294967295"},
    {"type": "uint16", "flags": "4", "word8": "1", "word12": "0"},
    {"type": "uint16", "flags": "4", "word8": "1", "word12": "1"}
  ],
  "plc": {
    "areaNames": ["W"],
    "addresses": [
      {"words": ["0", "255", "1", "5"]},
      {"words": ["0", "255", "1", "10"]}
    ],
    "tagRows": [
      {"nameId": "10", "cycle": "1", "flags": "3", "addresses": ["0"]},
      {"nameId": "11", "cycle": "1", "flags": "3", "addresses": ["1"], "count": "2"}
    ]
  }
})";

// Tag 0: a bool on coil 3, read at start-up and written by the panel (row flag bit 5).
const char* const CoilDescription = R"({
  "header": {"DataDirectoryTextId": "5", "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [{"type": "bool", "flags": "4", "word8": "0", "word12": "4294967295"}],
  "plc": {
    "areaNames": ["M"],
    "addresses": [{"words": ["0", "255", "1", "3"]}],
    "tagRows": [{"nameId": "10", "cycle": "1", "flags": "33", "addresses": ["0"]}]
  }
})";
constexpr int Coil = 3;

class ProjectLoadPeerTest : public Halyard::Test::ProjectPeerTest
{
protected:
    void WriteProject(int port, const char* text = Description)
    {
        PrjTools::Description description = Halyard::Test::ParseOrFail(text);
        description.texts["project"] = {{5, "C:\\data"}, {10, "Speed"}, {11, "Levels"}};
        ASSERT_NO_FATAL_FAILURE(WriteProjectFiles(description));
        Halyard::Test::WriteModbusCommIni(ProjectDir() + "appl/Comm.ini", port);
    }
};

TEST_F(ProjectLoadPeerTest, TheLoadStartsTheCommunicationAndReadsTheTags)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    WriteProject(server.Port());

    {
        // In the start-up's order: modules, runtime, then the load over the factory's products.
        Halyard::Test::LoadedRuntime loaded;
        ASSERT_TRUE(loaded.Load(ProjectDir())) << ::testing::PrintToString(m_Messages.Texts());
        const Startup::LoadServices& services = *loaded.services;
        ASSERT_NE(services.GetTagSetup(), nullptr);
        EXPECT_EQ(services.GetTagSetup()->GetMasks(), (std::vector<std::uint8_t>{1, 1}));

        Tag::ValueManager& values = *Tag::ValueManager::Instance();
        std::vector<Tag::Value*> read;
        for (std::uint32_t id = 0; id < 3; ++id) {
            read.push_back(values.Find(id));
            ASSERT_NE(read.back(), nullptr) << id;
            // Bound to communication 0.
            EXPECT_EQ(read.back()->GetCommunicationMask(), 1) << id;
        }
        EXPECT_TRUE(RunQueueUntil([&] {
            return read[0]->AsUInt16() == 5 && read[1]->AsUInt16() == 10 &&
                   read[2]->AsUInt16() == 11;
        })) << read[0]->AsUInt16()
            << " " << read[1]->AsUInt16() << " " << read[2]->AsUInt16();
        EXPECT_TRUE(m_Messages.Texts().empty()) << ::testing::PrintToString(m_Messages.Texts());
    }
    // The tag module ends the communications and the pool last, after the runtime.
}

// The controls that write at once (a momentary bit button) reach the PLC through the tag
// module's assign-and-sync write, with nothing else installed.
TEST_F(ProjectLoadPeerTest, TheLoadedTagsAreWrittenAtOnceByTheControls)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    WriteProject(server.Port(), CoilDescription);
    Halyard::Test::ServerClient plc(server.Port());
    ASSERT_TRUE(plc.IsConnected());

    {
        Halyard::Test::LoadedRuntime loaded;
        ASSERT_TRUE(loaded.Load(ProjectDir())) << ::testing::PrintToString(m_Messages.Texts());
        Tag::Value* pump = Tag::ValueManager::Instance()->Find(0);
        ASSERT_NE(pump, nullptr);
        // Press and release of a momentary button on the coil.
        Controls::BitWriteAction press(pump, true, true, 0);
        Controls::BitWriteAction release(pump, true, false, 0);
        press.Execute();
        EXPECT_EQ(plc.ReadCoil(Coil), 1);
        EXPECT_TRUE(pump->AsBool());
        release.Execute();
        EXPECT_EQ(plc.ReadCoil(Coil), 0);
        EXPECT_FALSE(pump->AsBool());
        EXPECT_TRUE(m_Messages.Texts().empty()) << ::testing::PrintToString(m_Messages.Texts());
    }
    // With the module the controls lose the write; nothing points into the ended tag layer.
    EXPECT_EQ(Controls::GetServices().syncWrite, nullptr);
}

} // namespace
