#include "ManagerFixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::FakeProbe;
using Halyard::Test::ManagerTest;

bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(ManagerTest, ProxiesWorkFromManyThreadsWhileCommunicationsAreClosed)
{
    constexpr int Communications = 3;
    std::vector<std::shared_ptr<FakeProbe>> probes;
    for (int i = 0; i < Communications; ++i) {
        probes.push_back(std::make_shared<FakeProbe>());
        ASSERT_EQ(Comms().CreateCommunication(FakeProperties(probes.back())), i) << LastErrorText();
    }
    auto callsSoFar = [&] {
        int calls = 0;
        for (const auto& probe : probes) {
            calls += probe->calls;
        }
        return calls;
    };

    std::atomic<bool> stop{false};
    std::atomic<int> issued{0};
    std::atomic<int> completed{0};
    std::atomic<int> twice{0};
    auto useProxy = [&](const kc::CommunicationProxy& proxy) {
        proxy.PriorityReadSync({});
        proxy.isCommunicationEnabled();
        ++issued;
        auto once = std::make_shared<std::atomic<bool>>(false);
        proxy.PriorityReadAsync({}, [&, once](bool) {
            if (once->exchange(true)) {
                ++twice;
            }
            ++completed;
        });
    };

    std::vector<std::thread> threads;
    // Fetch fresh proxies by index, as the runtime does for every call.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            while (!stop) {
                for (int index = 0; index < Communications; ++index) {
                    const kc::CommunicationProxyWeak weak(
                        Comms().GetCommunication((index + t) % Communications));
                    useProxy(weak.Lock());
                }
            }
        });
    }
    // Hold one proxy across the closing. Taken here, not in the thread: a thread that starts
    // late would otherwise fetch its proxy after the closing and hold nothing.
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, held = Comms().GetCommunication(t)] {
            while (!stop) {
                useProxy(held);
            }
        });
    }

    ASSERT_TRUE(WaitUntil([&] { return callsSoFar() > 300; }));
    Comms().CloseCommunication(0);
    const int afterFirstClose = callsSoFar();
    ASSERT_TRUE(WaitUntil([&] { return callsSoFar() > afterFirstClose + 300; }));
    Comms().CloseCommunication(Comms().GetCommunication(1));
    Comms().CloseCommunication(0);
    EXPECT_EQ(Comms().GetNumCommunications(), 0u);
    const int afterAllClosed = callsSoFar();
    ASSERT_TRUE(WaitUntil([&] { return callsSoFar() > afterAllClosed + 100; }))
        << "held proxies keep working";

    stop = true;
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& probe : probes) {
        EXPECT_EQ(probe->destroyed, 1);
    }
    EXPECT_EQ(completed, issued) << "every completion ran";
    EXPECT_EQ(twice, 0) << "no completion ran twice";
}

} // namespace
