// The loaded plug-in's RTU and ASCII communications over a socat pty pair: RTU against the
// libmodbus and the pymodbus servers, ASCII against pymodbus (libmodbus has no ASCII server).
#include "Bags.h"
#include "ServerProcess.h"

#include <support/CiCheck.h>

#include <PtyPair.h>

#include <core/command/Commands.h>
#include <core/tag/SpecialTag.h>

#include <datamodel/Data.h>
#include <manager/Manager.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace Halyard::Test;

// One server and framing combination. The name is used both for the connection bag and as the
// test's name suffix, so it must be unique and keep to characters gtest allows.
struct LineRow
{
    const char* name;
    bool pymodbus;
    bool ascii;
};

class ModbusSerialPeerTest : public ::testing::TestWithParam<LineRow>
{
};

TEST_P(ModbusSerialPeerTest, WritesAndReadsOverASerialLine)
{
    const LineRow& row = GetParam();
    if (row.pymodbus) {
        // An empty string means the server can run; the check comes before any pty or process is
        // created.
        if (const std::string missing = ServerProcess::PyModbusMissing(); !missing.empty()) {
            HALYARD_MISSING_PEER("no pymodbus server: " + missing);
        }
    }
    // Declared before the server, so on leaving the test the server process is stopped first and
    // the pty pair goes last.
    PtyPair pty;
    ASSERT_TRUE(pty.IsReady());
    const std::string registry = pty.Dir().File("registry.ini");
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the communication is created. COM1 leads to end B, while the server gets end A.
    std::ofstream(registry) << "[Serial]\nCOM1=" << pty.PortB() << "\n";
    ::setenv("HALYARD_REGISTRY", registry.c_str(), 1);
    ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1);

    const std::vector<std::string> arguments{row.ascii ? "--ascii" : "--rtu", pty.PortA()};
    auto server = row.pymodbus ? ServerProcess::PyModbus(arguments)
                               : std::make_unique<ServerProcess>(arguments);
    ASSERT_TRUE(server->IsReady());

    // The two halves differ, so swapped words would read back as 0x0001CAFE and fail the
    // comparison.
    DataModel::Data<unsigned int> out(0xCAFE0001u);
    DataModel::Data<unsigned int> in(0);
    DataModel::Data<uint16_t> input(0);
    DataModel::Data<bool> coilOut(true);
    DataModel::Data<bool> coilIn(false);
    DataModel::Data<bool> discrete(false);
    // All tag variables live outside the inner block, so they still exist when the communication
    // is closed.
    DataModel::Data<bool> state(false);

    kc::Core::ConnectionProperties bag = SerialBag(row.name);
    bag.Set("LibraryPath", std::string("DRV.Modbus.dll"));
    bag.Set("CommunicationID", row.ascii ? AsciiType : RtuType);
    const int index = kc::Manager::Instance().CreateCommunication(bag);
    ASSERT_NE(index, kc::detail::Manager::NoCommunication);
    {
        // The inner block ends the proxy's life before CloseCommunication is called.
        kc::CommunicationProxy comm = kc::Manager::Instance().GetCommunication(index);
        comm.RegisterTag(kc::Core::Tag::Special::CommunicationStateTag(&state));
        ASSERT_TRUE(comm.RegisterTag(Simple('R', 20, &out)));
        // A second tag on the same address as out: in starts at 0, so it can only become
        // 0xCAFE0001 through the read. coilOut and coilIn are paired the same way.
        ASSERT_TRUE(comm.RegisterTag(Simple('R', 20, &in)));
        ASSERT_TRUE(comm.RegisterTag(Simple('W', 9, &input)));
        ASSERT_TRUE(comm.RegisterTag(Simple('M', 3, &coilOut)));
        ASSERT_TRUE(comm.RegisterTag(Simple('M', 3, &coilIn)));
        ASSERT_TRUE(comm.RegisterTag(Simple('X', 5, &discrete)));
        // Comes after the last RegisterTag and before the enable command, the same order
        // Communication::Start keeps.
        comm.RegistrationFinished();
        kc::Core::Command::EnableCommunication enable;
        ASSERT_TRUE(comm.Execute(enable));
        enable.result->Get();
        // The write has to come first, since the read below expects its values at R 20 and M 3.
        EXPECT_TRUE(comm.PriorityWriteSync({&out, &coilOut}));
        EXPECT_TRUE(comm.PriorityReadSync({&in, &input, &coilIn, &discrete}));
        EXPECT_EQ(in.GetValue(), 0xCAFE0001u);
        // The test never writes W 9 or X 5, so the 9 and the true must come from the server's own
        // data.
        EXPECT_EQ(input.GetValue(), 9);
        EXPECT_TRUE(coilIn.GetValue());
        EXPECT_TRUE(discrete.GetValue());
        EXPECT_TRUE(state.GetValue());
    }
    kc::Manager::Instance().CloseCommunication(index);
}

INSTANTIATE_TEST_SUITE_P(Lines, ModbusSerialPeerTest,
                         ::testing::Values(LineRow{"LibModbusRtu", false, false},
                                           LineRow{"PyModbusRtu", true, false},
                                           LineRow{"PyModbusAscii", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
