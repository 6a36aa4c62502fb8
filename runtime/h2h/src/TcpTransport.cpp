#include <h2h/TcpTransport.h>

#include <h2h/Dispatch.h>

#include <platform/Thread.h>
#include <services/DescriptorReserve.h>
#include <services/LogFold.h>
#include <services/LogSetup.h>
#include <threadpacer/ThreadPacer.h>

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace H2H::BAsio {

namespace {

namespace asio = boost::asio;
using Tiller::Utility::IsInDescriptorReserve;
using Tiller::Utility::LogFold;
using tcp = asio::ip::tcp;
using boost::system::error_code;

std::string Hex(int value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// End of file, reset, abort and a broken pipe all mean the peer has gone.
bool IsClosed(const error_code& error)
{
    return error == asio::error::eof || error == asio::error::connection_reset ||
           error == asio::error::connection_aborted || error == asio::error::broken_pipe;
}

void LogRefused(const std::string& reason)
{
    HALYARD_LOG(kc::Logger::Log::Warning, "H2H") << "H2H: peer refused: " << reason << std::endl;
}

// A failed accept that a pause mends: the descriptor table, the system's or the memory is full.
// Told by the number alone (an accept fails with system errors only): nothing here may need a
// descriptor, as a comparison of categories may under a sanitizer.
bool OutOfResources(const error_code& error)
{
    const int value = error.value();
    return value == EMFILE || value == ENFILE || value == ENOBUFS || value == ENOMEM;
}

// A frame of the link's own (the hello's) into out, which holds HeaderSize + size bytes.
void WriteFrame(std::uint8_t* out, std::uint8_t service, const std::uint8_t* payload,
                std::size_t size)
{
    detail::WriteStream stream(out, detail::HeaderSize + size);
    detail::Header header;
    header.serviceId = service;
    header.token = NoReply;
    header.payloadLength = static_cast<std::uint32_t>(size);
    detail::MarshallHeader(header, stream);
    detail::MarshallWriteBytes(stream, payload, payload + size);
}

std::vector<std::uint8_t> Frame(std::uint8_t service, const std::uint8_t* payload, std::size_t size)
{
    std::vector<std::uint8_t> bytes(detail::HeaderSize + size);
    WriteFrame(bytes.data(), service, payload, size);
    return bytes;
}

class BufferPool;

// The bytes of one queued message, shared by the connections that send it; the last one to let
// go gives it back to its pool. A small message (a change of a few tags) lives inside it: one
// allocation at most, none once the pool holds it. The inline room is kept small: a burst of
// changes outruns the link, and every buffer still on its way is one the pool cannot give.
struct OutBuffer
{
    static constexpr std::size_t InlineBytes = 64;

    // The room is not cleared: the message is written over it at once.
    void Reserve(std::size_t bytes)
    {
        capacity = bytes;
        if (capacity > InlineBytes && largeCapacity < capacity) {
            large = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
            largeCapacity = capacity;
        }
    }
    void ReleaseLarge()
    {
        large.reset();
        largeCapacity = 0;
    }
    std::uint8_t* Data() { return capacity <= InlineBytes ? small.data() : large.get(); }

    std::array<std::uint8_t, InlineBytes> small;
    std::unique_ptr<std::uint8_t[]> large;
    std::size_t largeCapacity = 0;
    std::size_t capacity = 0;
    std::size_t size = 0;
    std::atomic<int> users{0};
    BufferPool* pool = nullptr;
};

// Buffers of messages taken and given back without the heap once the link runs: a message is
// built on the sender's thread and let go on the I/O thread.
class BufferPool
{
public:
    // Room for every buffer kept: handing buffers over never allocates, so never throws.
    BufferPool()
    {
        m_Free.reserve(MaxKept);
        m_Returned.reserve(MaxKept);
    }
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;
    ~BufferPool()
    {
        for (OutBuffer* buffer : m_Free) {
            delete buffer;
        }
        for (OutBuffer* buffer : m_Returned) {
            delete buffer;
        }
        delete m_Spare;
    }

    // A buffer of capacity bytes, nobody's yet.
    OutBuffer* Take(std::size_t capacity)
    {
        OutBuffer* buffer = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (capacity > MaxKeptLarge && m_Spare != nullptr) {
                buffer = std::exchange(m_Spare, nullptr);
            } else if (!m_Free.empty()) {
                buffer = m_Free.back();
                m_Free.pop_back();
            }
        }
        if (buffer == nullptr) {
            buffer = new OutBuffer;
            buffer->pool = this;
        }
        buffer->Reserve(capacity);
        buffer->size = 0;
        return buffer;
    }

    // Large buffers are not kept, nor more than a burst needs, but for one spare of at most a
    // whole alarm history's size: a history is pushed again whenever it is rebuilt, and making
    // its room anew each time cost more than packing it. The I/O thread gives back without the
    // lock (most buffers end there, after their write) and hands them over in Reclaim.
    void GiveBack(OutBuffer* buffer)
    {
        if (buffer->largeCapacity > MaxKeptLarge) {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Spare == nullptr && buffer->largeCapacity <= MaxSpare) {
                m_Spare = buffer;
                return;
            }
            buffer->ReleaseLarge();
        }
        if (t_IoThreadPool == this) {
            if (m_Returned.size() < MaxKept) {
                m_Returned.push_back(buffer);
                return;
            }
        } else {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Free.size() < MaxKept) {
                m_Free.push_back(buffer);
                return;
            }
        }
        delete buffer;
    }

    // On the I/O thread, from its start.
    void ServeThisThread() { t_IoThreadPool = this; }
    // On the I/O thread: what it gave back becomes free for the senders.
    void Reclaim()
    {
        if (m_Returned.empty()) {
            return;
        }
        std::lock_guard<std::mutex> lock(m_Lock);
        for (OutBuffer* buffer : m_Returned) {
            if (m_Free.size() < MaxKept) {
                m_Free.push_back(buffer);
            } else {
                delete buffer;
            }
        }
        m_Returned.clear();
    }

private:
    // At most about 2 MiB kept: a burst of small messages, few large ones; and the spare.
    static constexpr std::size_t MaxKept = 1024;
    static constexpr std::size_t MaxKeptLarge = 2048;
    static constexpr std::size_t MaxSpare = 2 << 20;
    static thread_local const BufferPool* t_IoThreadPool;
    std::mutex m_Lock;
    std::vector<OutBuffer*> m_Free;
    std::vector<OutBuffer*> m_Returned;
    OutBuffer* m_Spare = nullptr;
};

thread_local const BufferPool* BufferPool::t_IoThreadPool = nullptr;

// One user's hold on a queued message.
class Bytes
{
public:
    Bytes() = default;
    explicit Bytes(OutBuffer* buffer) : m_Buffer(buffer) { m_Buffer->users.store(1); }
    Bytes(const Bytes& other) : m_Buffer(other.m_Buffer)
    {
        if (m_Buffer != nullptr) {
            m_Buffer->users.fetch_add(1, std::memory_order_relaxed);
        }
    }
    Bytes(Bytes&& other) noexcept : m_Buffer(std::exchange(other.m_Buffer, nullptr)) {}
    Bytes& operator=(Bytes other) noexcept
    {
        std::swap(m_Buffer, other.m_Buffer);
        return *this;
    }
    ~Bytes()
    {
        if (m_Buffer != nullptr && m_Buffer->users.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            m_Buffer->pool->GiveBack(m_Buffer);
        }
    }

    std::uint8_t* Data() const { return m_Buffer->Data(); }
    std::size_t Size() const { return m_Buffer->size; }
    void SetSize(std::size_t size) { m_Buffer->size = size; }

private:
    OutBuffer* m_Buffer = nullptr;
};

// The buffers of a gathered write without a copy of their list per write.
struct GatherView
{
    using value_type = asio::const_buffer;
    using const_iterator = const asio::const_buffer*;
    const_iterator first;
    const_iterator last;
    const_iterator begin() const { return first; }
    const_iterator end() const { return last; }
};

class Connection;

// What a connection reports to the runner that owns it; all on the I/O thread.
class ConnectionSink
{
public:
    virtual ~ConnectionSink() = default;
    // False when the header is not acceptable; the sink has closed the connection then.
    virtual bool AcceptHeader(Connection& connection, const detail::Header& header) = 0;
    virtual void OnMessage(Connection& connection, const detail::Header& header,
                           const std::uint8_t* payload, std::size_t length) = 0;
    // The peer has gone (end of file, reset, abort, broken pipe) or a hello went wrong.
    virtual void OnClosed(Connection& connection) = 0;
    // A peer that has not proved itself is turned away for reason; the caller closes it then.
    virtual void Refuse(Connection& connection, const char* reason) = 0;
    // Around the messages handled after one read.
    virtual void OnBatchBegin() = 0;
    virtual void OnBatchEnd() = 0;
};

// One TCP connection with its reader (a buffer of what came, parsed message by message) and its
// writer (queue of buffers). A read takes what the socket holds, up to a chunk: a burst of small
// messages costs one system call, not two per message.
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    Connection(asio::io_context& io, ConnectionSink& sink) : m_Socket(io), m_Timer(io), m_Sink(sink)
    {}

    tcp::socket& Socket() { return m_Socket; }
    asio::steady_timer& Timer() { return m_Timer; }
    int Id() const { return m_Id; }
    void SetId(int id) { m_Id = id; }
    bool Authenticated() const { return m_Authenticated; }
    void SetAuthenticated() { m_Authenticated = true; }
    bool IsOpen() const { return m_Open; }
    Challenge& Random() { return m_Random; }
    // The peer's address, taken when the connection is accepted.
    const std::string& PeerAddress() const { return m_PeerAddress; }
    // The order in which the server accepted it.
    std::uint64_t Sequence() const { return m_Sequence; }
    void SetSequence(std::uint64_t sequence) { m_Sequence = sequence; }
    void TakePeerAddress()
    {
        error_code error;
        const tcp::endpoint peer = m_Socket.remote_endpoint(error);
        m_PeerAddress = error ? std::string("unknown") : peer.address().to_string();
    }

    // Once connected: no delay for small messages, and writes that return when the socket is
    // full (the rest then waits for room on the I/O service).
    void Configure()
    {
        error_code error;
        m_Socket.set_option(tcp::no_delay(true), error);
        m_Socket.non_blocking(true, error);
        m_NonBlocking = !error;
    }

    void StartReading()
    {
        m_Reading = true;
        Parse();
    }
    void EnableWriting()
    {
        {
            const std::unique_lock<std::mutex> lock = WriteGuard();
            m_WriteEnabled = true;
        }
        Flush();
    }

    // A client's connection is also written by the senders' threads (WriteNow): from then on
    // its writer's state and the socket's closing are kept under a lock.
    void ShareWriting() { m_SharedWriting = true; }

    // Queued to go with the next Flush: the messages of one drain leave in one gathered write.
    void Queue(Bytes bytes)
    {
        const std::unique_lock<std::mutex> lock = WriteGuard();
        if (m_Open) {
            m_Out.push_back(std::move(bytes));
        }
    }
    void Write(Bytes bytes)
    {
        Queue(std::move(bytes));
        Flush();
    }

    // On a sender's thread, with the transport's queue empty and its lock held: when nothing
    // of this connection waits either, the message is written here and now, which spares the
    // I/O thread a wake-up for it (a call's request). A message close behind the one written
    // so is queued instead: a burst is gathered by the I/O thread, not written one by one. The
    // queue's lock goes as soon as the message holds its place in the stream: what comes after
    // waits for this connection's lock. What the socket cannot take, and an error, are the I/O
    // thread's to go on with. False when the message has to be queued.
    bool WriteNow(const Bytes& bytes, std::unique_lock<std::mutex>& queueLock)
    {
        const std::lock_guard<std::mutex> lock(m_WriteLock);
        if (!m_SharedWriting || !m_NonBlocking || !m_WriteEnabled || !m_Open || m_Writing ||
            !m_Out.empty()) {
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - m_LastWrittenNow < BurstGap) {
            return false;
        }
        m_LastWrittenNow = now;
        queueLock.unlock();
        const ssize_t sent =
            send(m_Socket.native_handle(), bytes.Data(), bytes.Size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent == static_cast<ssize_t>(bytes.Size())) {
            return true;
        }
        m_Out.push_back(bytes);
        m_FrontSent = sent > 0 ? static_cast<std::size_t>(sent) : 0;
        auto self = shared_from_this();
        asio::post(m_Socket.get_executor(), [self] { self->Flush(); });
        return true;
    }

    // Everything queued goes out in gathered writes (up to the system's limit of buffers each),
    // in queue order: the stream holds the same bytes as one write per message. They are written
    // at once while the socket takes them; what it cannot take yet waits for room.
    void Flush()
    {
        const std::unique_lock<std::mutex> lock = WriteGuard();
        while (m_WriteEnabled && !m_Writing && !m_Out.empty()) {
            m_Gather.clear();
            std::size_t total = 0;
            while (!m_Out.empty() && m_InFlight.size() < MaxGathered) {
                m_InFlight.push_back(std::move(m_Out.front()));
                m_Out.pop_front();
                const std::size_t skip = std::exchange(m_FrontSent, 0);
                m_Gather.emplace_back(m_InFlight.back().Data() + skip,
                                      m_InFlight.back().Size() - skip);
                total += m_Gather.back().size();
            }
            error_code error = asio::error::would_block;
            std::size_t written = 0;
            if (m_NonBlocking) {
                written = m_Socket.write_some(
                    GatherView{m_Gather.data(), m_Gather.data() + m_Gather.size()}, error);
            }
            if (!error && written == total) {
                m_InFlight.clear();
                continue;
            }
            m_Writing = true;
            auto self = shared_from_this();
            if (error && error != asio::error::would_block) {
                // In a handler of its own: the sink may close the connection, which must not
                // happen while a runner walks its connections to deliver.
                asio::post(m_Socket.get_executor(), [self, error] { self->OnWritten(error); });
                return;
            }
            const asio::const_buffer* rest = DropWritten(written);
            asio::async_write(
                m_Socket, GatherView{rest, m_Gather.data() + m_Gather.size()},
                [self](const error_code& error, std::size_t) { self->OnWritten(error); });
            return;
        }
    }

    // On the aside writer's thread, while the I/O thread writes the other connections of a large
    // broadcast: what is queued goes out in gathered writes, in queue order, as far as the socket
    // takes it without waiting. What it cannot take yet, and an error, are the I/O thread's to go
    // on with: its own write meets the error again and closes the connection there.
    void FlushAside()
    {
        bool rest = false;
        {
            const std::unique_lock<std::mutex> lock = WriteGuard();
            if (!m_SharedWriting || !m_NonBlocking) {
                rest = true;
            }
            while (!rest && m_WriteEnabled && m_Open && !m_Writing && !m_Out.empty()) {
                std::array<iovec, MaxGathered> gather{};
                std::size_t count = 0;
                std::size_t total = 0;
                for (auto it = m_Out.begin(); it != m_Out.end() && count < MaxGathered; ++it) {
                    const std::size_t skip = count == 0 ? m_FrontSent : 0;
                    gather[count].iov_base = it->Data() + skip;
                    gather[count].iov_len = it->Size() - skip;
                    total += gather[count].iov_len;
                    ++count;
                }
                msghdr message{};
                message.msg_iov = gather.data();
                message.msg_iovlen = count;
                const ssize_t sent =
                    sendmsg(m_Socket.native_handle(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent <= 0) {
                    rest = true;
                    break;
                }
                DropSent(static_cast<std::size_t>(sent));
                rest = static_cast<std::size_t>(sent) < total;
            }
        }
        if (rest) {
            auto self = shared_from_this();
            asio::post(m_Socket.get_executor(), [self] { self->Flush(); });
        }
    }

    // Errors of cancel, shutdown and close mean nothing more to a connection that is going.
    void Close()
    {
        m_Reading = false;
        m_Timer.cancel();
        const std::unique_lock<std::mutex> lock = WriteGuard();
        m_WriteEnabled = false;
        m_Open = false;
        m_Out.clear();
        error_code ignored;
        m_Socket.cancel(ignored);
        m_Socket.shutdown(tcp::socket::shutdown_both, ignored);
        m_Socket.close(ignored);
    }

private:
    // Handles every whole message that has come, then reads on. The sink hears of the batch's
    // end: what its handlers sent meanwhile goes out together.
    void Parse()
    {
        m_Sink.OnBatchBegin();
        while (m_Reading && ParseOne()) {
        }
        m_Sink.OnBatchEnd();
        if (m_Reading) {
            ReadMore();
        }
    }

    // One step over the bytes that came: a header, a message or a search for the magic. False
    // when more bytes are needed or the connection has been closed.
    bool ParseOne()
    {
        if (m_Resynchronising) {
            return FindMagic();
        }
        const std::uint8_t* data = m_In.data() + m_InBegin;
        const std::size_t have = m_InEnd - m_InBegin;
        if (!m_HaveHeader) {
            if (have < detail::HeaderSize) {
                return false;
            }
            detail::ReadStream stream(data, detail::HeaderSize);
            detail::Header header;
            try {
                detail::UnmarshallHeader(header, stream);
            } catch (const std::exception& failure) {
                if (!m_Authenticated) {
                    m_Sink.Refuse(*this, "malformed message");
                    m_Sink.OnClosed(*this);
                    return false;
                }
                detail::PostLinkError(failure.what());
                m_Resynchronising = true;
                m_ResyncFrom = 1;
                return true;
            }
            m_InBegin += detail::HeaderSize;
            if (!m_Sink.AcceptHeader(*this, header)) {
                return false;
            }
            m_Header = header;
            m_HaveHeader = true;
            return true;
        }
        const std::size_t length = m_Header.payloadLength;
        if (have < length) {
            return false;
        }
        m_HaveHeader = false;
        detail::SafeInvoke([&] { m_Sink.OnMessage(*this, m_Header, data, length); });
        m_InBegin += length;
        return true;
    }

    // Drops the bytes before the next magic at or after the resynchronisation's start; a valid
    // message behind a few garbage bytes is then still delivered. False when more bytes are
    // needed for it.
    bool FindMagic()
    {
        for (std::size_t i = m_InBegin + m_ResyncFrom; i + 1 < m_InEnd; ++i) {
            if (m_In[i] == 0x42 && m_In[i + 1] == 0xD8) {
                m_InBegin = i;
                m_Resynchronising = false;
                return true;
            }
        }
        // The last byte may be the first half of a magic.
        const bool keepLast = m_InEnd - m_InBegin > m_ResyncFrom && m_In[m_InEnd - 1] == 0x42;
        m_InBegin = m_InEnd - (keepLast ? 1 : 0);
        m_ResyncFrom = 0;
        return false;
    }

    // What is left of a message moves to the front of the buffer, which holds a chunk or the
    // whole payload being read, whichever is larger. A stranger's reads are only as large as a
    // hello, and the room of a large message is given back once it has been handled.
    void ReadMore()
    {
        if (m_InBegin > 0) {
            std::copy(m_In.begin() + static_cast<std::ptrdiff_t>(m_InBegin),
                      m_In.begin() + static_cast<std::ptrdiff_t>(m_InEnd), m_In.begin());
            m_InEnd -= m_InBegin;
            m_InBegin = 0;
        }
        const std::size_t chunk =
            m_Authenticated ? ReadChunk : detail::HeaderSize + Hello::MaxUnauthenticatedPayload;
        const std::size_t room =
            std::max({chunk, m_HaveHeader ? std::size_t{m_Header.payloadLength} : 0, m_InEnd + 1});
        if (m_In.size() < room) {
            m_In.resize(room);
        } else if (m_In.size() > KeptRoom && room < m_In.size()) {
            std::vector<std::uint8_t> smaller(m_In.begin(),
                                              m_In.begin() + static_cast<std::ptrdiff_t>(m_InEnd));
            smaller.resize(room);
            m_In.swap(smaller);
        }
        auto self = shared_from_this();
        m_Socket.async_read_some(asio::buffer(m_In.data() + m_InEnd, m_In.size() - m_InEnd),
                                 [self](const error_code& error, std::size_t got) {
                                     self->m_InEnd += got;
                                     if (!self->m_Reading) {
                                         return;
                                     }
                                     if (error) {
                                         self->OnReadError(error);
                                         return;
                                     }
                                     self->Parse();
                                 });
    }

    void OnReadError(const error_code& error)
    {
        if (IsClosed(error) || !m_Authenticated) {
            m_Sink.OnClosed(*this);
            return;
        }
        detail::PostLinkError("Error: " + Hex(error.value()));
        m_Reading = false;
    }

    // The queue's front without the bytes that went: whole messages leave it, a part of one
    // stays counted in m_FrontSent.
    void DropSent(std::size_t sent)
    {
        sent += std::exchange(m_FrontSent, 0);
        while (!m_Out.empty() && sent >= m_Out.front().Size()) {
            sent -= m_Out.front().Size();
            m_Out.pop_front();
        }
        m_FrontSent = sent;
    }

    // The first of the gathered buffers that still holds bytes, trimmed by what went.
    const asio::const_buffer* DropWritten(std::size_t written)
    {
        asio::const_buffer* first = m_Gather.data();
        while (written > 0 && written >= first->size()) {
            written -= first->size();
            ++first;
        }
        *first += written;
        return first;
    }

    void OnWritten(const error_code& error)
    {
        {
            const std::unique_lock<std::mutex> lock = WriteGuard();
            m_Writing = false;
            m_InFlight.clear();
        }
        if (!m_Open) {
            return;
        }
        if (error) {
            if (IsClosed(error)) {
                m_Sink.OnClosed(*this);
                return;
            }
            detail::PostLinkError("Write operation failed: " + Hex(error.value()));
        }
        Flush();
    }

    // The writer's lock where senders' threads write too; none otherwise.
    std::unique_lock<std::mutex> WriteGuard()
    {
        return m_SharedWriting ? std::unique_lock<std::mutex>(m_WriteLock)
                               : std::unique_lock<std::mutex>(m_WriteLock, std::defer_lock);
    }

    static constexpr std::size_t MaxGathered = 64;
    // Messages closer than this belong to a burst: a call's round trip takes longer.
    static constexpr std::chrono::microseconds BurstGap{10};
    // What one read takes at most: as much as loopback hands over at once.
    static constexpr std::size_t ReadChunk = 65536;
    // A buffer grown past this for a large message shrinks back once it is handled.
    static constexpr std::size_t KeptRoom = 1 << 20;

    tcp::socket m_Socket;
    asio::steady_timer m_Timer;
    ConnectionSink& m_Sink;
    int m_Id = -1;
    bool m_Open = true;
    bool m_Authenticated = false;
    Challenge m_Random{};
    std::string m_PeerAddress;
    std::uint64_t m_Sequence = 0;
    // The bytes read; [m_InBegin, m_InEnd) are not parsed yet.
    std::vector<std::uint8_t> m_In;
    std::size_t m_InBegin = 0;
    std::size_t m_InEnd = 0;
    bool m_Reading = false;
    // The header of the message whose payload is being read.
    detail::Header m_Header;
    bool m_HaveHeader = false;
    // After a malformed header: the magic is looked for from m_InBegin + m_ResyncFrom on.
    bool m_Resynchronising = false;
    std::size_t m_ResyncFrom = 0;
    // The writer: under m_WriteLock where m_SharedWriting is set (m_Open is only changed under
    // it then, and the socket only closed under it).
    bool m_SharedWriting = false;
    std::mutex m_WriteLock;
    std::deque<Bytes> m_Out;
    // The bytes of the front of m_Out that a sender's thread wrote already.
    std::size_t m_FrontSent = 0;
    std::chrono::steady_clock::time_point m_LastWrittenNow;
    // What the write under way sends; kept whole until it completes, even when closed meanwhile.
    std::vector<Bytes> m_InFlight;
    std::vector<asio::const_buffer> m_Gather;
    bool m_NonBlocking = false;
    bool m_WriteEnabled = false;
    bool m_Writing = false;
};

// The I/O service and thread, the dispatcher and the completion service that both runners share.
class TransportBase : public TransportAbs, public ConnectionSink
{
public:
    explicit TransportBase(const LinkSettings& settings)
        : m_Settings(settings), m_MaxMessageSize(settings.maxMessageSize),
          m_Work(asio::make_work_guard(m_Io)),
          m_Completion(std::make_shared<detail::ServiceHandlerCompletion>())
    {
        m_Dispatcher.Register(ServiceId::Reply, m_Completion);
    }

    void Start() override
    {
        if (m_Thread != nullptr) {
            return;
        }
        std::future<void> started = m_Started.get_future();
        unsigned long id = 0;
        m_Thread =
            Tiller::Utility::ThreadPacer::CreateThread(nullptr, 0, &TransportBase::Run, this, &id);
        if (m_Thread == nullptr) {
            throw std::runtime_error("H2H: cannot start the I/O thread");
        }
        started.wait();
    }

    void RegisterCompletionHandler(CompletionHandlerAbs& handler) override
    {
        m_Completion->Register(handler);
    }
    void UnregisterCompletionHandler(CompletionHandlerAbs& handler) override
    {
        m_Completion->Unregister(handler);
    }
    void RegisterServiceHandler(std::uint8_t id,
                                std::shared_ptr<ServiceHandlerAbs> handler) override
    {
        Post([this, id, handler = std::move(handler)]() mutable {
            m_Dispatcher.Register(id, std::move(handler));
        });
    }
    void UnregisterServiceHandler(std::uint8_t id) override
    {
        Post([this, id] { m_Dispatcher.Unregister(id); });
    }
    void AddConnectHandler(std::function<void(int)> handler) override
    {
        Post([this, handler = std::move(handler)]() mutable {
            m_ConnectHandlers.push_back(std::move(handler));
        });
    }
    void AddCloseHandler(std::function<void(int)> handler) override
    {
        Post([this, handler = std::move(handler)]() mutable {
            m_CloseHandlers.push_back(std::move(handler));
        });
    }
    void Write(int connectionId, const std::uint8_t* data, std::size_t size) override
    {
        Copy(Destination::One, connectionId, data, size);
    }
    void Write(const std::uint8_t* data, std::size_t size) override
    {
        Copy(Destination::All, 0, data, size);
    }
    void WriteToAllBut(int connectionId, const std::uint8_t* data, std::size_t size) override
    {
        Copy(Destination::AllBut, connectionId, data, size);
    }
    void Compose(Destination to, int connectionId, std::size_t capacity,
                 MessageComposer compose) override
    {
        Bytes bytes(m_Pool.Take(capacity));
        bytes.SetSize(compose(bytes.Data(), capacity));
        Queue({to, connectionId, std::move(bytes)});
    }

    std::uint32_t GetThreadId() const override { return m_ThreadId.load(); }
    std::size_t GetMaxMessageSize() const override { return m_MaxMessageSize.load(); }
    void SetMaxMessageSize(std::size_t bytes) override { m_MaxMessageSize.store(bytes); }

    // For tests of the wrap of tokens.
    detail::ServiceHandlerCompletion& Completion() { return *m_Completion; }

protected:
    struct Outgoing
    {
        Destination to;
        int connectionId;
        Bytes bytes;
    };

    // On the I/O thread: queues one written message on its connections, and after a drain's
    // messages writes what every connection has queued.
    virtual void Deliver(const Outgoing& message) = 0;
    virtual void Flush() = 0;
    // On a sender's thread, with nothing queued before the message and the queue's lock held:
    // true when the message was written without the I/O thread (the lock is then released).
    virtual bool WriteNow(const Outgoing&, std::unique_lock<std::mutex>&) { return false; }
    // False when a message to there is dropped before it is queued.
    virtual bool Takes(Destination, int) const { return true; }

    // A frame of the link's own (the hello's), sent from the I/O thread.
    Bytes MakeFrame(std::uint8_t service, const std::uint8_t* payload, std::size_t size)
    {
        Bytes bytes(m_Pool.Take(detail::HeaderSize + size));
        WriteFrame(bytes.Data(), service, payload, size);
        bytes.SetSize(detail::HeaderSize + size);
        return bytes;
    }

    template <typename Job> void Post(Job&& job)
    {
        asio::post(
            m_Io, [job = std::forward<Job>(job)]() mutable { detail::SafeInvoke([&] { job(); }); });
    }

    // Runs the stop job on the I/O thread (or here when there is none), then waits for the
    // thread to end. For the destructors of the runners.
    void Shutdown(std::function<void()> stop)
    {
        if (m_Thread == nullptr) {
            detail::SafeInvoke(stop);
            m_Work.reset();
            return;
        }
        Post([this, stop] {
            stop();
            m_Work.reset();
            m_Io.stop();
        });
        Tiller::Utility::ThreadPacer::WaitForThread(m_Thread, -1);
        Tiller::Utility::ThreadPacer::CloseHandle(m_Thread);
        m_Thread = nullptr;
    }

    void CallHandlers(const std::vector<std::function<void(int)>>& handlers, int count)
    {
        for (const auto& handler : std::vector<std::function<void(int)>>(handlers)) {
            detail::SafeInvoke([&] { handler(count); });
        }
    }

    bool RefuseOversized(Connection& connection, const detail::Header& header)
    {
        const std::size_t limit = m_MaxMessageSize.load();
        if (header.payloadLength <= limit) {
            return true;
        }
        std::ostringstream text;
        text << "message of " << header.payloadLength << " bytes refused (limit " << limit << ")";
        HALYARD_LOG(kc::Logger::Log::Error, "H2H") << "H2H: " << text.str() << std::endl;
        detail::PostLinkError(text.str());
        OnClosed(connection);
        return false;
    }

    void Dispatch(Connection& connection, const detail::Header& header, const std::uint8_t* payload,
                  std::size_t length)
    {
        m_Dispatcher.Dispatch(connection.Id(), header.serviceId, header.token, payload, length);
    }

    std::shared_ptr<Connection> NewConnection()
    {
        return std::make_shared<Connection>(m_Io, *this);
    }

    void StartTimer(const std::shared_ptr<Connection>& connection, const char* reason)
    {
        std::weak_ptr<Connection> weak = connection;
        connection->Timer().expires_after(m_Settings.helloTimeout);
        connection->Timer().async_wait([this, weak, reason](const error_code& error) {
            auto connection = weak.lock();
            if (error || !connection || !connection->IsOpen() || connection->Authenticated()) {
                return;
            }
            Refuse(*connection, reason);
            OnClosed(*connection);
        });
    }

    // The client's one refusal is written as it is.
    void Refuse(Connection&, const char* reason) override { LogRefused(reason); }

    asio::io_context& Io() { return m_Io; }

    LinkSettings m_Settings;
    std::atomic<std::size_t> m_MaxMessageSize;
    std::vector<std::function<void(int)>> m_ConnectHandlers;
    std::vector<std::function<void(int)>> m_CloseHandlers;

private:
    void Copy(Destination to, int connectionId, const std::uint8_t* data, std::size_t size)
    {
        Compose(to, connectionId, size, [&](std::uint8_t* buffer, std::size_t) {
            std::copy(data, data + size, buffer);
            return size;
        });
    }

    // Messages wait here for the I/O thread. Waking it costs the sender a system call, so it is
    // woken only when the queue was empty and it is not watching the queue anyway: one wake-up
    // drains everything queued meanwhile, in the order it came. The I/O thread's own messages
    // (replies sent by the handlers of what one read brought) are drained when the batch of
    // handlers ends, together, in that same handler.
    void Queue(Outgoing message)
    {
        if (!Takes(message.to, message.connectionId)) {
            return;
        }
        bool wake = false;
        {
            std::unique_lock<std::mutex> lock(m_QueueLock);
            wake = m_Queued.empty() && !m_Watching;
            if (wake && t_IoThreadOf != this && WriteNow(message, lock)) {
                return;
            }
            m_Queued.push_back(std::move(message));
            m_HasQueued.store(true, std::memory_order_release);
        }
        if (!wake) {
            return;
        }
        if (t_IoThreadOf == this && m_BatchDepth > 0) {
            m_DrainAfterBatch = true;
            return;
        }
        Post([this] { Drain(); });
    }

    void OnBatchBegin() override { ++m_BatchDepth; }
    void OnBatchEnd() override
    {
        if (--m_BatchDepth == 0 && m_DrainAfterBatch) {
            m_DrainAfterBatch = false;
            Drain();
        }
    }

    // While messages come close after each other, the I/O thread keeps watching the queue for a
    // short while after a drain, between its other handlers, before it goes back to wait: a
    // sender that sends one message after the other then finds it awake. The watch ends
    // WatchTime after the last drain. A drain of one message long after the one before (a call
    // now and then, changes a millisecond apart) is not watched after: neither an idle link nor
    // one with sparse messages spends anything on it. A drain queues what it delivers on each
    // connection first and then writes each connection's queue at once.
    void Drain()
    {
        for (;;) {
            const bool soon = std::chrono::steady_clock::now() - m_LastDrainEnd < WatchTime;
            m_Pool.Reclaim();
            {
                std::lock_guard<std::mutex> lock(m_QueueLock);
                m_Draining.swap(m_Queued);
                m_HasQueued.store(false, std::memory_order_relaxed);
                m_Watching = true;
            }
            const bool burst = soon || m_Draining.size() > 1;
            for (const Outgoing& message : m_Draining) {
                detail::SafeInvoke([&] { Deliver(message); });
            }
            m_Draining.clear();
            detail::SafeInvoke([&] { Flush(); });
            m_LastDrainEnd = std::chrono::steady_clock::now();
            if (burst) {
                m_WatchEnd = m_LastDrainEnd + WatchTime;
                Post([this] { Watch(); });
                return;
            }
            // Not watched, the watch still looks once: what came during the delivery goes out
            // now.
            if (!m_HasQueued.load(std::memory_order_acquire) && StopWatching()) {
                return;
            }
        }
    }

    // Posted from the I/O thread itself, which is running: no system call to wake it.
    void Watch()
    {
        // What the writes since the drain gave back is the senders' again at once.
        m_Pool.Reclaim();
        if (!m_HasQueued.load(std::memory_order_acquire)) {
            if (std::chrono::steady_clock::now() < m_WatchEnd) {
                Post([this] { Watch(); });
                return;
            }
            if (StopWatching()) {
                return;
            }
        }
        Drain();
    }

    // Under the lock: a sender that queued meanwhile saw the watch and did not wake. False when
    // something came, which is drained then.
    bool StopWatching()
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        if (!m_Queued.empty()) {
            return false;
        }
        m_Watching = false;
        return true;
    }

    static constexpr std::chrono::microseconds WatchTime{30};

    static unsigned long Run(void* argument)
    {
        auto* self = static_cast<TransportBase*>(argument);
        self->m_ThreadId.store(Platform::CurrentThreadId());
        t_IoThreadOf = self;
        self->m_Pool.ServeThisThread();
        self->m_Started.set_value();
        // No exception ends the link: only the stop job does.
        for (;;) {
            try {
                self->m_Io.run();
                break;
            } catch (const std::exception& error) {
                detail::PostLinkError(error.what());
            } catch (...) {
                detail::PostLinkError("unknown error");
            }
        }
        // The hello's HMAC left per-thread state in OpenSSL; a thread that ends while the process
        // is exiting would otherwise leave it behind.
        OPENSSL_thread_stop();
        Tiller::Utility::ThreadPacer::Remove(self->m_ThreadId.load());
        return 0;
    }

    // Before the I/O service: the handlers it still holds at its end give their buffers back.
    BufferPool m_Pool;
    std::mutex m_QueueLock;
    std::vector<Outgoing> m_Queued;
    // Set with the queue's lock held; read without it while the I/O thread watches.
    std::atomic<bool> m_HasQueued{false};
    // Whether the I/O thread watches the queue: a sender then need not wake it. Under the lock.
    bool m_Watching = false;
    std::chrono::steady_clock::time_point m_WatchEnd;
    std::chrono::steady_clock::time_point m_LastDrainEnd;
    std::vector<Outgoing> m_Draining;
    // On the I/O thread: whether it handles what a read brought, and whether what that sent is
    // due for a drain at the batch's end.
    int m_BatchDepth = 0;
    bool m_DrainAfterBatch = false;
    static thread_local const TransportBase* t_IoThreadOf;
    asio::io_context m_Io;
    asio::executor_work_guard<asio::io_context::executor_type> m_Work;
    std::shared_ptr<detail::ServiceHandlerCompletion> m_Completion;
    detail::ServiceHandlerDispatcher m_Dispatcher;
    void* m_Thread = nullptr;
    std::atomic<std::uint32_t> m_ThreadId{0};
    std::promise<void> m_Started;
};

thread_local const TransportBase* TransportBase::t_IoThreadOf = nullptr;

// The connections of one large broadcast, each taken by whichever of its two writers is free
// first: the aside writer wakes a while after the I/O thread has begun.
class BroadcastShare
{
public:
    explicit BroadcastShare(std::vector<std::shared_ptr<Connection>> connections)
        : m_Connections(std::move(connections))
    {}

    // The next connection nobody has taken; null once all are.
    Connection* Take()
    {
        const std::size_t next = m_Next.fetch_add(1);
        return next < m_Connections.size() ? m_Connections[next].get() : nullptr;
    }

private:
    const std::vector<std::shared_ptr<Connection>> m_Connections;
    std::atomic<std::size_t> m_Next{0};
};

// The second writer of large broadcasts (Connection::FlushAside), started with the first.
class AsideWriter
{
public:
    AsideWriter() = default;
    AsideWriter(const AsideWriter&) = delete;
    AsideWriter& operator=(const AsideWriter&) = delete;
    ~AsideWriter()
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Stopped = true;
        }
        m_Given.notify_one();
        if (m_Thread.joinable()) {
            m_Thread.join();
        }
    }

    void Write(std::shared_ptr<BroadcastShare> share)
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Shares.push_back(std::move(share));
            if (!m_Thread.joinable()) {
                m_Thread = std::thread([this] { Run(); });
            }
        }
        m_Given.notify_one();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        for (;;) {
            m_Given.wait(lock, [this] { return m_Stopped || !m_Shares.empty(); });
            if (m_Stopped) {
                return;
            }
            std::vector<std::shared_ptr<BroadcastShare>> shares;
            shares.swap(m_Shares);
            lock.unlock();
            for (const auto& share : shares) {
                while (Connection* connection = share->Take()) {
                    detail::SafeInvoke([&] { connection->FlushAside(); });
                }
            }
            shares.clear();
            lock.lock();
        }
    }

    std::mutex m_Lock;
    std::condition_variable m_Given;
    std::vector<std::shared_ptr<BroadcastShare>> m_Shares;
    bool m_Stopped = false;
    std::thread m_Thread;
};

class Server final : public TransportBase
{
public:
    Server(std::uint16_t port, std::shared_ptr<PeerSecrets> peers, const LinkSettings& settings)
        : TransportBase(settings), m_Acceptor(Io()), m_AcceptPause(Io()), m_RefusalSummary(Io()),
          m_Peers(std::move(peers))
    {
        const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
        error_code error;
        m_Acceptor.open(endpoint.protocol(), error);
        if (error) {
            throw CannotOpenSocket(error.message());
        }
        m_Acceptor.bind(endpoint, error);
        if (error) {
            throw BindingToAddressFailed(error.message(), error.value());
        }
        m_Acceptor.listen(asio::socket_base::max_listen_connections, error);
        if (error) {
            throw ListenFailed(error.message());
        }
        m_Port = m_Acceptor.local_endpoint(error).port();
        Post([this] { Accept(); });
    }

    ~Server() override
    {
        Shutdown([this] { Stop(); });
    }

    std::uint16_t GetPort() const override { return m_Port; }
    bool IsLinkDown() const override { return false; }

private:
    void Deliver(const Outgoing& message) override
    {
        if (message.to == Destination::One) {
            auto found = m_Open.find(message.connectionId);
            if (found == m_Open.end()) {
                // A late reply or publish to a process that has just gone: nothing is wrong.
                HALYARD_LOG(kc::Logger::Log::Debug, "H2H")
                    << "H2H: write to connection " << message.connectionId << " dropped: not open"
                    << std::endl;
                return;
            }
            found->second->Queue(message.bytes);
            return;
        }
        int queued = 0;
        for (auto& [id, connection] : m_Open) {
            if (message.to == Destination::All || id != message.connectionId) {
                connection->Queue(message.bytes);
                ++queued;
            }
        }
        m_LargeBroadcast = m_LargeBroadcast || (queued > 1 && message.bytes.Size() >= AsideBytes);
    }
    // A large message to several peers (a whole alarm history) is written by two threads: one
    // thread's writes to ten peers one after the other were most of the time the last peer
    // waited. Each connection is still written by one thread at a time, in queue order.
    void Flush() override
    {
        if (!std::exchange(m_LargeBroadcast, false)) {
            for (auto& [id, connection] : m_Open) {
                connection->Flush();
            }
            return;
        }
        std::vector<std::shared_ptr<Connection>> connections;
        connections.reserve(m_Open.size());
        for (auto& [id, connection] : m_Open) {
            connections.push_back(connection);
        }
        auto share = std::make_shared<BroadcastShare>(std::move(connections));
        m_AsideWriter.Write(share);
        while (Connection* connection = share->Take()) {
            connection->Flush();
        }
    }

private:
    void Accept()
    {
        if (!m_Acceptor.is_open() || m_AcceptArmed) {
            return;
        }
        m_AcceptArmed = true;
        auto connection = NewConnection();
        connection->ShareWriting();
        m_Acceptor.async_accept(connection->Socket(), [this, connection](const error_code& error) {
            m_AcceptArmed = false;
            if (!m_Acceptor.is_open()) {
                return;
            }
            if (OutOfResources(error)) {
                PauseAccepting(std::strerror(error.value()));
                return;
            }
            if (!error && IsInDescriptorReserve(connection->Socket().native_handle())) {
                error_code ignored;
                connection->Socket().close(ignored);
                PauseAccepting("only the reserved descriptors are free");
                return;
            }
            if (!error) {
                ResumedAccepting();
                Greet(connection);
            }
            Accept();
        });
    }

    // With the descriptor table full the waiting connection stays queued and the listener stays
    // readable: accepting again at once would spin. The pause grows while the table stays full;
    // the first accept after it ends the pause. A connection that would take one of the reserved
    // descriptors is closed and pauses the same way.
    void PauseAccepting(const char* reason)
    {
        if (m_PauseLength == std::chrono::milliseconds::zero()) {
            m_PauseLength = FirstAcceptPause;
            m_PausedSince = std::chrono::steady_clock::now();
            const LogFold::Verdict verdict = m_PauseLog.Note("", m_PausedSince);
            m_PauseLogged = verdict.write;
            if (verdict.write) {
                HALYARD_LOG(kc::Logger::Log::Warning, "H2H")
                    << "H2H: cannot accept a connection (" << reason
                    << "); accepting paused until descriptors are free" << std::endl;
            }
        } else {
            m_PauseLength = std::min(2 * m_PauseLength, LongestAcceptPause);
        }
        m_AcceptArmed = true;
        m_AcceptPause.expires_after(m_PauseLength);
        m_AcceptPause.async_wait([this](const error_code& cancelled) {
            if (!cancelled) {
                m_AcceptArmed = false;
                Accept();
            }
        });
    }

    static std::size_t PendingLimit()
    {
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
            return MaxPending;
        }
        return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 4), MinPending,
                                       MaxPending);
    }

    void ResumedAccepting()
    {
        if (m_PauseLength == std::chrono::milliseconds::zero()) {
            return;
        }
        m_PauseLength = std::chrono::milliseconds::zero();
        const auto now = std::chrono::steady_clock::now();
        const auto paused =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - m_PausedSince);
        if (const auto summary = m_PauseLog.Due(now)) {
            HALYARD_LOG(kc::Logger::Log::Warning, "H2H")
                << "H2H: accepting paused " << summary->count
                << " more times in the last minute for want of descriptors" << std::endl;
        }
        if (m_PauseLogged) {
            HALYARD_LOG(kc::Logger::Log::Info, "H2H")
                << "H2H: accepting again after " << paused.count() << " ms" << std::endl;
        }
    }

    // Strangers are many and alike: the first few are logged, the rest once a minute.
    void Refuse(Connection& connection, const char* reason) override
    {
        const LogFold::Verdict verdict =
            m_Refusals.Note(connection.PeerAddress(), std::chrono::steady_clock::now());
        if (verdict.summary) {
            LogRefusalSummary(*verdict.summary);
        }
        if (verdict.write) {
            LogRefused(std::string(reason) + " (" + connection.PeerAddress() + ")");
        }
        ArmRefusalSummary();
    }

    void ArmRefusalSummary()
    {
        const auto due = m_Refusals.NextDue();
        if (!due || m_SummaryArmed) {
            return;
        }
        m_SummaryArmed = true;
        m_RefusalSummary.expires_at(*due);
        m_RefusalSummary.async_wait([this](const error_code& cancelled) {
            m_SummaryArmed = false;
            if (cancelled) {
                return;
            }
            if (const auto summary = m_Refusals.Due(std::chrono::steady_clock::now())) {
                LogRefusalSummary(*summary);
            }
            ArmRefusalSummary();
        });
    }

    static void LogRefusalSummary(const LogFold::Folded& summary)
    {
        HALYARD_LOG(kc::Logger::Log::Warning, "H2H")
            << "H2H: " << summary.count << " more peers refused in the last minute, from "
            << LogFold::AddressesText(summary) << std::endl;
    }

    // A new connection gets its challenge and nothing else until it has proved itself.
    void Greet(const std::shared_ptr<Connection>& connection)
    {
        connection->Configure();
        connection->TakePeerAddress();
        try {
            Hello::FillRandom(connection->Random().data(), connection->Random().size());
        } catch (const std::exception& error) {
            Refuse(*connection, error.what());
            connection->Close();
            return;
        }
        // At most a quarter of the descriptor limit waits for a hello: the oldest stranger makes
        // room for the newest, so that idle strangers neither fill the descriptor table (the
        // process needs descriptors for its browsers, files and PLCs) nor keep a web-server
        // process that connects now waiting behind them.
        if (m_Pending.size() >= PendingLimit()) {
            const std::shared_ptr<Connection> oldest = m_Pending.begin()->second;
            Refuse(*oldest, "too many connections wait for their hello");
            OnClosed(*oldest);
        }
        connection->SetSequence(m_NextSequence++);
        m_Pending.emplace(connection->Sequence(), connection);
        StartTimer(connection, "no hello within the time");
        connection->Write(
            MakeFrame(ServiceId::Hello, connection->Random().data(), connection->Random().size()));
        connection->EnableWriting();
        connection->StartReading();
    }

    bool AcceptHeader(Connection& connection, const detail::Header& header) override
    {
        if (connection.Authenticated()) {
            return RefuseOversized(connection, header);
        }
        const char* reason = nullptr;
        if (header.payloadLength > Hello::MaxUnauthenticatedPayload) {
            reason = "oversized message before the hello";
        } else if (header.serviceId != ServiceId::Hello) {
            reason = "message before the hello";
        } else if (header.token != NoReply || header.payloadLength != Hello::AnswerSize) {
            reason = "malformed hello";
        }
        if (reason == nullptr) {
            return true;
        }
        Refuse(connection, reason);
        OnClosed(connection);
        return false;
    }

    void OnMessage(Connection& connection, const detail::Header& header,
                   const std::uint8_t* payload, std::size_t length) override
    {
        if (connection.Authenticated()) {
            Dispatch(connection, header, payload, length);
            return;
        }
        detail::ReadStream stream(payload, length);
        std::uint32_t id = 0;
        detail::MarshallReadUInt32(stream, id);
        const std::uint8_t* proof = stream.position;
        Challenge nonce{};
        std::copy(payload + 36, payload + 68, nonce.begin());
        Secret secret{};
        const PeerSecrets::Verdict verdict =
            m_Peers ? m_Peers->Check(id, connection.Random(), proof, secret)
                    : PeerSecrets::Verdict::UnknownId;
        if (verdict != PeerSecrets::Verdict::Accepted) {
            Refuse(connection, VerdictText(verdict));
            OnClosed(connection);
            return;
        }
        const Digest answer = Hello::ServerProof(secret, nonce, id);
        secret.fill(0);
        auto shared = connection.shared_from_this();
        m_Pending.erase(connection.Sequence());
        connection.SetAuthenticated();
        connection.Timer().cancel();
        connection.SetId(m_NextId++);
        m_Open[connection.Id()] = shared;
        connection.Write(MakeFrame(ServiceId::Hello, answer.data(), answer.size()));
        CallHandlers(m_ConnectHandlers, static_cast<int>(m_Open.size()));
    }

    void OnClosed(Connection& connection) override
    {
        auto shared = connection.shared_from_this();
        connection.Close();
        const auto pending = m_Pending.find(connection.Sequence());
        if (pending != m_Pending.end() && pending->second == shared) {
            m_Pending.erase(pending);
            return;
        }
        auto found = m_Open.find(connection.Id());
        if (found == m_Open.end() || found->second != shared) {
            return;
        }
        m_Open.erase(found);
        CallHandlers(m_CloseHandlers, static_cast<int>(m_Open.size()));
    }

    void Stop()
    {
        error_code ignored;
        m_Acceptor.close(ignored);
        m_AcceptPause.cancel();
        m_RefusalSummary.cancel();
        if (const auto summary = m_Refusals.Flush()) {
            LogRefusalSummary(*summary);
        }
        for (const auto& [sequence, connection] : m_Pending) {
            connection->Close();
        }
        m_Pending.clear();
        for (auto& [id, connection] : m_Open) {
            connection->Close();
        }
        m_Open.clear();
        CallHandlers(m_CloseHandlers, 0);
    }

    static constexpr std::size_t MinPending = 8;
    static constexpr std::size_t MaxPending = 4096;
    static constexpr std::chrono::milliseconds FirstAcceptPause{100};
    static constexpr std::chrono::milliseconds LongestAcceptPause{1000};

    tcp::acceptor m_Acceptor;
    asio::steady_timer m_AcceptPause;
    std::chrono::milliseconds m_PauseLength{0};
    std::chrono::steady_clock::time_point m_PausedSince;
    // One line for a spell of pauses, then one a minute.
    LogFold m_PauseLog{1};
    bool m_PauseLogged = false;
    bool m_AcceptArmed = false;
    LogFold m_Refusals;
    asio::steady_timer m_RefusalSummary;
    bool m_SummaryArmed = false;
    std::shared_ptr<PeerSecrets> m_Peers;
    std::uint16_t m_Port = 0;
    // Ids are not reused within a run, so a late reply for a closed process reaches nobody.
    int m_NextId = 0;
    std::map<int, std::shared_ptr<Connection>> m_Open;
    // A message from this size on is a large broadcast.
    static constexpr std::size_t AsideBytes = 65536;
    // Whether the drain being delivered holds a message for FlushAside.
    bool m_LargeBroadcast = false;
    // After m_Open: it ends before the connections it writes and the I/O service it posts to.
    AsideWriter m_AsideWriter;
    // The connections that have not proved themselves yet, oldest first.
    std::map<std::uint64_t, std::shared_ptr<Connection>> m_Pending;
    std::uint64_t m_NextSequence = 0;
};

class Client final : public TransportBase
{
public:
    Client(std::uint16_t port, const Credentials& credentials, const LinkSettings& settings)
        : TransportBase(settings), m_Credentials(credentials), m_Port(port)
    {
        m_Connection = NewConnection();
        m_Connection->ShareWriting();
        std::string failure;
        try {
            failure = AnswerChallenge();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        if (!failure.empty()) {
            detail::PostLinkError(failure);
            m_Connection->Close();
            m_Down.store(true);
            return;
        }
        // The daemon's proof comes first; until it holds nothing queued is written.
        Post([this] {
            StartTimer(m_Connection, "no proof from the daemon within the time");
            m_Connection->StartReading();
        });
    }

    ~Client() override
    {
        Shutdown([this] { OnClosed(*m_Connection); });
        m_Credentials.secret.fill(0);
    }

    std::uint16_t GetPort() const override { return m_Port; }
    bool IsLinkDown() const override { return m_Down.load(); }

private:
    // Its one connection, whatever the id; WriteToAllBut(0) writes nothing.
    bool Takes(Destination to, int connectionId) const override
    {
        return !m_Down.load() && (to != Destination::AllBut || connectionId != 0);
    }
    void Deliver(const Outgoing& message) override { m_Connection->Queue(message.bytes); }
    void Flush() override { m_Connection->Flush(); }
    bool WriteNow(const Outgoing& message, std::unique_lock<std::mutex>& queueLock) override
    {
        return !m_Down.load() && m_Connection->WriteNow(message.bytes, queueLock);
    }

    // Connects and answers the challenge within the hello's time, before the I/O thread runs.
    // An error text, or empty.
    std::string AnswerChallenge()
    {
        asio::io_context& io = Io();
        tcp::socket& socket = m_Connection->Socket();
        std::string failure;
        bool done = false;
        std::array<std::uint8_t, detail::HeaderSize + Hello::ChallengeSize> challenge{};
        std::vector<std::uint8_t> answer;
        socket.async_connect(
            tcp::endpoint(asio::ip::address_v4::loopback(), m_Port), [&](const error_code& error) {
                if (error) {
                    failure = error.message();
                    done = true;
                    return;
                }
                m_Connection->Configure();
                asio::async_read(
                    socket, asio::buffer(challenge), [&](const error_code& error, std::size_t) {
                        if (error) {
                            failure = "no challenge from the daemon: " + error.message();
                            done = true;
                            return;
                        }
                        answer = Answer(challenge.data(), challenge.size());
                        if (answer.empty()) {
                            failure = "no challenge from the daemon";
                            done = true;
                            return;
                        }
                        asio::async_write(socket, asio::buffer(answer),
                                          [&](const error_code& error, std::size_t) {
                                              if (error) {
                                                  failure = error.message();
                                              }
                                              done = true;
                                          });
                    });
            });
        // The work guard keeps the service busy, so run one handler at a time up to the deadline.
        const auto deadline = std::chrono::steady_clock::now() + m_Settings.helloTimeout;
        while (!done && io.run_one_until(deadline) != 0) {
        }
        if (!done) {
            failure = "no challenge from the daemon within the time";
            error_code ignored;
            socket.close(ignored);
            while (!done && io.run_one_for(m_Settings.helloTimeout) != 0) {
            }
        }
        io.restart();
        return failure;
    }

    // The answer to a challenge frame, or empty when the frame is none.
    std::vector<std::uint8_t> Answer(const std::uint8_t* frame, std::size_t size)
    {
        detail::ReadStream stream(frame, size);
        detail::Header header;
        try {
            detail::UnmarshallHeader(header, stream);
        } catch (const std::exception&) {
            return {};
        }
        if (header.serviceId != ServiceId::Hello || header.token != NoReply ||
            header.payloadLength != Hello::ChallengeSize) {
            return {};
        }
        Challenge challenge{};
        std::copy(stream.position, stream.position + challenge.size(), challenge.begin());
        Hello::FillRandom(m_Nonce.data(), m_Nonce.size());
        const Digest proof = Hello::ClientProof(m_Credentials.secret, challenge, m_Credentials.id);
        std::array<std::uint8_t, Hello::AnswerSize> payload{};
        detail::WriteStream out(payload.data(), payload.size());
        detail::MarshallWriteUInt32(out, m_Credentials.id);
        detail::MarshallWriteBytes(out, proof.data(), proof.data() + proof.size());
        detail::MarshallWriteBytes(out, m_Nonce.data(), m_Nonce.data() + m_Nonce.size());
        return Frame(ServiceId::Hello, payload.data(), payload.size());
    }

    bool AcceptHeader(Connection& connection, const detail::Header& header) override
    {
        if (m_Connected) {
            return RefuseOversized(connection, header);
        }
        if (header.serviceId == ServiceId::Hello && header.token == NoReply &&
            header.payloadLength == Hello::ServerProofSize) {
            return true;
        }
        LogRefused("the daemon sent no proof");
        OnClosed(connection);
        return false;
    }

    void OnMessage(Connection& connection, const detail::Header& header,
                   const std::uint8_t* payload, std::size_t length) override
    {
        if (m_Connected) {
            Dispatch(connection, header, payload, length);
            return;
        }
        const Digest expected = Hello::ServerProof(m_Credentials.secret, m_Nonce, m_Credentials.id);
        if (!Hello::SameDigest(expected.data(), payload, expected.size())) {
            LogRefused("wrong proof from the daemon");
            OnClosed(connection);
            return;
        }
        m_Connected = true;
        connection.SetAuthenticated();
        connection.Timer().cancel();
        CallHandlers(m_ConnectHandlers, 1);
        connection.EnableWriting();
    }

    void OnClosed(Connection& connection) override
    {
        connection.Close();
        m_Down.store(true);
        if (m_Connected) {
            m_Connected = false;
            CallHandlers(m_CloseHandlers, 1);
        }
    }

    Credentials m_Credentials;
    std::uint16_t m_Port;
    Challenge m_Nonce{};
    std::shared_ptr<Connection> m_Connection;
    bool m_Connected = false;
    std::atomic<bool> m_Down{false};
};

} // namespace

std::shared_ptr<TransportAbs> CreateServer(std::uint16_t port, std::shared_ptr<PeerSecrets> peers,
                                           const LinkSettings& settings)
{
    return std::make_shared<Server>(port, std::move(peers), settings);
}

std::shared_ptr<TransportAbs> CreateClient(std::uint16_t port, const Credentials& credentials,
                                           const LinkSettings& settings)
{
    return std::make_shared<Client>(port, credentials, settings);
}

} // namespace H2H::BAsio
