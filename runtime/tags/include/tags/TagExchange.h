// The tag exchange, service 2 of the runtime-to-runtime link: a web daemon and its web-server
// processes keep their shared tags equal by sending tag ids and the raw bytes of values. Both
// processes load the same project, so an id names the same tag on both sides.
#pragma once

#include <h2h/RpcClient.h>
#include <h2h/Service.h>

#include <tags/RpcUserLogger.h>
#include <tags/ValueBytes.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace DataModel {
class DataAbs;
}

namespace Tag {

class AssignAndSyncWriteHalyard;
class AssignAndSyncWriteHWS;
class Value;
class ValueManager;

namespace Rpc {

namespace Function {
constexpr std::uint8_t Values = 0;
constexpr std::uint8_t ReadValues = 1;
constexpr std::uint8_t Subscribe = 2;
constexpr std::uint8_t Unsubscribe = 3;
constexpr std::uint8_t AssignText = 4;
constexpr std::uint8_t AssignResult = 5;
// A web-server process to its daemon, unanswered: the process refused a write into the tag of
// this id (uint32) because the daemon does not share it.
constexpr std::uint8_t NotShared = 6;
} // namespace Function

constexpr const char* CannotEvaluateTagId = "tags: Cannot evaluate tag id";

using DataList = std::vector<DataModel::DataAbs*>;
// The data objects of one values message, seen for the length of one call.
using DataSpan = std::span<DataModel::DataAbs* const>;

// Tag ids to the process's own value objects and back.
class IDMapper
{
public:
    // The process's value pool when none is given.
    explicit IDMapper(ValueManager* values = nullptr);
    virtual ~IDMapper() = default;
    virtual std::pair<bool, std::uint32_t> GetTagId(const DataModel::DataAbs* data) const;
    // Null for an id without value.
    virtual DataModel::DataAbs* GetData(std::uint32_t id) const;
    virtual Value* GetValue(std::uint32_t id) const;

private:
    ValueManager* m_Values;
};

// One entry of a values list as read from a message: the bytes point into the message.
struct ValueEntry
{
    std::uint32_t id = 0;
    const std::uint8_t* bytes = nullptr;
    std::uint16_t size = 0;
};

// A values list to send: the entries' heads and their bytes in one buffer, so that a list of
// thousands of values takes a few allocations.
class EncodedValues
{
public:
    void Reserve(std::size_t count, std::size_t bytes);
    // Empties the list and keeps its storage for the next.
    void Clear();
    // False (nothing added) when the list is full or the bytes are more than an entry holds.
    bool Add(std::uint32_t id, const std::uint8_t* bytes, std::size_t size);
    std::size_t Count() const { return m_Heads.size(); }
    // The field's size: the count, then per entry id, length and bytes.
    std::size_t ListSize() const { return 2 + 6 * m_Heads.size() + m_Bytes.size(); }
    void Write(H2H::detail::WriteStream& stream) const;

private:
    struct Head
    {
        std::uint32_t id;
        std::uint16_t size;
    };
    std::vector<Head> m_Heads;
    Bytes m_Bytes;
};

// Reads a whole values list (count, entries); throws the link's underflow when the payload ends
// early, before anything is applied.
std::vector<ValueEntry> ReadValuesList(H2H::detail::ReadStream& stream);

// How received values are applied.
enum class ApplyRule
{
    // Values messages: only tags with SyncWrite take a value, the tags both sides share.
    SharedOnly,
    // A read answer: an entry of no bytes leaves its value as it is, silently.
    Answer,
};

// Applies the entries in order, each under its data object's lock; a held data object changes
// nothing. Refused entries are skipped and the rest applied; each kind of refusal is posted once
// per call. Gives the entries that were taken (stored or already equal).
std::vector<ValueEntry> ApplyValues(const std::vector<ValueEntry>& entries, const IDMapper& mapper,
                                    ApplyRule rule);

// The ids of the data objects; one the mapper does not know is posted and left out.
std::vector<std::uint32_t> ToIds(const DataList& data, const IDMapper& mapper);

// The daemon's side of subscribe and unsubscribe: the web-server processes' tag usage joins the
// daemon's own.
class Subscriber
{
public:
    explicit Subscriber(std::shared_ptr<IDMapper> mapper);
    virtual ~Subscriber() = default;
    virtual void Subscribe(const std::vector<std::uint32_t>& ids);
    virtual void Unsubscribe(const std::vector<std::uint32_t>& ids);

private:
    std::shared_ptr<IDMapper> m_Mapper;
};

// The daemon's sending side.
class Server
{
public:
    Server(std::shared_ptr<H2H::RpcClient> client, std::shared_ptr<IDMapper> mapper);

    void Start();
    // 0 sent, 2 sending failed.
    int SendResult(int connectionId, H2H::Token token, std::uint8_t result);
    // A values message to every connected web-server process, without waiting. False (nothing
    // sent) when a data object has no tag id. The entries are encoded into a list kept by the
    // calling thread, so a stream of changes allocates nothing per message.
    bool Publish(DataSpan data);
    // The entries as a values message to every connection but the one they came from.
    bool ForwardValues(int connectionId, const EncodedValues& entries);
    // The answer to a read: 1, 1 and a values list in request order; an id without value (or
    // whose value cannot be encoded) gets an entry of no bytes.
    void SendValues(int connectionId, H2H::Token token,
                    const std::vector<std::pair<std::uint32_t, DataModel::DataAbs*>>& values);
    // Function 5 to one connection, waited for: the peer's result byte, 0 when none came.
    std::uint8_t SendAssignResult(int connectionId, bool result,
                                  const std::optional<PendingUserRecord>& record);

    const std::shared_ptr<H2H::RpcClient>& GetRpcClient() const { return m_Client; }
    const std::shared_ptr<IDMapper>& GetMapper() const { return m_Mapper; }

private:
    std::shared_ptr<H2H::RpcClient> m_Client;
    std::shared_ptr<IDMapper> m_Mapper;
};

// The web-server process's sending side. Every request waits at most the link's response
// time-out.
class Client
{
public:
    // Where the sending of a published change is queued (the GUI thread's task queue).
    class AsyncQueueAbs
    {
    public:
        virtual ~AsyncQueueAbs() = default;
        virtual void Post(std::function<void()> function) = 0;
    };

    Client(std::shared_ptr<H2H::RpcClient> client, std::shared_ptr<IDMapper> mapper);

    void Start();
    int SendResult(int connectionId, H2H::Token token, std::uint8_t result);
    // Requests 2 and 3: true on the daemon's 1; an empty list sends nothing and is true.
    bool Subscribe(const DataList& data);
    bool Unsubscribe(const DataList& data);
    // Request 1: the current values from the daemon, applied on the calling thread. False when
    // no answer came or it does not hold one entry per id.
    bool ReadValues(const DataList& data);
    // Request 4: the daemon's result byte, 0 when none came.
    std::uint8_t AssignText(const DataModel::DataAbs* data, const std::string& text);
    // A values message whose sending is posted to the queue; false (nothing posted) when a data
    // object has no tag id.
    bool PublishAsync(DataSpan data, AsyncQueueAbs& queue);
    // A values message of the data objects' current values, waited for: true only when the
    // daemon answered 1.
    bool SendValuesSync(const DataList& data);
    // Function 6, without waiting.
    void TellNotShared(std::uint32_t id);

    const std::shared_ptr<H2H::RpcClient>& GetRpcClient() const { return m_Client; }
    const std::shared_ptr<IDMapper>& GetMapper() const { return m_Mapper; }

private:
    bool SendIds(std::uint8_t function, const DataList& data);

    std::shared_ptr<H2H::RpcClient> m_Client;
    std::shared_ptr<IDMapper> m_Mapper;
    std::shared_ptr<IDMapper> m_PublishMapper;
};

// Sends a complete values request synchronously; 1 when the daemon answered 1.
std::uint8_t SendValuesRequest(H2H::RpcClient& client, const EncodedValues& entries);

// The entries of the data objects in list order, into a list that is cleared first; false (the
// list left empty) when a data object has no tag id (the error is posted). A value that cannot be
// encoded is left out. scratch holds one value's bytes on the way.
bool EncodeValues(DataSpan data, const IDMapper& mapper, EncodedValues& entries, Bytes& scratch);

// Withdrawing a handler from the link takes effect on the link's thread later: the owner closes
// the handler before the values it serves go, and a message that is being handled is finished
// first.
class ClosableHandler : public H2H::ServiceHandlerAbs
{
public:
    // Once it returns, no message is handled any more.
    void Close();

protected:
    // Runs the handling unless closed; false when closed.
    template <typename F> bool WhileOpen(F&& handle)
    {
        std::lock_guard<std::mutex> lock(m_Running);
        if (m_Closed) {
            return false;
        }
        handle();
        return true;
    }

private:
    std::mutex m_Running;
    bool m_Closed = false;
};

// The daemon's handler of service 2. Runs on the link's I/O thread; assignments go to the GUI
// thread's task queue because their write waits for the PLC. A process's notice of a refused
// write is shown there too (ReportNotShared), only for a tag the daemon itself does not share: a
// process names a tag, never a text of its own.
class ServiceHandlerHalyard final : public ClosableHandler
{
public:
    ServiceHandlerHalyard(std::shared_ptr<Server> server, std::shared_ptr<Subscriber> subscriber,
                          std::shared_ptr<AssignAndSyncWriteHalyard> syncWrite,
                          std::shared_ptr<UserLoggerAbs> logger);
    void Handle(int connectionId, H2H::Token token, const std::uint8_t* payload,
                std::size_t length) override;

private:
    void HandleOpen(int connectionId, H2H::Token token, const std::uint8_t* payload,
                    std::size_t length);
    std::uint8_t HandleFunction(std::uint8_t function, int connectionId, H2H::Token token,
                                H2H::detail::ReadStream& stream, bool& answered);

    std::shared_ptr<Server> m_Server;
    std::shared_ptr<Subscriber> m_Subscriber;
    std::shared_ptr<AssignAndSyncWriteHalyard> m_SyncWrite;
    std::shared_ptr<UserLoggerAbs> m_Logger;
};

// The web-server process's handler of service 2.
class ServiceHandlerHWS final : public ClosableHandler
{
public:
    ServiceHandlerHWS(std::shared_ptr<Client> client,
                      std::shared_ptr<AssignAndSyncWriteHWS> syncWrite,
                      std::shared_ptr<UserLoggerAbs> logger);
    void Handle(int connectionId, H2H::Token token, const std::uint8_t* payload,
                std::size_t length) override;

private:
    void HandleOpen(int connectionId, H2H::Token token, const std::uint8_t* payload,
                    std::size_t length);

    std::shared_ptr<Client> m_Client;
    std::shared_ptr<AssignAndSyncWriteHWS> m_SyncWrite;
    std::shared_ptr<UserLoggerAbs> m_Logger;
};

} // namespace Rpc
} // namespace Tag
