// The demo project on two PLCs, started again and again in halyard (headless): its Level tag
// lies on both with the keep-in-step flag, communication 0 its master and communication 1 the
// slave, and both read it cyclically while the start screen shows it. Every start must leave both
// PLCs with the master's value, never the slave's.
#include "DemoProjectCopy.h"
#include "LauncherFixture.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/ModbusPeer.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

namespace {

using Halyard::Test::ProgramRun;
using Halyard::Test::ServerClient;
using Halyard::Test::ServerProcess;

constexpr int Starts = 20;
constexpr int LevelRegister = 6; // holding register of the demo's Level tag (tag 5, row 5)
constexpr std::uint16_t MasterValue = 140;
constexpr std::uint16_t SlaveValue = 540;

class TwoPlcsTest : public Halyard::Test::LauncherFixture
{
protected:
    // The demo with its Level row on both communications and the limits widened, so that the
    // values of both PLCs lie within them.
    void WriteTwoPlcProject(int masterPort, int slavePort)
    {
        ASSERT_TRUE(Halyard::Test::CopyDemoProject(ProjectDir(), masterPort));
        std::ifstream in(HALYARD_DEMO_SOURCE "/project.json");
        PrjTools::Description description = Halyard::Test::ParseOrFail(
            std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        description.header["CommunicationCount"] = 2;
        ASSERT_GT(description.plc.rows.size(), 5u);
        PrjTools::TagRowEntry& level = description.plc.rows[5];
        ASSERT_EQ(level.flags, 43) << "the demo's Level row is no longer read, synced and written";
        level.addresses[1] = level.addresses[0];
        description.tags.at(5).numeric.maximum = 1000;
        description.tags.at(5).numeric.highLimit = 900;
        std::string error;
        ASSERT_TRUE(PrjTools::WriteProject(description, m_Dir.File("project"), error)) << error;
        std::ofstream(ProjectDir() + "appl/Comm.ini")
            << Halyard::Test::ModbusCommSection(0, masterPort)
            << Halyard::Test::ModbusCommSection(1, slavePort);
    }
};

TEST_F(TwoPlcsTest, EveryStartLeavesBothPlcsWithTheMastersValue)
{
    ServerProcess master({"--port", "0"});
    ServerProcess slave({"--port", "0"});
    ASSERT_TRUE(master.IsReady() && slave.IsReady()) << "the libmodbus test servers did not start";
    ASSERT_NO_FATAL_FAILURE(WriteTwoPlcProject(master.Port(), slave.Port()));
    ServerClient masterClient(master.Port());
    ServerClient slaveClient(slave.Port());
    ASSERT_TRUE(masterClient.IsConnected() && slaveClient.IsConnected());

    int kept = 0;
    for (int start = 1; start <= Starts; ++start) {
        ASSERT_TRUE(masterClient.Write(LevelRegister, MasterValue) &&
                    slaveClient.Write(LevelRegister, SlaveValue));
        const std::string log = m_Dir.File("log-" + std::to_string(start));
        ProgramRun run = StartProject(log);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(WaitForStart(log)) << run.Output();
        const bool synced =
            Halyard::Test::WaitFor([&] { return slaveClient.Read(LevelRegister) == MasterValue; },
                                   std::chrono::seconds(30));
        // Both keep reading cyclically for a while: nothing may carry one PLC's value into the
        // other afterwards.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const int masterEnd = masterClient.Read(LevelRegister);
        const int slaveEnd = slaveClient.Read(LevelRegister);
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(), 0) << run.Output();
        EXPECT_TRUE(synced) << "start " << start << ": the slave never got the master's value";
        EXPECT_EQ(masterEnd, MasterValue) << "start " << start;
        EXPECT_EQ(slaveEnd, MasterValue) << "start " << start;
        kept += synced && masterEnd == MasterValue && slaveEnd == MasterValue ? 1 : 0;
    }
    std::cout << "two PLCs: " << kept << " of " << Starts
              << " starts ended with the master's value on both\n";
    RecordProperty("starts_kept", kept);
}

} // namespace
