// A project written by prjgen whose Comm.ini names three communications, created through the real
// KC.Manager: DRV.Modbus on the libmodbus test server, a type whose driver library is not there,
// and DRV.Modbus on a port that refuses.
#include "PlcLoadServices.h"
#include "ProjectPeerFixture.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <ProjectWriter.h>

#include <app/Configuration.h>
#include <app/RuntimeImpl.h>
#include <plc/CommunicationLoad.h>
#include <project/ProjectFile.h>
#include <project/ProjectReader.h>
#include <tags/ConnectionStatus.h>
#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>

#include <support/FakeLoadServices.h>
#include <support/ReadProject.h>
#include <support/ScopedPathMapper.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <core/command/Commands.h>
#include <core/tag/Tag.h>
#include <datamodel/Data.h>
#include <error/MessageAbs.h>
#include <manager/Manager.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Halyard::Test::PlcLoadServices;
using Halyard::Test::ServerProcess;

// Binds register word of unit 1 to data. The casts settle the type that a field is set with, as a
// bare 1 would be passed as an int. The data pointer is also what a later PriorityReadSync names
// the tag by, so the object has to live as long as the tag is in use.
kc::Core::AddressedTag HoldingRegister(uint16_t word, DataModel::DataAbs* data)
{
    kc::Core::TagAddressBag address;
    address.Set("Type", 'R');
    address.Set("RemoteIP3", static_cast<unsigned char>(1));
    address.Set("UnitID", static_cast<unsigned char>(1));
    address.Set("WordIdx", word);
    address.Set("BitIdx", static_cast<uint16_t>(0));
    return kc::Core::AddressedTag(address, data, 1 | 2, 0);
}

class ProjectCommunicationsTest : public Halyard::Test::ProjectPeerTest
{
protected:
    // A fatal failure in here returns from this helper alone, and the calling test goes on. The
    // count goes into the header and commIni into a file of its own, so the caller has to keep the
    // two in step.
    void WriteProject(int communications, const std::string& commIni)
    {
        PrjTools::Description description = Halyard::Test::ParseOrFail(
            R"({"header": {"DataDirectoryTextId": "5", "CommunicationCount": ")" +
            std::to_string(communications) + R"("}, "projectName": "Plant.prj"})");
        // Text 5 is the one that DataDirectoryTextId in the header refers to.
        description.texts["project"].push_back({5, "C:\\data"});
        ASSERT_NO_FATAL_FAILURE(WriteProjectFiles(description));
        // An ofstream creates no directories, so appl has to exist by now; the project files are
        // written first.
        std::ofstream(ProjectDir() + "appl/Comm.ini") << commIni;
    }

    bool Load(RuntimeImpl& runtime, PlcLoadServices& services)
    {
        return Halyard::Test::ReadProject(ProjectDir(), runtime, services);
    }

    std::vector<std::string> Texts() const { return m_Messages.Texts(); }
};

TEST_F(ProjectCommunicationsTest, CreatesEachCommunicationAndReportsTheOneTheManagerRefuses)
{
    // Port 0 lets the system choose a free port, which Port() then tells.
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    int refusedPort = 0;
    {
        // This server lives just long enough to learn a port number. Once the block ends nothing
        // listens there, and a connection attempt is refused.
        ServerProcess gone({"--port", "0", "--silent"});
        ASSERT_TRUE(gone.IsReady()) << "the libmodbus test server did not start";
        refusedPort = gone.Port();
    }
    // Communication 1 is of a type whose driver library the driver folder does not hold.
    WriteProject(3, Halyard::Test::ModbusCommSection(0, server.Port()) +
                        "[Communication1]\nType=16\nGroup=3\nModel=2\nString1=127.0.0.1\n"
                        "Parameter2=502\nParameter4=1\n" +
                        Halyard::Test::ModbusCommSection(2, refusedPort));

    RuntimeImpl runtime(false, false, false, false);
    // The states go in before the load, because the communications are created during it and take
    // their state tags then.
    auto states = std::make_shared<Tag::ConnectionStatus>(nullptr);
    runtime.SetConnectionStatus(states);
    PlcLoadServices services;
    ASSERT_TRUE(Load(runtime, services)) << ::testing::PrintToString(Texts());

    // The manager's refusal names the communication and gives the manager's own message.
    const std::vector<std::string> texts = Texts();
    // One message for three communications: the port that refuses raises none at this stage, as
    // its failure shows up with the read further down.
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0].rfind("Communication 1: Communication creation failed: ", 0), 0u)
        << texts[0];
    EXPECT_NE(texts[0].find("DRV.Pandar"), std::string::npos) << texts[0];
    // The load leaves no message behind in the manager, so the one fetched at the end of the test
    // belongs to the failed read.
    EXPECT_EQ(kc::Manager::Instance().GetLastErrorMessage(false), nullptr);

    // Index 2 is the manager's second communication: only the record joins the two numbers.
    Tag::PlcAccess& access = Tag::PlcAccess::Instance();
    // Project numbers 0, 1 and 2 map to 0, -1 and 1: the refused creation uses up no manager
    // number, and the next communication follows on directly.
    EXPECT_EQ(runtime.GetCommunicationIndex(0), 0);
    EXPECT_EQ(runtime.GetCommunicationIndex(1), -1);
    EXPECT_EQ(runtime.GetCommunicationIndex(2), 1);
    ASSERT_NE(services.load.GetSet(), nullptr);
    const auto record = services.load.GetSet()->GetRecord();
    EXPECT_EQ(record->GetManagerNumber(2), 1);
    EXPECT_EQ(record->GetManagerNumber(1), kc::detail::Manager::NoCommunication);
    EXPECT_FALSE(access.GetCommunication(1));
    const kc::CommunicationProxy running = access.GetCommunication(0);
    const kc::CommunicationProxy refused = access.GetCommunication(2);
    ASSERT_TRUE(running);
    ASSERT_TRUE(refused);
    // PlcAccess is asked by project number and the manager by its own, so 2 on one side and 1 on
    // the other have to lead to the same object.
    EXPECT_EQ(running.Get(), kc::Manager::Instance().GetCommunication(0).Get());
    EXPECT_EQ(refused.Get(), kc::Manager::Instance().GetCommunication(1).Get());
    // Each created communication took its state tag.
    ASSERT_EQ(states->GetCount(), 2u);

    // The first answers from the server; the second fails with its connection error.
    DataModel::Data<uint16_t> first(0);
    DataModel::Data<uint16_t> second(0);
    ASSERT_TRUE(running.RegisterTag(HoldingRegister(10, &first)));
    ASSERT_TRUE(refused.RegisterTag(HoldingRegister(10, &second)));
    // The tags are registered before RegistrationFinished, and the communication is enabled last.
    // Enabling succeeds for the refusing port as well; the missing connection shows in the read.
    for (const kc::CommunicationProxy* proxy : {&running, &refused}) {
        proxy->RegistrationFinished();
        kc::Core::Command::EnableCommunication enable;
        ASSERT_TRUE(proxy->Execute(enable));
    }
    EXPECT_TRUE(running.PriorityReadSync({&first}));
    EXPECT_TRUE(states->GetStateValue(0).AsBool());
    EXPECT_FALSE(refused.PriorityReadSync({&second}));
    // The states are counted by created communication, so project communication 2 has state 1.
    EXPECT_FALSE(states->GetStateValue(1).AsBool());
    const auto message = kc::Manager::Instance().GetLastErrorMessage(true);
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->GetMessageW().empty());
}

} // namespace
