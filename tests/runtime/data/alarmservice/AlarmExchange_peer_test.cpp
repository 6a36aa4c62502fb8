// The alarm exchange over the real link on loopback: the daemon's service with its own GUI
// thread, and two web-server processes' services, each with its own queue run by the test.
#include "AlarmServiceFixture.h"

#include <alarmservice/AlarmExchangeHWS.h>

#include <h2h/Module.h>

#include <support/WaitFor.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace AlarmServiceTest {
namespace {

using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

// The GUI thread's queue of one web-server process, run by the test.
class Queue final : public Tiller::Utility::TaskQueueAbs
{
public:
    // Takes the lock because tasks may be posted from another thread while the test's thread is
    // inside Run.
    void Post(Task task) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Tasks.push_back(std::move(task));
    }
    void Run() override
    {
        // Goes on until the queue is empty, so a task posted by a running task is still run by the
        // same call.
        for (;;) {
            Task task;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                if (m_Tasks.empty()) {
                    return;
                }
                task = std::move(m_Tasks.front());
                m_Tasks.pop_front();
            }
            // Runs after the lock is released: a task that posts to this queue would otherwise
            // lock a non-recursive mutex twice and hang.
            task();
        }
    }

private:
    std::mutex m_Lock;
    std::deque<Task> m_Tasks;
};

// One web-server process. Members go in reverse order, so the service is destroyed before the
// queue whose address its factory was given, and before the link. The mutex in the queue makes a
// Peer neither copyable nor movable, so it has to be built in place.
struct Peer
{
    std::shared_ptr<H2H::ModuleHWS> link;
    Queue queue;
    std::shared_ptr<::Alarm::ServiceAbs> service;

    // Runs the queue before reading, so pushes that have arrived are in the copy by the time it is
    // walked. Each record becomes "id:state": alarm 0 in state 1 reads "0:1". Tests also call it
    // just to have the queue run.
    Strings Records()
    {
        queue.Run();
        Strings records;
        for (auto it = service->Begin(); it != service->End(); ++it) {
            records.push_back(std::to_string(it->GetId()) + ":" + it->GetStateString());
        }
        return records;
    }
};

class AlarmExchangePeerTest : public AlarmServiceFixture
{
protected:
    AlarmExchangePeerTest()
    {
        Start();
        m_Daemon->GetRpcClient()->Start();
        ::Alarm::FactoryHalyardDaemon factory(m_Daemon->GetRpcClient(), &m_DaemonQueue);
        m_DaemonService = factory.Create(m_Runtime);
        // Comes last: the service is made while no other thread runs its queue.
        RunDaemon();
    }

    ~AlarmExchangePeerTest() override
    {
        // Joins the thread first, so that no daemon task runs while the services are taken down.
        // The peers' services then go while the daemon, their links and their queues still exist.
        StopDaemon();
        for (Peer& peer : m_Peers) {
            peer.service.reset();
        }
        m_DaemonService.reset();
    }

    // The daemon's GUI thread.
    void RunDaemon()
    {
        m_Stop = false;
        m_DaemonThread = std::thread([this] {
            while (!m_Stop) {
                m_DaemonQueue.Run();
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    // Returns once the round in progress has ended; tasks posted later stay in the queue unrun,
    // which is how a test makes the daemon silent. A second call, as from the destructor after
    // such a test, finds nothing to join and does no harm.
    void StopDaemon()
    {
        m_Stop = true;
        if (m_DaemonThread.joinable()) {
            m_DaemonThread.join();
        }
    }

    Peer& Connect(int timeoutMs = 10000)
    {
        const H2H::Credentials credentials = H2H::Hello::NewCredentials();
        // The daemon has to know the credentials before the link that presents them starts.
        m_Daemon->AddPeer(credentials.id, credentials.secret);
        Peer& peer = m_Peers.emplace_back();
        peer.link =
            std::make_shared<H2H::ModuleHWS>(m_Daemon->GetPort(), credentials, H2H::LinkSettings{});
        peer.link->GetRpcClient()->Start();
        // Set before the service is made, because making it already sends a request, the fetch of
        // the history. That fetch is answered from the daemon's queue, so RunDaemon must be in
        // effect when Connect is called.
        peer.link->SetRpcResponseTimeout(timeoutMs);
        ::Alarm::FactoryHWS factory(peer.link->GetRpcClient(), &peer.queue);
        peer.service = factory.Create(m_Runtime);
        return peer;
    }

    int Failures() const
    {
        int count = 0;
        for (const auto& message : m_Messages.All()) {
            count += message.text == ::Alarm::RequestFailedText ? 1 : 0;
        }
        return count;
    }

    std::shared_ptr<H2H::ModuleHalyardDaemon> m_Daemon =
        std::make_shared<H2H::ModuleHalyardDaemon>(0, H2H::LinkSettings{});
    Tiller::Utility::TaskQueue m_DaemonQueue;
    std::shared_ptr<::Alarm::ServiceAbs> m_DaemonService;
    std::thread m_DaemonThread;
    std::atomic<bool> m_Stop{false};
    // A deque, because emplace_back leaves references to its elements valid: the Peer& from a
    // first Connect is still good after a second one.
    std::deque<Peer> m_Peers;
};

TEST_F(AlarmExchangePeerTest, AnAlarmReachesBothCopiesAndAConfirmationShowsAfterThePush)
{
    m_Tags[0]->Set(true);
    Peer& first = Connect();
    Peer& second = Connect();
    // Raised before the second peer connected: in its copy from the fetched history, or pushed.
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return first.Records() == Strings{"0:1"}; }));
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return second.Records() == Strings{"0:1"}; }));
    m_Tags[2]->Set(true);
    const Strings both{"0:1", "2:1"};
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return first.Records() == both; }));
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return second.Records() == both; }));

    const std::size_t entries = AlarmEntries().size();
    first.service->Confirm(*first.service->Begin());
    // The reply said 1: logged at once; the copy waits for the push.
    EXPECT_EQ(AlarmEntries().size(), entries + 1);
    // No queue was run since Confirm, so the last record is still the raised alarm 2, even if the
    // push has already arrived.
    EXPECT_FALSE(std::prev(first.service->End())->IsConfirmed());
    for (Peer* peer : {&first, &second}) {
        // Three records are the two raised alarms plus the confirmation, which is appended last.
        // Records is called only to run the peer's queue; without it the push would never be
        // applied.
        EXPECT_TRUE(Halyard::Test::WaitFor([&] {
            peer->Records();
            return peer->service->GetCount() == 3 && std::prev(peer->service->End())->IsConfirmed();
        }));
    }
    EXPECT_EQ(Failures(), 0);
}

TEST_F(AlarmExchangePeerTest, ARequestToASilentOrGoneDaemonFailsWithinItsTimeOut)
{
    // Lets alarms that are still active be confirmed, so ConfirmAll below has two candidates and
    // could go on to a second one.
    m_Runtime.SetConfirmActiveAlarms(true);
    m_Tags[0]->Set(true);
    m_Tags[2]->Set(true);
    Peer& peer = Connect(200);
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return peer.Records().size() == 2u; }));

    // The daemon's GUI thread stops answering.
    StopDaemon();
    auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(peer.service->LoadHistory(false));
    // The lower bound shows that the request waited out its 200 ms and was not turned down at
    // once.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 200ms);
    EXPECT_EQ(Failures(), 1);
    m_Messages.Clear();
    begin = std::chrono::steady_clock::now();
    peer.service->ConfirmAll(false);
    // One time-out: the first confirmation failed, nothing more was asked.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5 * 200ms);
    EXPECT_EQ(Failures(), 1);

    // The daemon goes: the request fails without waiting.
    m_DaemonService.reset();
    m_Daemon.reset();
    // The peer may take a moment to notice that the link is gone, so the request is repeated.
    // Clearing the messages first makes each attempt count its own failures only.
    EXPECT_TRUE(Halyard::Test::WaitFor([&] {
        m_Messages.Clear();
        peer.service->UpdateStatusTags();
        return Failures() == 1;
    }));
    // Records runs the queue once more, so this also covers whatever was still waiting there when
    // the daemon went.
    EXPECT_EQ(peer.Records().size(), 2u) << "the copy stays as it was";
}

} // namespace
} // namespace AlarmServiceTest
