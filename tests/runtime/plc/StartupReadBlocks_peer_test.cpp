// The start-up read of many adjacent registers over DRV.Modbus, counted by the peer: a libmodbus
// server of the test's own records every register that each request reads. The tags are
// registered in an order other than their addresses', as a project's rows often are.
#include "PlcFixture.h"
#include <support/ModbusPeer.h>

#include <plc/StartupRead.h>

#include <support/SystemMessageRecorder.h>

#include <services/ShutdownHooks.h>
#include <services/TaskQueue.h>
#include <tags/NumericValue.h>
#include <tags/SlaveSyncer.h>

#include <core/command/Commands.h>
#include <manager/Manager.h>

#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Halyard::Test::Bag;
using Halyard::Test::HoldingRegister;

// The registers used run from here upwards without gaps, so a register number less this one is an
// index into the test's counters.
constexpr int FirstRegister = 1000;
constexpr int RegistersPerBlock = 64; // 1024 bits

// One client at a time; every read of holding registers is recorded as (first, count).
class CountingServer
{
public:
    // Port 0 leaves the choice to the system. The mapping holds 13000 holding registers, numbers 0
    // to 12999, which covers the largest run: 10000 tags end at register 10999.
    CountingServer()
        : m_Context(modbus_new_tcp("127.0.0.1", 0)),
          m_Mapping(modbus_mapping_new(0, 0, FirstRegister + 12000, 0))
    {
        // Listening starts in the constructor, so a client can connect as soon as the port is
        // known, even before the thread accepts. Without a context the listener stays -1 and the
        // port 0, which the test takes as a failed start.
        m_Listener = m_Context != nullptr ? modbus_tcp_listen(m_Context, 1) : -1;
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (m_Listener >= 0 &&
            getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_Port = ntohs(address.sin_port);
        }
        if (m_Port != 0 && m_Mapping != nullptr) {
            m_Thread = std::thread([this] { Serve(); });
        }
    }
    ~CountingServer()
    {
        // The thread uses the listener, the mapping and the context, so it is stopped and joined
        // before they are released. It checks the flag between polls, which last 20 ms at most.
        m_Stop = true;
        if (m_Thread.joinable()) {
            m_Thread.join();
        }
        if (m_Listener >= 0) {
            close(m_Listener);
        }
        if (m_Mapping != nullptr) {
            modbus_mapping_free(m_Mapping);
        }
        if (m_Context != nullptr) {
            modbus_free(m_Context);
        }
    }
    int Port() const { return m_Port; }
    std::vector<std::pair<int, int>> Reads() const
    {
        // Returns a copy made under the lock, because the server thread may be appending at the
        // same moment.
        std::lock_guard lock(m_Lock);
        return m_Reads;
    }

private:
    bool Readable(int fd) const
    {
        pollfd entry{fd, POLLIN, 0};
        // The short timeout lets the loops look at m_Stop again. A closed connection counts as
        // readable too, so the receive that follows gets to see the end of it.
        return poll(&entry, 1, 20) > 0;
    }
    void Serve()
    {
        while (!m_Stop) {
            if (!Readable(m_Listener)) {
                continue;
            }
            // The accept call takes a pointer to the socket; the copy keeps it from writing to
            // m_Listener. The accepted client becomes the context's socket, which the receive and
            // the reply below then use.
            int listener = m_Listener;
            const int client = modbus_tcp_accept(m_Context, &listener);
            if (client < 0) {
                continue;
            }
            while (!m_Stop) {
                if (!Readable(client)) {
                    continue;
                }
                uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
                const int length = modbus_receive(m_Context, query);
                // A negative length means that the client has gone or the receive failed; the
                // outer loop then waits for the next client.
                if (length < 0) {
                    break;
                }
                // In a Modbus TCP frame the function code follows the seven header bytes, then
                // come the first register and the count, high byte first. Bytes 03 E8 00 40 from
                // index 8 on give (1000, 64). The length check keeps the indexes within what was
                // received.
                if (length >= 12 && query[7] == 0x03) {
                    std::lock_guard lock(m_Lock);
                    m_Reads.emplace_back(query[8] << 8 | query[9], query[10] << 8 | query[11]);
                }
                // The reply comes after the recording, so a client that has its answer can rely on
                // finding the read in Reads().
                modbus_reply(m_Context, query, length, m_Mapping);
            }
            close(client);
        }
    }

    modbus_t* m_Context;
    modbus_mapping_t* m_Mapping;
    int m_Listener = -1;
    int m_Port = 0;
    // Written by the test thread and read by the server thread, hence atomic.
    std::atomic<bool> m_Stop{false};
    mutable std::mutex m_Lock;
    std::vector<std::pair<int, int>> m_Reads;
    std::thread m_Thread;
};

// The parameter is the number of adjacent registers, with one tag on each.
class StartupReadBlocksPeerTest : public ::testing::TestWithParam<int>
{
protected:
    StartupReadBlocksPeerTest()
        : fixture(1), syncer([](std::uint8_t) { return kc::CommunicationProxy(); })
    {
        ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1);
        // Starts at 0; RunQueueUntilRead waits for it to become 1, the sign that the start-up read
        // is through.
        systemValue = Tag::Value::Create(std::uint32_t{0});
        fixture.runtime.AddSystemValue(112, systemValue.Get());
    }
    ~StartupReadBlocksPeerTest() override
    {
        // The hooks run first, to end a worker that still uses the communication. Then the
        // communication is closed, the set lets go of its proxy, and the manager goes last.
        // m_Number is still -1 if the test ended before Register.
        Tiller::Utility::ShutdownHooks::Instance().RunAll();
        if (m_Number >= 0) {
            kc::Manager::Instance().CloseCommunication(m_Number);
        }
        fixture.set.SetCommunication(0, -1, kc::CommunicationProxy());
        kc::Manager::Destroy();
    }

    // Tag k of the plan lies on a register of its own, in a scattered order of the addresses.
    void Register(int port, int count)
    {
        // The communication has to be in the set before the starter's table is used, and its tags
        // have to be registered before it is enabled.
        m_Number = kc::Manager::Instance().CreateCommunication(Bag(port, 0));
        ASSERT_NE(m_Number, kc::detail::Manager::NoCommunication);
        const kc::CommunicationProxy proxy = kc::Manager::Instance().GetCommunication(m_Number);
        fixture.set.SetCommunication(0, m_Number, proxy);
        fixture.rows = {Halyard::Test::MakeRow(1, {0})};
        // 7919 is prime: the rows walk every register once, far from the addresses' order.
        for (int k = 0; k < count; ++k) {
            // The deque leaves existing elements where they are when it grows. The driver and the
            // plan keep pointers into them, which a growing vector would break.
            values.emplace_back(0);
            // With 200 tags the words are 1000, 1119, 1038 and so on. No register is hit twice as
            // long as count is not a multiple of 7919, which holds for 200 and 10000.
            const int word = FirstRegister + static_cast<int>((std::int64_t{k} * 7919) % count);
            ASSERT_TRUE(proxy.RegisterTag(
                HoldingRegister(static_cast<std::uint16_t>(word), values.back().GetData())));
            Plc::PlanRecord record;
            record.sequence = static_cast<std::uint32_t>(k);
            // The same data pointer as in the registration above ties the planned tag to the
            // driver's tag.
            record.registration = Halyard::Test::Registration(static_cast<std::uint32_t>(k), -1,
                                                              values.back().GetData());
            record.startupFlags = Plc::StartupFlag::Always | Plc::StartupFlag::ReadAtStartup;
            record.firstCommunication = 0;
            plan.Simple().emplace(static_cast<std::uint32_t>(k), record);
        }
        // One mask for each tag, with bit 0 for communication 0.
        masks.assign(static_cast<std::size_t>(count), 0x01);
        proxy.RegistrationFinished();
        kc::Core::Command::EnableCommunication enable;
        ASSERT_TRUE(proxy.Execute(enable));
    }
    bool RunQueueUntilRead()
    {
        // The limit runs on the real clock and is generous because up to 10000 registers have to
        // travel. It keeps a read that does not finish from hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (systemValue->AsUInt32() != 1) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // Nobody else runs this queue, so tasks that the worker posts to it wait until this
            // thread gets here.
            queue.Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    Halyard::Test::PlcFixture fixture;
    Halyard::Test::SystemMessageRecorder messages;
    std::deque<Tag::NumericValueImpl<std::uint16_t>> values;
    Tag::Value::OwnedPtr systemValue;
    Plc::TagRegistrationPlan plan;
    std::vector<std::uint8_t> masks;
    Tiller::Utility::TaskQueue queue;
    kc::Feature::detail::SlaveSyncer syncer;
    // Declared after the queue, the syncer, the plan and the masks, and so destroyed before them;
    // it was given all four.
    std::unique_ptr<Plc::CommunicationsStarter> starter;

private:
    int m_Number = -1;
};

TEST_P(StartupReadBlocksPeerTest, EveryRegisterIsReadOnceInAsFewBlocksAsTheRuleAllows)
{
    const int count = GetParam();
    CountingServer server;
    ASSERT_NE(server.Port(), 0) << "the counting server did not start";
    Register(server.Port(), count);
    // The start-up commands are an empty function, since Register has already enabled the
    // communication.
    starter = std::make_unique<Plc::CommunicationsStarter>(
        fixture.Table(), plan, masks,
        Plc::CommunicationsStarter::Options{[](const Plc::CommunicationTable&) {}, &queue,
                                            &syncer});
    starter->Start();
    ASSERT_TRUE(RunQueueUntilRead()) << server.Reads().size() << " reads";

    // Counts how often each register was read. A gap between blocks leaves a 0, an overlap makes a
    // 2.
    std::vector<int> times(static_cast<std::size_t>(count), 0);
    const auto reads = server.Reads();
    for (const auto& [first, length] : reads) {
        for (int word = first; word < first + length; ++word) {
            // Checked before the count below, as the register less FirstRegister is used as an
            // index.
            ASSERT_GE(word, FirstRegister);
            ASSERT_LT(word, FirstRegister + count) << "a register without a tag was read";
            ++times[static_cast<std::size_t>(word - FirstRegister)];
        }
    }
    for (int k = 0; k < count; ++k) {
        ASSERT_EQ(times[static_cast<std::size_t>(k)], 1) << "register " << FirstRegister + k;
    }
    // Rounds up: 200 registers need 4 blocks (263 / 64) and 10000 need 157 (10063 / 64).
    const int fewest = (count + RegistersPerBlock - 1) / RegistersPerBlock;
    // The five percent matter for the large run: 164 requests pass where 157 serve, while with 200
    // registers the limit of 4.2 still means 4.
    EXPECT_LE(static_cast<double>(reads.size()), 1.05 * fewest)
        << reads.size() << " requests where " << fewest << " serve";
}

// Neither count is a multiple of 64, so both runs end in a partly filled block, of 8 and of 16
// registers.
INSTANTIATE_TEST_SUITE_P(AdjacentRegisters, StartupReadBlocksPeerTest,
                         ::testing::Values(200, 10000));

} // namespace
