// A project written by prjgen with a simple, an array and a structure tag on one Modbus TCP
// communication: the load registers them on DRV.Modbus against the libmodbus test server, and a
// read gives the server's values (input register i holds i) in element and member order.
#include "PlcLoadServices.h"
#include "ProjectPeerFixture.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <ProjectWriter.h>

#include <app/Configuration.h>
#include <app/RuntimeImpl.h>
#include <plc/CommunicationLoad.h>
#include <plc/StartupCommands.h>
#include <plc/TagSetup.h>
#include <project/TagModelSink.h>
#include <tags/ConnectionStatus.h>
#include <tags/PlcAccess.h>
#include <tags/Value.h>

#include <support/FakeLoadServices.h>
#include <support/ReadProject.h>
#include <support/ScopedPathMapper.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <manager/Manager.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Halyard::Test::ServerProcess;

// Tag 0 the simple tag (row 0, input register 5); tags 1 to 3 the array of row 1 (registers 10 to
// 12), listed in the order 2, 0, 1; tags 4 to 6 the members 0, 2 and 3 of the structure of row 2
// (registers 20 to 22), whose member 1 opens a sub-structure holding member 2.
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [
    {"type": "uint16", "word8": "0", "word12": "4294967295"},
    {"type": "uint16", "word8": "1", "word12": "2"},
    {"type": "uint16", "word8": "1", "word12": "0"},
    {"type": "uint16", "word8": "1", "word12": "1"},
    {"type": "uint16", "word8": "2", "word12": "0"},
    {"type": "uint16", "word8": "2", "word12": "2"},
    {"type": "uint16", "word8": "2", "word12": "3"}
  ],
  "plc": {
    "areaNames": ["W"],
    "addresses": [
      {"words": ["0", "255", "1", "5"]},
      {"words": ["0", "255", "1", "10"]},
      {"words": ["0", "255", "1", "20"]}
    ],
    "tagRows": [
      {"nameId": "10", "cycle": "1", "flags": "3", "addresses": ["0"]},
      {"nameId": "11", "cycle": "1", "flags": "3", "addresses": ["1"], "count": "3"},
      {"nameId": "12", "cycle": "1", "flags": "3", "addresses": ["2"], "elements": [
        {"names": ["13"], "level": "1"},
        {"names": ["4294967295"], "level": "1"},
        {"names": ["14"], "level": "2"},
        {"names": ["15"], "level": "1"}
      ]}
    ]
  }
})";

class TagRegistrationPeerTest : public Halyard::Test::ProjectPeerTest
{
protected:
    void WriteProject(int port)
    {
        PrjTools::Description description = Halyard::Test::ParseOrFail(Description);
        description.texts["project"] = {{5, "C:\\data"}, {10, "Speed"}, {11, "Levels"},
                                        {12, "Recipe"},  {13, "a"},     {14, "b"},
                                        {15, "c"}};
        ASSERT_NO_FATAL_FAILURE(WriteProjectFiles(description));
        Halyard::Test::WriteModbusCommIni(ProjectDir() + "appl/Comm.ini", port);
    }
};

TEST_F(TagRegistrationPeerTest, SimpleArrayAndStructureTagsReadTheServersValues)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    WriteProject(server.Port());

    RuntimeImpl runtime(false, false, false, false);
    runtime.SetConnectionStatus(std::make_shared<Tag::ConnectionStatus>(nullptr));
    Halyard::Test::PlcLoadServices services;
    std::vector<Tag::TagListEntry> tagList;
    std::unique_ptr<Plc::TagSetup> setup;
    services.setUpTags = [&](Runtime&, const Tag::TagModelSink& sink) {
        tagList = sink.GetTagList();
        setup = std::make_unique<Plc::TagSetup>(*services.load.GetTable());
        return setup->Run(tagList);
    };
    ASSERT_TRUE(Halyard::Test::ReadProject(ProjectDir(), runtime, services))
        << ::testing::PrintToString(m_Messages.Texts());
    EXPECT_TRUE(m_Messages.Texts().empty()) << ::testing::PrintToString(m_Messages.Texts());

    // One mask per tag, each accepted by communication 0.
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetMasks(), (std::vector<std::uint8_t>{1, 1, 1}));

    const Plc::CommunicationTable& table = *services.load.GetTable();
    Plc::CommunicationStartup(table, &services.values).Run();
    const kc::CommunicationProxy proxy = table.GetCommunication(0);
    ASSERT_TRUE(proxy);
    ASSERT_TRUE(proxy.isCommunicationEnabled());

    kc::Core::DataList list;
    for (const Tag::TagListEntry& entry : tagList) {
        list.push_back(entry.data);
    }
    ASSERT_EQ(list.size(), 7u);
    ASSERT_TRUE(proxy.PriorityReadSync(list));
    std::vector<std::uint16_t> read;
    for (const Tag::TagListEntry& entry : tagList) {
        read.push_back(entry.value->AsUInt16());
    }
    // Array element 2, 0, 1; structure members 0 (a), 2 (b, in the sub-structure), 3 (c).
    EXPECT_EQ(read, (std::vector<std::uint16_t>{5, 12, 10, 11, 20, 21, 22}));
}

} // namespace
