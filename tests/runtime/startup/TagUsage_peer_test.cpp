// The tags a shown screen uses, in the normal runtime's project load against the libmodbus test
// server: a tag of a cyclic row follows its register while the screen's subscriptions announce it
// and is no longer polled once they withdraw it; a tag whose row is read at start-up only is not
// polled, and takes the register's value when the screen is shown (its read of all subscribed
// values) or read on request.
#include "LoadedRuntime.h"
#include "ProjectPeerFixture.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <ProjectWriter.h>

#include <kit/GUIObject.h>
#include <screens/ScreenSubscriptions.h>
#include <tags/PlcAccess.h>
#include <tags/TagUsageRegistry.h>
#include <tags/UpdateObserver.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <support/ModbusPeer.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Halyard::Test::LoadedRuntime;
using Halyard::Test::ServerProcess;

// Holding registers 30, 40 and 50. Tag 0: row read at start-up only (row flag bit 0); tag 1: the
// same row flags plus cyclic reading (bit 3); tag 2: cyclic too and used all the time (record
// flag bit 3), the test's witness that the communication has polled since a change.
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "CommunicationCount": "1"},
  "projectName": "Plant.prj",
  "tags": [
    {"type": "uint16", "flags": "4", "word8": "0", "word12": "4294967295"},
    {"type": "uint16", "flags": "4", "word8": "1", "word12": "4294967295"},
    {"type": "uint16", "flags": "12", "word8": "2", "word12": "4294967295"}
  ],
  "plc": {
    "areaNames": ["R"],
    "addresses": [
      {"words": ["0", "255", "1", "30"]},
      {"words": ["0", "255", "1", "40"]},
      {"words": ["0", "255", "1", "50"]}
    ],
    "tagRows": [
      {"nameId": "10", "cycle": "0", "flags": "1", "addresses": ["0"]},
      {"nameId": "11", "cycle": "0", "flags": "9", "addresses": ["1"]},
      {"nameId": "12", "cycle": "0", "flags": "9", "addresses": ["2"]}
    ]
  }
})";

class CountingObserver final : public Tag::UpdateObserver
{
public:
    void OnUpdate(DataModel::DataAbs*) override { ++updates; }
    int updates = 0;
};

class TagUsagePeerTest : public Halyard::Test::ProjectPeerTest
{
protected:
    void WriteProject(int port)
    {
        PrjTools::Description description = Halyard::Test::ParseOrFail(Description);
        description.texts["project"] = {
            {5, "C:\\data"}, {10, "OnDemand"}, {11, "Cyclic"}, {12, "Witness"}};
        ASSERT_NO_FATAL_FAILURE(WriteProjectFiles(description));
        Halyard::Test::WriteModbusCommIni(ProjectDir() + "appl/Comm.ini", port);
    }
    static Tag::Value* TagAt(std::uint32_t id) { return Tag::ValueManager::Instance()->Find(id); }
    // Two changes of the witness register seen in its tag: every tag still polled has been read
    // at least once since the call.
    static bool PollTwice(Halyard::Test::ServerClient& client, std::uint16_t base)
    {
        for (std::uint16_t value : {base, static_cast<std::uint16_t>(base + 1)}) {
            if (!client.Write(50, value) ||
                !RunQueueUntil([&] { return TagAt(2)->AsUInt16() == value; }))
                return false;
        }
        return true;
    }
};

TEST_F(TagUsagePeerTest, AShownScreenHasItsCyclicTagsPolledAndItsOtherTagsReadWhenShown)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    Halyard::Test::ServerClient client(server.Port());
    ASSERT_TRUE(client.IsConnected());
    for (const auto& [address, value] : {std::pair{30, 1}, {40, 2}, {50, 3}})
        ASSERT_TRUE(client.Write(address, static_cast<std::uint16_t>(value)));
    WriteProject(server.Port());

    {
        LoadedRuntime loaded;
        ASSERT_TRUE(loaded.Load(ProjectDir())) << ::testing::PrintToString(m_Messages.Texts());
        // The start-up read.
        ASSERT_TRUE(RunQueueUntil([] {
            return TagAt(0)->AsUInt16() == 1 && TagAt(1)->AsUInt16() == 2 &&
                   TagAt(2)->AsUInt16() == 3;
        })) << TagAt(0)->AsUInt16()
            << " " << TagAt(1)->AsUInt16() << " " << TagAt(2)->AsUInt16();
        // What the load announced goes to the communication with the first commit, which the
        // start screen's change makes. No screen uses the two tags yet: neither is polled.
        Tag::TagUsageRegistry::Instance().Commit();
        ASSERT_TRUE(client.Write(30, 11) && client.Write(40, 12));
        ASSERT_TRUE(PollTwice(client, 100));
        EXPECT_EQ(TagAt(0)->AsUInt16(), 1);
        EXPECT_EQ(TagAt(1)->AsUInt16(), 2);

        // A screen shows both: announced, committed as the root does after a change.
        CGUIObject screen(nullptr, CGUIRect(0, 0, 100, 100));
        CountingObserver observer;
        Tiller::Controls::Subscriptions subscriptions(&screen, nullptr, false);
        subscriptions.Add(TagAt(0), &observer);
        subscriptions.Add(TagAt(1), &observer);
        subscriptions.SubscribeAll();
        Tag::TagUsageRegistry::Instance().Commit();
        EXPECT_TRUE(RunQueueUntil([] { return TagAt(1)->AsUInt16() == 12; }))
            << TagAt(1)->AsUInt16();
        ASSERT_TRUE(client.Write(40, 13));
        EXPECT_TRUE(RunQueueUntil([] { return TagAt(1)->AsUInt16() == 13; }))
            << TagAt(1)->AsUInt16();
        // The start-up-only row is read when the screen is shown, not polled.
        ASSERT_TRUE(PollTwice(client, 200));
        EXPECT_EQ(TagAt(0)->AsUInt16(), 1);
        EXPECT_TRUE(subscriptions.ReadSubscribedValues());
        EXPECT_EQ(TagAt(0)->AsUInt16(), 11);
        ASSERT_TRUE(client.Write(30, 21));
        EXPECT_TRUE(Tag::PlcAccess::Instance().ReadValue(TagAt(0)));
        EXPECT_EQ(TagAt(0)->AsUInt16(), 21);

        // The screen is hidden: the cyclic tag is no longer polled.
        subscriptions.UnsubscribeAll();
        Tag::TagUsageRegistry::Instance().Commit();
        ASSERT_TRUE(PollTwice(client, 300));
        ASSERT_TRUE(client.Write(40, 14));
        ASSERT_TRUE(PollTwice(client, 400));
        EXPECT_EQ(TagAt(1)->AsUInt16(), 13);
        EXPECT_TRUE(m_Messages.Texts().empty()) << ::testing::PrintToString(m_Messages.Texts());
        subscriptions.Remove(TagAt(0), &observer);
        subscriptions.Remove(TagAt(1), &observer);
    }
}

} // namespace
