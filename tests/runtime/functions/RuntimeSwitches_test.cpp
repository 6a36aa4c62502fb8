// The switching functions through the runtime's table: what their value argument means, which
// internal tag, communication command, stored mask and event-log entry each call leaves.
#include "RuntimeFunctionsFixture.h"

#include <sf/ClockFunctions.h>
#include <sf/CommunicationFunctions.h>
#include <sf/TableBuilder.h>

#include <tags/InternalValues.h>

#include <gtest/gtest.h>

#include <thread>

#include <cstdint>
#include <string>
#include <vector>

using SF::Caller;

namespace {

using Strings = std::vector<std::string>;
namespace Id = Tag::InternalId;

class RuntimeSwitchesTest : public SFTest::RuntimeFunctionsFixture
{
protected:
    RuntimeSwitchesTest()
    {
        SF::detail::Permissions table;
        for (std::uint32_t id = 0; id < 0xFF00; ++id) {
            table.Insert(static_cast<std::uint16_t>(id), 0xFF);
        }
        m_Registry = std::make_unique<SF::SpecialFunctions>(&table);
        SF::detail::BuildTableHalyard(*m_Registry, &m_Runtime, nullptr, nullptr, {});
    }

    bool Run(std::uint16_t id, Caller caller, std::uint16_t value)
    {
        return m_Registry->Execute(id, {}, {}, caller, value);
    }

    std::unique_ptr<SF::SpecialFunctions> m_Registry;
};

TEST_F(RuntimeSwitchesTest, EachSwitchReadsItsValueAndLeavesItsTraces)
{
    struct Case
    {
        const char* what;
        std::uint16_t id;
        std::uint32_t tag;
        bool before;
        Caller caller;
        std::uint16_t value;
        bool after;
        Strings commands; // of communication `communication`
        std::uint8_t communication;
        Strings events;
    };
    const Case cases[] = {
        {"summer time toggled by a button",
         102,
         Id::SummerTime,
         true,
         Caller::Screen,
         0,
         false,
         {},
         0,
         {"<Switch Summer/Winter Time>"}},
        {"summer time to its own state",
         102,
         Id::SummerTime,
         true,
         Caller::Script,
         1,
         true,
         {},
         0,
         {}},
        {"summer time on by any value but 0",
         102,
         Id::SummerTime,
         false,
         Caller::Script,
         7,
         true,
         {},
         0,
         {"<Switch Summer/Winter Time>"}},
        {"12-hour clock logs nothing",
         101,
         Id::UsTimeFormat,
         false,
         Caller::Screen,
         0,
         true,
         {},
         0,
         {}},
        {"12-hour clock off by 0",
         101,
         Id::UsTimeFormat,
         true,
         Caller::Script,
         0,
         false,
         {},
         0,
         {}},
        {"quiet toggled by a button",
         2883,
         Id::CommunicationQuiet + 3,
         false,
         Caller::Screen,
         0,
         true,
         {"quiet on"},
         3,
         {"<Quiet On/Off on Connection>\t\t 3 (On)"}},
        {"quiet: only 1 means on",
         2880,
         Id::CommunicationQuiet + 0,
         true,
         Caller::Script,
         2,
         false,
         {"quiet off"},
         0,
         {"<Quiet On/Off on Connection>\t\t 0 (Off)"}},
        {"quiet on by 1",
         2887,
         Id::CommunicationQuiet + 7,
         false,
         Caller::Script,
         1,
         true,
         {"quiet on"},
         7,
         {"<Quiet On/Off on Connection>\t\t 7 (On)"}},
        {"communication off by a button",
         2817,
         Id::CommunicationActive + 1,
         true,
         Caller::Screen,
         0,
         false,
         {"off"},
         1,
         {"<Communication On/Off on Connection>\t\t 1 (Off)"}},
        {"communication off: only 1 means on",
         2819,
         Id::CommunicationActive + 3,
         true,
         Caller::Script,
         2,
         false,
         {"off"},
         3,
         {"<Communication On/Off on Connection>\t\t 3 (Off)"}},
        {"communication 4 on by 1",
         2850,
         Id::CommunicationActive + 4,
         false,
         Caller::Script,
         1,
         true,
         {"on"},
         4,
         {"<Communication On/Off on Connection>\t\t 4 (On)"}},
        {"persistent off by 0",
         2843,
         Id::CommunicationActive + 1,
         true,
         Caller::Script,
         0,
         false,
         {"off"},
         1,
         {"<Persistent on Connection>\t\t 1 (Off)"}},
        {"persistent on by a button",
         2849,
         Id::CommunicationActive + 7,
         false,
         Caller::Screen,
         0,
         true,
         {"on"},
         7,
         {"<Persistent on Connection>\t\t 7 (On)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Internal(c.tag).Set(c.before);
        TakeEvents();
        const std::size_t commandsBefore = m_Communications[c.communication]->Commands().size();

        EXPECT_TRUE(Run(c.id, c.caller, c.value));

        EXPECT_EQ(c.after, Internal(c.tag).AsBool());
        const Strings all = m_Communications[c.communication]->Commands();
        EXPECT_EQ(c.commands, Strings(all.begin() + static_cast<long>(commandsBefore), all.end()));
        EXPECT_EQ(c.events, TakeEvents());
    }
}

TEST_F(RuntimeSwitchesTest, ACommunicationThatThrowsFailsTheFunctionWithItsText)
{
    const std::string text = "CommunicationIndexFinder: Cannot find communication";
    m_Communications[0]->throws = text;
    Internal(Id::CommunicationActive + 0).Set(true);
    m_Messages.Clear();
    SF::SpecialFunctions::Completion none;
    EXPECT_FALSE(
        (SF::SetCommunicationOff{&m_Runtime, 0, 0})(2816, {}, {}, 0, Caller::Script, none));
    EXPECT_FALSE((SF::SetCommunicationQuiet{&m_Runtime, 0})(2880, {}, {}, 1, Caller::Script, none));
    EXPECT_FALSE((SF::ResetCounter{0})(2830, {}, {}, 0, Caller::Script, none));
    bool synced = false;
    SF::SpecialFunctions::Completion sync = [&] { synced = true; };
    EXPECT_FALSE((SF::StartSync{})(2874, {}, {}, 0, Caller::Script, sync));
    EXPECT_TRUE(synced) << "a start that failed completes at once";
    // The switch that did not happen leaves the communication's tag as it was.
    EXPECT_TRUE(Internal(Id::CommunicationActive + 0).AsBool());
    std::size_t thrown = 0;
    for (const auto& message : m_Messages.All()) {
        thrown += message.text == text;
        EXPECT_EQ(message.number, 1) << message.text;
    }
    EXPECT_EQ(thrown, 4u);
}

TEST_F(RuntimeSwitchesTest, TheMasksKeepTheStateAcrossARestart)
{
    // Communication.Off holds the bit of a communication switched off for good; the run-only
    // switch leaves it alone.
    m_Configuration->SetCommunicationOff(0);
    Internal(Id::CommunicationActive + 1).Set(true);
    EXPECT_TRUE(Run(2843, Caller::Script, 0));
    EXPECT_EQ(0x2u, m_Configuration->GetCommunicationOff());
    EXPECT_TRUE(Run(2816, Caller::Script, 0));
    EXPECT_EQ(0x2u, m_Configuration->GetCommunicationOff());
    EXPECT_TRUE(Run(2849, Caller::Script, 0));
    EXPECT_EQ(0x82u, m_Configuration->GetCommunicationOff());
    EXPECT_TRUE(Run(2849, Caller::Script, 1));
    EXPECT_EQ(0x2u, m_Configuration->GetCommunicationOff());

    // Communication.Quiet holds the bit of a communication that is not quiet.
    m_Configuration->SetCommunicationQuiet(0xFF);
    EXPECT_TRUE(Run(2883, Caller::Screen, 0));
    EXPECT_EQ(0xF7u, m_Configuration->GetCommunicationQuiet());
    EXPECT_TRUE(Run(2883, Caller::Screen, 0));
    EXPECT_EQ(0xFFu, m_Configuration->GetCommunicationQuiet());
    EXPECT_TRUE(Run(2885, Caller::Script, 1));

    // Summer time and the 12-hour clock are stored too.
    Internal(Id::SummerTime).Set(false);
    Internal(Id::UsTimeFormat).Set(false);
    EXPECT_TRUE(Run(102, Caller::Screen, 0));
    EXPECT_TRUE(Run(101, Caller::Script, 1));

    const auto reloaded = LoadConfiguration();
    EXPECT_EQ(0x2u, reloaded->GetCommunicationOff());
    EXPECT_EQ(0xDFu, reloaded->GetCommunicationQuiet());
    EXPECT_TRUE(reloaded->GetSummerTime());
    EXPECT_TRUE(reloaded->Get12HourClock());
}

TEST_F(RuntimeSwitchesTest, StartStopLogFollowsTheLoggingState)
{
    Tag::Value& active = *m_Runtime.GetUserLoggerActiveValue();
    HalyardLogServer& log = *HalyardLogServer::Instance();
    active.Set(std::uint8_t{1});
    EXPECT_TRUE(Run(4096, Caller::Screen, 0));
    EXPECT_FALSE(active.AsBool());
    EXPECT_FALSE(log.IsLogging());
    EXPECT_TRUE(Run(4096, Caller::Plc, 0)) << "the user logger's own call stops";
    EXPECT_FALSE(active.AsBool());
    EXPECT_TRUE(Run(4096, Caller::Script, 3));
    EXPECT_TRUE(active.AsBool());
    EXPECT_TRUE(log.IsLogging());
    EXPECT_TRUE(Run(4096, Caller::Screen, 0));
    EXPECT_FALSE(active.AsBool());
}

TEST_F(RuntimeSwitchesTest, ACommunicationThatDoesNotSwitchGivesFalseAfterTheBound)
{
    m_Communications[2]->answerSwitch = false;
    m_Configuration->SetCommunicationOff(0);
    Internal(Id::CommunicationActive + 2).Set(true);
    TakeEvents();
    const SF::SetCommunicationOff persistent{&m_Runtime, 2, 1, 20};
    SF::SpecialFunctions::Completion none;

    EXPECT_FALSE(persistent(2844, {}, {}, 0, Caller::Script, none));

    EXPECT_EQ(Strings{"off"}, m_Communications[2]->Commands());
    EXPECT_TRUE(Internal(Id::CommunicationActive + 2).AsBool()) << "the tag keeps the state";
    EXPECT_EQ(0u, m_Configuration->GetCommunicationOff()) << "no mask stored";
    EXPECT_EQ(Strings{}, TakeEvents());
    EXPECT_EQ(Strings{"Communication 2 could not be switched off"}, m_Messages.Texts());
}

TEST_F(RuntimeSwitchesTest, ACommunicationPastTheProjectsCountIsNotSwitched)
{
    m_Record = std::make_shared<Halyard::Test::SwitchingCommunicationRecord>();
    m_Record->Add(0);
    Tag::PlcAccess::Instance().SetCommunicationRecord(m_Record);
    Internal(Id::CommunicationActive + 5).Set(true);
    TakeEvents();
    EXPECT_TRUE(Run(2851, Caller::Screen, 0)) << "the dispatcher ran it";
    EXPECT_TRUE(Internal(Id::CommunicationActive + 5).AsBool());
    EXPECT_EQ(Strings{}, TakeEvents());
    EXPECT_EQ(Strings{"Communication 5 could not be switched off"}, m_Messages.Texts());
}

TEST_F(RuntimeSwitchesTest, WithoutItsInternalTagASwitchGivesFalse)
{
    Tag::ValueManager::Instance()->ClearBuckets();
    SF::SpecialFunctions::Completion none;
    EXPECT_FALSE(
        (SF::SetCommunicationOff{&m_Runtime, 1, 0})(2817, {}, {}, 0xFFFF, Caller::Screen, none));
    EXPECT_FALSE(
        (SF::SetCommunicationQuiet{&m_Runtime, 1})(2881, {}, {}, 0xFFFF, Caller::Screen, none));
    EXPECT_EQ(Strings{}, m_Communications[1]->Commands());
}

TEST_F(RuntimeSwitchesTest, StartSyncCompletesThePlcsCallOnTheGuiThreadOnceTheSyncIsDone)
{
    TakeEvents();
    int completions = 0;
    std::thread::id completedOn;
    const auto completion = [&] {
        ++completions;
        completedOn = std::this_thread::get_id();
    };
    EXPECT_TRUE(
        m_Registry->ExecuteFromPlc(2874, SF::Param::FromValue(9, 0x302), {}, 0, completion));
    EXPECT_EQ(0, completions) << "not when the function returns";
    EXPECT_EQ(Strings{"sync"}, m_Communications[2]->Commands());
    EXPECT_EQ(Strings{"<Start Sync to Connection>\t\t 2"}, TakeEvents());

    std::thread([&] { m_Communications[2]->FinishSync(true); }).join();
    EXPECT_EQ(0, completions) << "the communication's thread only posts it";
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(1, completions);
    EXPECT_EQ(std::this_thread::get_id(), completedOn);

    // Refused starts complete at once, so that the PLC's handshake ends.
    EXPECT_FALSE(m_Registry->ExecuteFromPlc(2874, SF::Param::FromValue(9, 9), {}, 0, completion));
    EXPECT_EQ(2, completions);
    EXPECT_EQ(Strings{}, TakeEvents());
    m_Communications[4]->acceptSync = false;
    EXPECT_FALSE(m_Registry->ExecuteFromPlc(2874, SF::Param::FromValue(9, 4), {}, 0, completion));
    EXPECT_EQ(3, completions);
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(3, completions);
}

TEST_F(RuntimeSwitchesTest, TheWindowFrameFollowsItsSwitchAndIsStored)
{
    std::vector<bool> shown;
    const SF::WindowFrame frame{&m_Runtime, [&](bool visible) { shown.push_back(visible); }};
    Tag::Value& state = *m_Runtime.GetWindowFrameVisibleValue();
    SF::SpecialFunctions::Completion none;
    state.Set(std::uint8_t{0});
    EXPECT_TRUE(frame(164, {}, {}, 0xFFFF, Caller::Screen, none));
    EXPECT_TRUE(state.AsBool());
    EXPECT_TRUE(frame(164, {}, {}, 5, Caller::Script, none)) << "already shown: nothing";
    EXPECT_TRUE(frame(164, {}, {}, 0, Caller::Script, none));
    EXPECT_FALSE(state.AsBool());
    EXPECT_EQ((std::vector<bool>{true, false}), shown);
    EXPECT_FALSE(LoadConfiguration()->GetWindowFrameVisible());
    EXPECT_TRUE(Run(164, Caller::Screen, 0)) << "the table's entry, without a window";
    EXPECT_TRUE(state.AsBool());
    EXPECT_TRUE(LoadConfiguration()->GetWindowFrameVisible());
}

} // namespace
