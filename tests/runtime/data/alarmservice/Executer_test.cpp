/*
 * Runs requests through the executer and tag changes through ServiceHalyard, each over a real
 * backend and history, and checks what reaches the sender. The sender turns every call into a
 * short string, so a test compares a whole sequence and thereby its order. The executer tests
 * share one backend with a single active alarm, and a memory stub decides whether a reload
 * succeeds. The service test owns its objects in an inner block, so that the calls made at
 * destruction are recorded too.
 */
#include <alarmservice/ServiceHalyard.h>

#include <alarms/FlashHistory.h>
#include <alarms/History.h>
#include <alarms/RpcHalyard.h>

#include <support/AlarmTags.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Halyard::Test::AlarmTags;
using Strings = std::vector<std::string>;

// Each send and reply reports Sent, so these tests follow the paths on which the connection
// accepts everything.
class RecordingSender final : public ::Alarm::RpcHalyardAbs
{
public:
    void SetHandler(std::shared_ptr<H2H::ServiceHandlerAbs>) override
    {
        calls.push_back("SetHandler");
    }
    void Stop() override { calls.push_back("Stop"); }
    Result SendEntry(const ::Alarm::Alarm& record) override
    {
        calls.push_back("SendEntry " + std::to_string(record.GetId()));
        return Sent;
    }
    Result SendContainer(const ::Alarm::AlarmContainer& container) override
    {
        calls.push_back("SendContainer " + std::to_string(container.GetCount()));
        return Sent;
    }
    Result ReplyList(std::uint32_t connection, std::uint32_t token, std::uint8_t result,
                     const ::Alarm::PackedAlarmList&) override
    {
        // The label puts the connection before the token, while the executer's requests take the
        // token first: UpdateStatusTags(7, 3) is recorded as "Reply 3/7 1".
        calls.push_back("ReplyList " + std::to_string(connection) + "/" + std::to_string(token) +
                        " " + std::to_string(result));
        return Sent;
    }
    Result Reply(std::uint32_t connection, std::uint32_t token, std::uint8_t result) override
    {
        calls.push_back("Reply " + std::to_string(connection) + "/" + std::to_string(token) + " " +
                        std::to_string(result));
        return Sent;
    }
    Strings Take()
    {
        // The swap leaves the list empty, so each check sees just the calls made since the
        // previous one.
        Strings taken;
        taken.swap(calls);
        return taken;
    }
    Strings calls;
};

// A history memory whose load can be made to fail.
class Memory final : public ::Alarm::FlashHistoryAbs
{
public:
    bool Load(::Alarm::AlarmContainer&) override { return !failLoad; }
    bool Append(const ::Alarm::Alarm&, ::Alarm::AlarmContainer&, const ::Alarm::PendingTable&,
                std::int32_t& historyIndex, ::Alarm::AlarmContainer&) override
    {
        // Nothing is stored, yet the call succeeds; the index is written as -1 so that the caller
        // doesn't read a value left over from before.
        historyIndex = -1;
        return true;
    }
    bool EraseAll() override { return true; }
    void ClearHistory(const ::Alarm::PendingTable&, const std::vector<std::uint8_t>&) override {}
    void InvalidateEntry(std::int32_t) override {}
    void ClearSystemHistory() override {}
    void SetDefinitionCount(std::uint32_t) override {}
    // Read at each Load, so a test can flip it between two requests on the same backend.
    bool failLoad = false;
};

class ExecuterTest : public testing::Test
{
public:
    ExecuterTest()
    {
        m_Tags.Define(1, false, false);
        // State 2 is the came state. With no gone record after it the alarm stays active, which is
        // why the cases below keep counting one record.
        m_Backend->AddEntry(::Alarm::Alarm(m_Tags[1], 100, 2));
    }

    // Members are initialised in this order: the backend takes the tags and the memory, and the
    // executer takes the backend and the sender, so each must be declared after what it uses.
    AlarmTags m_Tags{4};
    std::shared_ptr<Memory> m_Memory = std::make_shared<Memory>();
    std::shared_ptr<::Alarm::ServiceBackend> m_Backend = std::make_shared<::Alarm::ServiceBackend>(
        std::make_shared<::Alarm::History>(m_Memory, 4, 10), nullptr, m_Tags.Pool(),
        AlarmTags::FirstId, false, nullptr, nullptr);
    std::shared_ptr<RecordingSender> m_Sender = std::make_shared<RecordingSender>();
    ::Alarm::RpcServiceHandlerHalyardExecuter m_Executer{m_Backend, m_Sender, AlarmTags::FirstId};
};

// The order of reply and container differs by request and is part of the expectation. Clearing by
// mask and loading reply first and then send the container; clearing the system or the whole
// history sends the container first. Updating the status tags only replies.
TEST_F(ExecuterTest, EachRequestRepliesAndSendsInItsOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(ExecuterTest&)> request;
        Strings calls;
    };
    // The active alarm's record stays through every clear and reload.
    const Case cases[] = {
        {"update status tags",
         [](ExecuterTest& t) { t.m_Executer.UpdateStatusTags(7, 3); },
         {"Reply 3/7 1"}},
        {"clear in mask",
         [](ExecuterTest& t) { t.m_Executer.ClearHistoryInMask(7, 3, {0x02}); },
         {"Reply 3/7 1", "SendContainer 1"}},
        {"load",
         [](ExecuterTest& t) { t.m_Executer.LoadHistory(7, 3, true); },
         {"Reply 3/7 1", "SendContainer 1"}},
        {"load fails",
         [](ExecuterTest& t) {
             // A failed load changes the reply's result to 0, but the container is still sent. The
             // flag is reset because the following cases use the same memory.
             t.m_Memory->failLoad = true;
             t.m_Executer.LoadHistory(7, 3, false);
             t.m_Memory->failLoad = false;
         },
         {"Reply 3/7 0", "SendContainer 1"}},
        {"clear system",
         [](ExecuterTest& t) { t.m_Executer.ClearSystemHistory(7, 3); },
         {"SendContainer 1", "Reply 3/7 1"}},
        {"clear all",
         [](ExecuterTest& t) { t.m_Executer.ClearAllHistory(7, 3); },
         {"SendContainer 1", "Reply 3/7 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.request(*this);
        EXPECT_EQ(m_Sender->Take(), c.calls);
    }
}

// The repeated came at 101 adds no record, so two entries are sent for three changes. Clearing
// with an empty mask keeps both records, hence "SendContainer 2". "Stop" comes from the end of the
// inner block, where the service is destroyed while the test still holds the sender.
TEST(ServiceHalyardTest, TheSenderGetsEachNewRecordAndIsStoppedFirst)
{
    AlarmTags tags{4};
    tags.Define(1, false, false);
    auto sender = std::make_shared<RecordingSender>();
    {
        auto backend = std::make_shared<::Alarm::ServiceBackend>(
            std::make_shared<::Alarm::History>(std::make_shared<::Alarm::FlashHistoryNull>(), 4,
                                               10),
            nullptr, tags.Pool(), AlarmTags::FirstId, false, nullptr, nullptr);
        ::Alarm::ServiceHalyard service(backend, nullptr, sender);
        service.OnAlarmTagChanged(tags[1], true, 100);
        service.OnAlarmTagChanged(tags[1], true, 101); // adds nothing: nothing sent
        service.OnAlarmTagChanged(tags[1], false, 102);
        service.ClearHistoryInMask({});
    }
    EXPECT_EQ(sender->Take(), (Strings{"SendEntry 1", "SendEntry 1", "SendContainer 2", "Stop"}));
}

} // namespace
