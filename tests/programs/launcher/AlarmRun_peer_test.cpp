// Alarms end to end: halyard headless on a project whose two alarm tags are coils of the libmodbus
// test server. The test sets and clears the coils on the server as a PLC would; the records reach
// the alarm ring (read back with the alarmring tool) and the event log. A pending alarm survives a
// SIGKILL: the restarted runtime takes its came state from the ring and writes nothing to the PLC.
#include "AlarmRingTool.h"
#include "LauncherFixture.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/ModbusPeer.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::ProgramRun;
using Halyard::Test::RingRecord;
using Halyard::Test::ServerClient;
using Halyard::Test::ServerProcess;

// Alarm 1 (tag 0, coil 3) is logged and persistent, alarm 2 (tag 1, coil 4) only logged. Each tag
// is bound to the PLC (record flag bit 2) through its own row on the coil area "M", read at the
// start and all the time (row flags bits 0 and 3).
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "CommunicationCount": "1",
             "DisplayWidth": "320", "DisplayHeight": "240", "AlarmServiceSetting": "100",
             "UserLoggerEnabled": "1", "UserLoggerRecordsPerFile": "1000",
             "UserLoggerFileCount": "10", "UserLoggerDirectoryTextId": "6"},
  "projectName": "Plant.prj",
  "tags": [
    {"type": "alarm", "flags": "4", "word8": "0", "word12": "4294967295",
     "alarmNumber": "1", "alarmRef": "20", "alarmFlags": "5"},
    {"type": "alarm", "flags": "4", "word8": "1", "word12": "4294967295",
     "alarmNumber": "2", "alarmRef": "21", "alarmFlags": "1"}
  ],
  "plc": {
    "areaNames": ["M"],
    "addresses": [
      {"words": ["0", "255", "1", "3"]},
      {"words": ["0", "255", "1", "4"]}
    ],
    "tagRows": [
      {"nameId": "10", "cycle": "1", "flags": "9", "addresses": ["0"]},
      {"nameId": "11", "cycle": "1", "flags": "9", "addresses": ["1"]}
    ]
  }
})";

constexpr int CoilOne = 3;
constexpr int CoilTwo = 4;

class AlarmRunTest : public Halyard::Test::LauncherFixture
{
protected:
    void WriteAlarmProject(int port)
    {
        ASSERT_NO_FATAL_FAILURE(WriteProjectFrom(Description, {}, {{3, "start.mgf", 0, 0}},
                                                 {{6, "C:\\logs"},
                                                  {10, "Alarm1"},
                                                  {11, "Alarm2"},
                                                  {20, "Pump overload"},
                                                  {21, "Door open"}}));
        ASSERT_NO_FATAL_FAILURE(WriteScreen("start.mgf"));
        Halyard::Test::WriteModbusCommIni(ProjectDir() + "appl/Comm.ini", port);
    }

    // The records of the ring below the data directory, oldest first.
    std::vector<RingRecord> Ring() const
    {
        return Halyard::Test::ReadAlarmRing(m_Dir.File("data"));
    }

    // Every line of every file below the log directory; the files are UTF-16LE, the texts here
    // ASCII.
    std::string EventLog() const
    {
        std::string all;
        const std::string folder = m_Dir.File("c") + "/logs";
        if (!std::filesystem::is_directory(folder)) {
            return all;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                const std::string bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
                for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
                    if (bytes[i + 1] == '\0' && bytes[i] != '\0') {
                        all += bytes[i];
                    }
                }
            }
        }
        return all;
    }

    static bool WaitUntil(const std::function<bool()>& condition)
    {
        return Halyard::Test::WaitFor(condition, std::chrono::seconds(20));
    }
};

TEST_F(AlarmRunTest, ThePlcsAlarmsReachTheRingAndTheLogAndSurviveAKill)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ServerClient plc(server.Port());
    ASSERT_TRUE(plc.IsConnected());
    ASSERT_NO_FATAL_FAILURE(WriteAlarmProject(server.Port()));

    {
        ProgramRun run = StartProject(m_Dir.File("first.log"));
        ASSERT_TRUE(WaitForStart(m_Dir.File("first.log"))) << run.Output();
        // Both alarms come, the second goes again; the first stays pending. Only the persistent
        // alarm's records go into the ring; the event log takes every transition of both.
        ASSERT_TRUE(plc.WriteCoil(CoilOne, true));
        ASSERT_TRUE(plc.WriteCoil(CoilTwo, true));
        ASSERT_TRUE(WaitUntil([&] { return !Ring().empty(); })) << run.Output();
        ASSERT_TRUE(WaitUntil([&] { return EventLog().find("Door open") != std::string::npos; }))
            << EventLog();
        ASSERT_TRUE(plc.WriteCoil(CoilTwo, false));
        ASSERT_TRUE(WaitUntil([&] {
            const std::string log = EventLog();
            return log.find("Door open") != log.rfind("Door open");
        })) << EventLog();
        EXPECT_NE(EventLog().find("Pump overload"), std::string::npos) << EventLog();
        run.Signal(SIGKILL);
        EXPECT_EQ(run.Wait(), 128 + SIGKILL);
    }
    const std::vector<RingRecord> beforeRestart = Ring();
    EXPECT_EQ(beforeRestart, (std::vector<RingRecord>{{0, '1'}}));

    // While the runtime is down the PLC clears the alarm. The restarted runtime takes the came
    // state from the ring, so it sees the alarm go (a fresh false would give no record at all);
    // restoring the state writes nothing to the coil.
    ASSERT_TRUE(plc.WriteCoil(CoilOne, false));
    {
        ProgramRun run = StartProject(m_Dir.File("second.log"));
        ASSERT_TRUE(WaitForStart(m_Dir.File("second.log"))) << run.Output();
        ASSERT_TRUE(WaitUntil([&] { return Ring().size() >= 2; }))
            << ::testing::PrintToString(Ring()) << run.Output();
        EXPECT_EQ(Ring(), (std::vector<RingRecord>{{0, '1'}, {0, '0'}}));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(plc.ReadCoil(CoilOne), 0);
        EXPECT_EQ(plc.ReadCoil(CoilTwo), 0);
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(), 0) << run.Output();
    }
    EXPECT_EQ(Ring().size(), 2u) << ::testing::PrintToString(Ring());
}

// Without a screen that can be shown the alarms are still watched: the PLC's alarm reaches the
// event log.
TEST_F(AlarmRunTest, AlarmsAreWatchedWhenNoScreenCanBeShown)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    ServerClient plc(server.Port());
    ASSERT_TRUE(plc.IsConnected());
    ASSERT_NO_FATAL_FAILURE(WriteAlarmProject(server.Port()));
    std::filesystem::remove(ScreenDir() + "start.mgf");

    const std::string log = m_Dir.File("run.log");
    ProgramRun run = StartProject(log);
    ASSERT_TRUE(WaitForStart(log)) << run.Output();
    ASSERT_NE(ReadText(log).find("The start screen could not be shown"), std::string::npos)
        << ReadText(log);
    ASSERT_TRUE(plc.WriteCoil(CoilOne, true));
    EXPECT_TRUE(WaitUntil([&] { return EventLog().find("Pump overload") != std::string::npos; }))
        << EventLog();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
}

// The PLC goes away: the communication keeps trying to connect and reports the failures; ending
// the program then stops the communication before the tags it reports into are gone.
TEST_F(AlarmRunTest, ARunWhosePlcIsGoneEndsCleanly)
{
    auto server = std::make_unique<ServerProcess>(std::vector<std::string>{"--port", "0"});
    ASSERT_TRUE(server->IsReady()) << "the libmodbus test server did not start";
    ASSERT_NO_FATAL_FAILURE(WriteAlarmProject(server->Port()));

    const std::string log = m_Dir.File("run.log");
    ProgramRun run = StartProject(log);
    ASSERT_TRUE(WaitForStart(log)) << run.Output();
    server.reset();
    EXPECT_TRUE(WaitUntil([&] {
        return ReadText(log).find("Communication disturbed") != std::string::npos;
    })) << ReadText(log);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
}

} // namespace
