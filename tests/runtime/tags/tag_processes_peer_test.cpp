// The tag exchange between real processes: h2h_peer as the web daemon and as its web-server
// processes, over the shared test project.
#include <h2h/Hello.h>

#include <support/PipedChild.h>
#include <support/SharedTagProject.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Halyard::Test::PipedChild;
using namespace Halyard::Test::SharedTags;
using namespace std::chrono_literals;

std::uint16_t PortOf(PipedChild& peer)
{
    auto ready = peer.WaitFor("ready ");
    return ready ? static_cast<std::uint16_t>(std::stoi(ready->substr(6))) : 0;
}

// Asks until the value reads as expected; false after the time.
bool ValueBecomes(PipedChild& peer, std::uint32_t id, const std::string& text,
                  std::chrono::seconds limit = 20s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::string expected = "value " + std::to_string(id) + " " + text;
    while (std::chrono::steady_clock::now() < deadline) {
        peer.Send("value " + std::to_string(id));
        const auto line = peer.WaitFor("value ");
        if (line && *line == expected) {
            return true;
        }
    }
    return false;
}

class TagProcesses : public testing::Test
{
protected:
    // The daemon's link, with its tag side when tags is set.
    void StartDaemon(bool tags)
    {
        daemon =
            std::make_unique<PipedChild>(H2H_PEER_PATH, std::vector<std::string>{"server", "0"});
        port = PortOf(*daemon);
        ASSERT_NE(port, 0);
        if (tags) {
            daemon->Send("tags daemon");
            ASSERT_TRUE(daemon->WaitFor("tags ready"));
        } else {
            daemon->Send("start");
            ASSERT_TRUE(daemon->WaitFor("started"));
        }
    }

    std::unique_ptr<PipedChild> StartWebServer(const std::string& timeoutMs = "1000")
    {
        const H2H::Credentials credentials = H2H::Hello::NewCredentials();
        daemon->Send("peer " + H2H::Hello::IdText(credentials.id) + " " +
                     H2H::Hello::SecretText(credentials.secret));
        EXPECT_TRUE(daemon->WaitFor("peer added"));
        auto peer = std::make_unique<PipedChild>(
            H2H_PEER_PATH, std::vector<std::string>{"client", std::to_string(port)},
            std::vector<std::string>{"HALYARD_HWS_ID=" + H2H::Hello::IdText(credentials.id),
                                     "HALYARD_H2H_SECRET=" +
                                         H2H::Hello::SecretText(credentials.secret)});
        EXPECT_NE(PortOf(*peer), 0);
        peer->Send("timeout " + timeoutMs);
        peer->Send("tags hws");
        return peer;
    }

    std::unique_ptr<PipedChild> daemon;
    std::uint16_t port = 0;
};

TEST_F(TagProcesses, ChangesAndAssignmentsReachEveryProcess)
{
    StartDaemon(true);
    daemon->Send("set " + std::to_string(Text) + " start");
    ASSERT_TRUE(daemon->WaitFor("set "));
    auto first = StartWebServer();
    ASSERT_TRUE(first->WaitFor("tags synced"));
    auto second = StartWebServer();
    ASSERT_TRUE(second->WaitFor("tags synced"));
    // The start-up read.
    EXPECT_TRUE(ValueBecomes(*first, Text, "start"));

    // A change in one web-server process reaches the daemon and the other one.
    first->Send("set " + std::to_string(Int16) + " 4660");
    EXPECT_TRUE(ValueBecomes(*second, Int16, "4660"));
    EXPECT_TRUE(ValueBecomes(*daemon, Int16, "4660"));
    // A change in the daemon reaches both.
    daemon->Send("set " + std::to_string(Int32) + " -2");
    EXPECT_TRUE(ValueBecomes(*first, Int32, "-2"));
    EXPECT_TRUE(ValueBecomes(*second, Int32, "-2"));
    // A local tag stays where it was set.
    first->Send("set " + std::to_string(LocalInt16) + " 9");
    ASSERT_TRUE(first->WaitFor("set "));
    // What the first process sends after it arrives after it: the local tag would have come first.
    first->Send("set " + std::to_string(Int16) + " 1");
    EXPECT_TRUE(ValueBecomes(*second, Int16, "1"));
    EXPECT_TRUE(ValueBecomes(*daemon, LocalInt16, "0"));
    EXPECT_TRUE(ValueBecomes(*second, LocalInt16, "0"));

    // An assignment goes through the daemon and comes back to both.
    second->Send("assign " + std::to_string(Int32) + " 77");
    EXPECT_EQ(second->WaitFor("assign "), "assign 1");
    EXPECT_TRUE(ValueBecomes(*daemon, Int32, "77"));
    EXPECT_TRUE(ValueBecomes(*first, Int32, "77"));
    EXPECT_TRUE(ValueBecomes(*second, Int32, "77"));

    // With the daemon gone the assign fails at once and changes nothing.
    daemon->Send("quit");
    EXPECT_EQ(daemon->Finish(), 0);
    ASSERT_TRUE(first->WaitFor("close "));
    const auto start = std::chrono::steady_clock::now();
    first->Send("assign " + std::to_string(Int32) + " 5");
    EXPECT_EQ(first->WaitFor("assign "), "assign 0");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(ValueBecomes(*first, Int32, "77"));
    first->Send("quit");
    second->Send("quit");
    EXPECT_EQ(first->Finish(), 0);
    EXPECT_EQ(second->Finish(), 0);
}

TEST_F(TagProcesses, AWebServerWhoseDaemonDoesNotAnswerTheStartUpReadStops)
{
    StartDaemon(false);
    auto peer = StartWebServer("200");
    EXPECT_EQ(peer->WaitFor("shutdown "), "shutdown sync tags from daemon failed");
    peer->Send("quit");
    EXPECT_EQ(peer->Finish(), 0);
    daemon->Send("quit");
    EXPECT_EQ(daemon->Finish(), 0);
}

} // namespace
