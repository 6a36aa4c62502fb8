#include "NetworkOutput.h"

#include "logger/Exception.h"
#include "logger/NetworkSpecification.h"
#include "logger/OutputPolicy.h"

#include <threadpacer/ThreadPacer.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string_view>

namespace kc::Logger {

namespace {

namespace asio = boost::asio;
using Tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

// Lines are dropped beyond these many queued bytes: a peer that stops reading must not make the
// process's memory grow without end. Until the connection is up the queue holds what a slow
// connect should not lose; once it is up the queue only smooths bursts that outrun the socket.
constexpr std::size_t MaxQueuedWhileConnecting = std::size_t{1} << 20;
constexpr std::size_t MaxQueuedWhileConnected = std::size_t{16} << 20;
std::size_t CountLines(std::string_view text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class NetworkOutput final : public OutputAbs
{
public:
    NetworkOutput(const Tcp::endpoint& peer, const std::string& errorText);
    ~NetworkOutput() override;
    NetworkOutput(const NetworkOutput&) = delete;
    NetworkOutput& operator=(const NetworkOutput&) = delete;

    void Close() override;
    void Output(const std::string& line) override;
    // True from creation until Close, whether or not the connect has succeeded.
    bool IsOpen() const override { return m_Open.load(); }

private:
    enum class State
    {
        Connecting,
        Connected,
        Failed,
        Closed,
    };

    static unsigned long ThreadEntry(void* self);

    // The members below run on the output's thread only.
    void OnConnected(const ErrorCode& error);
    // Sends everything queued so far in one write; false when the queue was empty.
    bool StartWrite();
    void OnWritten(const ErrorCode& error, std::size_t written);
    void Fail();
    // The drain time is up: whatever has not left is dropped, counted and reported.
    void Abandon();
    void ReportAbandoned(std::size_t lines);
    // The lines still queued or counted as dropped; the queue is emptied.
    std::size_t TakeQueuedLines();
    void BeginClose(std::shared_ptr<std::promise<void>> closed);
    void FinishClose();

    asio::io_context m_Io;
    asio::executor_work_guard<asio::io_context::executor_type> m_Work;
    Tcp::socket m_Socket;
    std::atomic<bool> m_Open{true};
    std::atomic<bool> m_Connected{false};
    void* m_Thread = nullptr;
    const std::string m_PeerText;
    std::chrono::milliseconds m_DrainTimeout{0}; // set by Close

    // Shared between the callers of Output and the output's thread.
    std::mutex m_QueueLock;
    State m_State = State::Connecting;
    std::string m_Queue;
    std::size_t m_Dropped = 0;
    bool m_Writing = false; // a write is in flight or posted

    // The output's thread only.
    std::string m_Sending;
    bool m_Closing = false;
    bool m_Abandoning = false;
    bool m_CutMidLine = false; // the abandoned write stopped inside a line
    std::shared_ptr<std::promise<void>> m_Closed;
};

NetworkOutput::NetworkOutput(const Tcp::endpoint& peer, const std::string& errorText)
    : m_Work(asio::make_work_guard(m_Io)), m_Socket(m_Io),
      m_PeerText(peer.address().to_string() + ":" + std::to_string(peer.port()))
{
    m_Thread = Tiller::Utility::ThreadPacer::CreateThread(nullptr, 0, &NetworkOutput::ThreadEntry,
                                                          this, nullptr);
    if (m_Thread == nullptr) {
        throw std::runtime_error("Cannot start the network log output's thread");
    }
    asio::post(m_Io, [this, peer] {
        m_Socket.async_connect(peer, [this](const ErrorCode& error) { OnConnected(error); });
    });
    if (!errorText.empty()) {
        Output(errorText + "\n");
    }
}

NetworkOutput::~NetworkOutput()
{
    Close();
    m_Work.reset();
    m_Io.stop();
    Tiller::Utility::ThreadPacer::WaitForThread(m_Thread, -1);
    Tiller::Utility::ThreadPacer::CloseHandle(m_Thread);
}

unsigned long NetworkOutput::ThreadEntry(void* self)
{
    static_cast<NetworkOutput*>(self)->m_Io.run();
    return 0;
}

void NetworkOutput::Close()
{
    if (!m_Open.exchange(false)) {
        return;
    }
    m_DrainTimeout = OutputPolicy::Dynamic::GetNetworkDrainTimeout();
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    asio::post(m_Io, [this, closed] { BeginClose(closed); });
    if (done.wait_for(m_DrainTimeout) != std::future_status::ready) {
        // The peer does not take the rest in time.
        asio::post(m_Io, [this] { Abandon(); });
        done.wait();
    }
}

void NetworkOutput::Output(const std::string& line)
{
    if (!m_Open.load()) {
        return;
    }
    const std::lock_guard lock(m_QueueLock);
    if (m_State == State::Failed || m_State == State::Closed) {
        return;
    }
    const std::size_t limit =
        m_State == State::Connected ? MaxQueuedWhileConnected : MaxQueuedWhileConnecting;
    if (m_Queue.size() + line.size() > limit) {
        ++m_Dropped;
        return;
    }
    if (m_Dropped != 0) {
        // The reader learns that lines are missing, and how many, where they are missing.
        m_Queue += "Logger: " + std::to_string(m_Dropped) + " lines dropped\n";
        m_Dropped = 0;
    }
    m_Queue += line;
    if (m_State == State::Connected && !m_Writing) {
        m_Writing = true;
        asio::post(m_Io, [this] { StartWrite(); });
    }
}

void NetworkOutput::OnConnected(const ErrorCode& error)
{
    {
        const std::lock_guard lock(m_QueueLock);
        if (m_State != State::Connecting) {
            return;
        }
    }
    if (error) {
        Fail();
        return;
    }
    ErrorCode ignored;
    m_Socket.set_option(Tcp::no_delay(true), ignored);
    m_Connected = true;
    {
        const std::lock_guard lock(m_QueueLock);
        m_State = State::Connected;
        m_Writing = true;
    }
    if (!StartWrite() && m_Closing) {
        FinishClose();
    }
}

bool NetworkOutput::StartWrite()
{
    if (m_Abandoning) {
        // A write posted before the drain time ran out: nothing more goes out.
        ReportAbandoned(TakeQueuedLines());
        FinishClose();
        return true;
    }
    {
        const std::lock_guard lock(m_QueueLock);
        m_Sending.clear();
        m_Sending.swap(m_Queue);
        if (m_Sending.empty() || m_State != State::Connected) {
            m_Writing = false;
            return false;
        }
    }
    asio::async_write(
        m_Socket, asio::buffer(m_Sending),
        [this](const ErrorCode& error, std::size_t written) { OnWritten(error, written); });
    return true;
}

void NetworkOutput::OnWritten(const ErrorCode& error, std::size_t written)
{
    if (m_Abandoning) {
        const std::string_view unsent = std::string_view(m_Sending).substr(written);
        m_CutMidLine = written != 0 && m_Sending[written - 1] != '\n';
        ReportAbandoned(CountLines(unsent) + TakeQueuedLines());
        FinishClose();
        return;
    }
    if (error) {
        Fail();
        return;
    }
    if (!StartWrite() && m_Closing) {
        FinishClose();
    }
}

void NetworkOutput::Fail()
{
    {
        const std::lock_guard lock(m_QueueLock);
        m_State = State::Failed;
        m_Queue.clear();
        m_Writing = false;
    }
    if (m_Closing) {
        FinishClose();
    }
}

void NetworkOutput::Abandon()
{
    if (m_Closed == nullptr) {
        return; // the close ended meanwhile
    }
    m_Abandoning = true;
    bool writing = false;
    {
        const std::lock_guard lock(m_QueueLock);
        writing = m_Writing && m_State == State::Connected;
    }
    if (writing) {
        // The write's handler learns how much got out and finishes the close.
        ErrorCode ignored;
        m_Socket.cancel(ignored);
        return;
    }
    ReportAbandoned(TakeQueuedLines());
    FinishClose();
}

std::size_t NetworkOutput::TakeQueuedLines()
{
    const std::lock_guard lock(m_QueueLock);
    const std::size_t lines = CountLines(m_Queue) + m_Dropped;
    m_Queue.clear();
    m_Dropped = 0;
    m_Writing = false;
    return lines;
}

void NetworkOutput::ReportAbandoned(std::size_t lines)
{
    const std::string notice = "Logger: " + std::to_string(lines) +
                               " lines dropped at close, not sent within " +
                               std::to_string(m_DrainTimeout.count()) + " ms\n";
    if (m_Connected.load()) {
        // Only what the socket takes at once: the peer is not reading.
        ErrorCode ignored;
        m_Socket.non_blocking(true, ignored);
        // A line cut short is ended first, so that the notice stands on a line of its own.
        const std::string last = (m_CutMidLine ? "\n" : "") + notice;
        m_Socket.write_some(asio::buffer(last), ignored);
    }
    std::fprintf(stderr, "tcp://%s: %s", m_PeerText.c_str(), notice.c_str());
    std::fflush(stderr);
}

void NetworkOutput::BeginClose(std::shared_ptr<std::promise<void>> closed)
{
    m_Closing = true;
    m_Closed = std::move(closed);
    bool idle = false;
    {
        const std::lock_guard lock(m_QueueLock);
        idle = m_State != State::Connecting && !m_Writing;
    }
    if (idle) {
        FinishClose();
    }
}

void NetworkOutput::FinishClose()
{
    ErrorCode ignored;
    if (m_Connected.exchange(false)) {
        m_Socket.shutdown(Tcp::socket::shutdown_both, ignored);
    }
    m_Socket.close(ignored);
    {
        const std::lock_guard lock(m_QueueLock);
        m_State = State::Closed;
        m_Queue.clear();
        m_Writing = false;
    }
    if (m_Closed) {
        m_Closed->set_value();
        m_Closed.reset();
    }
}

} // namespace

std::unique_ptr<OutputAbs> MakeNetworkOutput(const std::string& networkSpecification)
{
    const NetworkSpecification specification(networkSpecification);
    ErrorCode error;
    const asio::ip::address address = asio::ip::make_address(specification.Host(), error);
    if (error) {
        throw Exception("Network specification '" + networkSpecification + "' invalid: host '" +
                        specification.Host() + "' is not a numeric IP address");
    }
    return std::make_unique<NetworkOutput>(Tcp::endpoint(address, specification.Port()),
                                           specification.ErrorText());
}

} // namespace kc::Logger
