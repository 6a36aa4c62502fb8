/*
 * Connects web-server links to a daemon's link and checks the user counts that LinkUserCount
 * reports through its callback, which appends to a list under a mutex.
 */
#include <startup/LinkUserCount.h>

#include <h2h/Module.h>

#include <support/SystemMessageRecorder.h>
#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <mutex>

namespace {

using namespace std::chrono_literals;

// A daemon and web-server processes' links in one process: the count follows the processes
// that proved themselves, never a stranger.
TEST(LinkUserCount, CountsTheAuthenticatedWebServerProcesses)
{
    Halyard::Test::SystemMessageRecorder messages;
    H2H::ModuleHalyardDaemon daemon(0, H2H::LinkSettings{});
    auto count = Factory::LinkUserCount::Attach(*daemon.GetTransport());
    std::mutex lock;
    std::vector<std::uint32_t> seen;
    const std::uint32_t registration = count->RegisterUserCountCallback([&](std::uint32_t n) {
        std::lock_guard<std::mutex> guard(lock);
        seen.push_back(n);
    });
    auto Seen = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return seen;
    };
    daemon.GetRpcClient()->Start();

    const H2H::Credentials known = H2H::Hello::NewCredentials();
    daemon.AddPeer(known.id, known.secret);
    {
        // These credentials were never given to AddPeer, so this link must not raise the count
        // while it lives.
        H2H::ModuleHWS stranger(daemon.GetPort(), H2H::Hello::NewCredentials(),
                                H2H::LinkSettings{});
        auto web = std::make_unique<H2H::ModuleHWS>(daemon.GetPort(), known, H2H::LinkSettings{});
        web->GetRpcClient()->Start();
        // Waits for the number of reports, not of users: the first report is 1, the second, after
        // web is gone, is 0.
        ASSERT_TRUE(Halyard::Test::WaitFor([&] { return Seen().size() == 1; }, 20s));
        EXPECT_EQ(Seen(), std::vector<std::uint32_t>{1});
        web.reset();
        ASSERT_TRUE(Halyard::Test::WaitFor([&] { return Seen().size() == 2; }, 20s));
    }
    EXPECT_EQ(Seen(), (std::vector<std::uint32_t>{1, 0}));
    // The callback refers to seen and lock, which are destroyed before count and daemon, so it
    // must be removed first.
    count->UnregisterUserCountCallback(registration);
}

} // namespace
