/*
 * Carries tag values, subscriptions and text assignments between the server process and the
 * web-server process, with both ends of the exchange in one place. A request starts with a
 * function byte, which the receiving handler uses to choose how to read the rest. Outgoing values
 * are encoded into an EncodedValues list and written from there; incoming ones are read as entries
 * that point into the payload and are then applied to the tags. The server end also forwards the
 * values it took to its other connections. A text assignment crosses twice: the request is
 * answered as soon as the write is queued, and the outcome follows later as a separate
 * AssignResult call.
 */
#include <tags/AssignAndSyncWrite.h>
#include <tags/AssignAndSyncWriteHWS.h>
#include <tags/NotShared.h>
#include <tags/TagExchange.h>
#include <tags/TagUsageRegistry.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <services/LogSetup.h>
#include <services/SystemMessages.h>
#include <services/TaskQueue.h>

#include <algorithm>
#include <limits>

namespace Tag::Rpc {

using H2H::detail::ReadStream;
using H2H::detail::WriteStream;

namespace {

// Counts travel as 16 bits, so a list holds at most 65535 entries. Senders have to check this
// before the count is narrowed.
constexpr std::size_t MaxListCount = std::numeric_limits<std::uint16_t>::max();
// Entries of a published list whose storage its thread keeps for the next.
constexpr std::size_t KeptPublishCount = 1024;

// Reads a 16-bit count followed by that many 32-bit ids. With 10 bytes left after the count, 10 /
// 4 = 2, so a count of 3 is refused.
std::vector<std::uint32_t> ReadIdList(ReadStream& stream)
{
    std::uint16_t count = 0;
    H2H::detail::MarshallReadUInt16(stream, count);
    // An absurd count fails on the bytes that are not there, before any memory is taken for it.
    if (stream.left / 4 < count) {
        throw H2H::detail::MarshallReadBufferUnderflow();
    }
    std::vector<std::uint32_t> ids(count);
    for (std::uint32_t& id : ids) {
        H2H::detail::MarshallReadUInt32(stream, id);
    }
    return ids;
}

// The cast drops the upper bits of a larger size: 65536 ids would be announced as 0. SendIds and
// ReadValues therefore compare with MaxListCount before they get here.
void WriteIdList(WriteStream& stream, const std::vector<std::uint32_t>& ids)
{
    H2H::detail::MarshallWriteUInt16(stream, static_cast<std::uint16_t>(ids.size()));
    for (std::uint32_t id : ids) {
        H2H::detail::MarshallWriteUInt32(stream, id);
    }
}

// Each kind of refusal is told once per message: a flood of bad entries is one line.
class RefusalReport
{
public:
    void UnknownTag()
    {
        if (!m_Unknown) {
            m_Unknown = true;
            SystemMessage::PostError(CannotEvaluateTagId);
        }
    }
    void DoesNotFit(std::size_t size, std::uint32_t id)
    {
        // Only the first misfit is described with its size and id; later ones in the same message
        // leave no trace.
        if (!m_DoesNotFit) {
            m_DoesNotFit = true;
            SystemMessage::PostError("tags: value of " + std::to_string(size) +
                                     " bytes does not fit tag " + std::to_string(id));
        }
    }
    void Failed(const std::string& text)
    {
        if (!m_Failed) {
            m_Failed = true;
            SystemMessage::PostError("tags: " + text);
        }
    }

private:
    // One flag for each kind, so an unknown tag does not hide a value that does not fit.
    bool m_Unknown = false;
    bool m_DoesNotFit = false;
    bool m_Failed = false;
};

// Makes a list that owns its bytes from entries that only point into a received payload. The sizes
// are summed first so that the byte buffer is reserved once.
EncodedValues CopyEntries(const std::vector<ValueEntry>& entries)
{
    EncodedValues copies;
    std::size_t bytes = 0;
    for (const ValueEntry& entry : entries) {
        bytes += entry.size;
    }
    copies.Reserve(entries.size(), bytes);
    for (const ValueEntry& entry : entries) {
        copies.Add(entry.id, entry.bytes, entry.size);
    }
    return copies;
}

// The bytes of one data object; false when it cannot be encoded (nothing posted).
bool TryEncode(const DataModel::DataAbs& data, Bytes& bytes)
{
    // Catching everything here limits a failing object to its own entry instead of losing the
    // whole list. The size check matches the 16-bit size field of an entry. After false, bytes may
    // still hold data and must not be sent.
    try {
        return EncodeValue(data, bytes) &&
               bytes.size() <= std::numeric_limits<std::uint16_t>::max();
    } catch (...) {
        return false;
    }
}

} // namespace

// A null argument selects the process-wide manager. The mapper keeps a plain pointer and does not
// own the manager, which has to outlive it.
IDMapper::IDMapper(ValueManager* values)
    : m_Values(values != nullptr ? values : ValueManager::Instance())
{}

// The id counts only when the first member is true.
std::pair<bool, std::uint32_t> IDMapper::GetTagId(const DataModel::DataAbs* data) const
{
    return m_Values->GetTagId(data);
}

// Null stands both for an id that is not found and for a value without a data object.
DataModel::DataAbs* IDMapper::GetData(std::uint32_t id) const
{
    Value* value = m_Values->Find(id);
    return value != nullptr ? value->GetData() : nullptr;
}

Value* IDMapper::GetValue(std::uint32_t id) const
{
    return m_Values->Find(id);
}

// Reads a count and then, for each entry, a 32-bit id, a 16-bit size and the bytes. Nothing is
// copied: entry.bytes points into the buffer behind the stream, which has to stay alive and
// unchanged while the entries are used.
std::vector<ValueEntry> ReadValuesList(ReadStream& stream)
{
    std::uint16_t count = 0;
    H2H::detail::MarshallReadUInt16(stream, count);
    // Every entry takes at least six bytes.
    if (stream.left / 6 < count) {
        throw H2H::detail::MarshallReadBufferUnderflow();
    }
    std::vector<ValueEntry> entries(count);
    for (ValueEntry& entry : entries) {
        H2H::detail::MarshallReadUInt32(stream, entry.id);
        H2H::detail::MarshallReadUInt16(stream, entry.size);
        // The check on the count covers only the six fixed bytes of each entry, so each size is
        // checked against what is left. A throw here drops the whole list before any value has
        // been applied.
        if (stream.left < entry.size) {
            throw H2H::detail::MarshallReadBufferUnderflow();
        }
        entry.bytes = stream.position;
        stream.Advance(entry.size);
    }
    return entries;
}

void EncodedValues::Reserve(std::size_t count, std::size_t bytes)
{
    m_Heads.reserve(count);
    m_Bytes.reserve(bytes);
}

void EncodedValues::Clear()
{
    // Clearing a vector keeps its capacity, which is what lets Publish reuse its list from message
    // to message.
    m_Heads.clear();
    m_Bytes.clear();
}

// Appends a head and its bytes, or changes nothing and returns false when the list is full or the
// value exceeds 65535 bytes. A size of zero is accepted; SendValues uses it for an id that has no
// value to give.
bool EncodedValues::Add(std::uint32_t id, const std::uint8_t* bytes, std::size_t size)
{
    if (m_Heads.size() >= MaxListCount || size > std::numeric_limits<std::uint16_t>::max()) {
        return false;
    }
    m_Heads.push_back({id, static_cast<std::uint16_t>(size)});
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    return true;
}

void EncodedValues::Write(WriteStream& stream) const
{
    H2H::detail::MarshallWriteUInt16(stream, static_cast<std::uint16_t>(m_Heads.size()));
    // The values lie back to back in the order of their heads, so a running pointer finds each
    // one. Sizes 2, 0 and 4 are read from offsets 0, 2 and 2. The field order has to match
    // ReadValuesList.
    const std::uint8_t* bytes = m_Bytes.data();
    for (const Head& head : m_Heads) {
        H2H::detail::MarshallWriteUInt32(stream, head.id);
        H2H::detail::MarshallWriteUInt16(stream, head.size);
        H2H::detail::MarshallWriteBytes(stream, bytes, bytes + head.size);
        bytes += head.size;
    }
}

// Decodes each entry into its tag and returns those that were taken, still pointing into the
// caller's buffer. A refused entry does not stop the rest. Under SharedOnly a tag must carry
// SyncWrite; under Answer that flag is not asked for, because the values were requested by this
// process.
std::vector<ValueEntry> ApplyValues(const std::vector<ValueEntry>& entries, const IDMapper& mapper,
                                    ApplyRule rule)
{
    std::vector<ValueEntry> taken;
    RefusalReport report;
    for (const ValueEntry& entry : entries) {
        // In an answer, no bytes means that the other end had no value to give, so the tag keeps
        // its own and nothing is reported.
        if (rule == ApplyRule::Answer && entry.size == 0) {
            continue;
        }
        Value* value = mapper.GetValue(entry.id);
        DataModel::DataAbs* data = value != nullptr ? value->GetData() : nullptr;
        // A peer never sets a tag that stays local to each process.
        if (data == nullptr ||
            (rule == ApplyRule::SharedOnly && !value->HasFlag(Value::SyncWrite))) {
            report.UnknownTag();
            continue;
        }
        DecodeResult result = DecodeResult::DoesNotFit;
        // The try block covers a single entry, so a value that throws is reported and the loop
        // goes on with the next.
        try {
            result = DecodeValue(*data, entry.bytes, entry.bytes + entry.size);
        } catch (const std::exception& error) {
            report.Failed(error.what());
            continue;
        } catch (...) {
            report.Failed("value of tag " + std::to_string(entry.id) + " cannot be decoded");
            continue;
        }
        switch (result) {
        // Unchanged counts as taken too, so the server forwards a value to its other connections
        // even when it already held the same one itself.
        case DecodeResult::Changed:
        case DecodeResult::Unchanged:
            taken.push_back(entry);
            break;
        // Neither an error nor taken: the entry is left out of the result and so is not forwarded.
        case DecodeResult::Held:
            break;
        case DecodeResult::DoesNotFit:
        case DecodeResult::NotConvertible:
            report.DoesNotFit(entry.size, entry.id);
            break;
        }
    }
    return taken;
}

// Objects without a tag are reported and left out, so the result can be shorter than the input and
// its positions need not match those of data.
std::vector<std::uint32_t> ToIds(const DataList& data, const IDMapper& mapper)
{
    std::vector<std::uint32_t> ids;
    ids.reserve(data.size());
    for (const DataModel::DataAbs* object : data) {
        const auto [found, id] = mapper.GetTagId(object);
        if (found) {
            ids.push_back(id);
        } else {
            SystemMessage::PostError(CannotEvaluateTagId);
        }
    }
    return ids;
}

// Fills entries with the current value of each object. An object without a tag id fails the whole
// list and leaves it empty, while one that cannot be encoded is merely skipped. True can therefore
// come with fewer entries than objects, or with none.
bool EncodeValues(DataSpan data, const IDMapper& mapper, EncodedValues& entries, Bytes& scratch)
{
    entries.Clear();
    if (data.size() > MaxListCount) {
        SystemMessage::PostError("tags: " + std::to_string(data.size()) +
                                 " values are too many for one message");
        return false;
    }
    // Four bytes for each value is only a first reservation; the buffer grows when the values are
    // longer.
    entries.Reserve(data.size(), 4 * data.size());
    for (const DataModel::DataAbs* object : data) {
        const auto [found, id] = mapper.GetTagId(object);
        if (!found || object == nullptr) {
            SystemMessage::PostError(CannotEvaluateTagId);
            entries.Clear();
            return false;
        }
        if (TryEncode(*object, scratch)) {
            entries.Add(id, scratch.data(), scratch.size());
        }
    }
    return true;
}

std::uint8_t SendValuesRequest(H2H::RpcClient& client, const EncodedValues& entries)
{
    // Stays 0 unless the other end answers, so a call that brings no reply counts as a failure.
    // The announced length is the function byte plus the list and has to agree with what the
    // writer puts out.
    std::uint8_t reply = 0;
    const int sent = client.Call(
        H2H::ServiceId::TagExchange, 1 + entries.ListSize(),
        [&](WriteStream& stream) {
            H2H::detail::MarshallWriteUInt8(stream, Function::Values);
            entries.Write(stream);
        },
        [&](ReadStream& stream) { H2H::detail::MarshallReadUInt8(stream, reply); });
    return sent == H2H::RpcClient::Sent && reply == 1 ? 1 : 0;
}

Subscriber::Subscriber(std::shared_ptr<IDMapper> mapper) : m_Mapper(std::move(mapper)) {}

void Subscriber::Subscribe(const std::vector<std::uint32_t>& ids)
{
    TagUsageRegistry& registry = TagUsageRegistry::Instance();
    for (std::uint32_t id : ids) {
        registry.Add(m_Mapper->GetValue(id));
    }
    // One Commit after the loop lets the registry handle the whole list as a batch instead of tag
    // by tag.
    registry.Commit();
}

void Subscriber::Unsubscribe(const std::vector<std::uint32_t>& ids)
{
    TagUsageRegistry& registry = TagUsageRegistry::Instance();
    for (std::uint32_t id : ids) {
        registry.Remove(m_Mapper->GetValue(id));
    }
    registry.Commit();
}

Server::Server(std::shared_ptr<H2H::RpcClient> client, std::shared_ptr<IDMapper> mapper)
    : m_Client(std::move(client)), m_Mapper(std::move(mapper))
{}

void Server::Start()
{
    m_Client->Start();
}

// Callers see just two outcomes: anything other than Sent becomes Failed.
int Server::SendResult(int connectionId, H2H::Token token, std::uint8_t result)
{
    return m_Client->SendReply(connectionId, token, result) == H2H::RpcClient::Sent
               ? H2H::RpcClient::Sent
               : H2H::RpcClient::Failed;
}

bool Server::Publish(DataSpan data)
{
    // Kept by the thread from message to message.
    thread_local EncodedValues entries;
    // Holds the encoded bytes of one value at a time while the list is built.
    thread_local Bytes scratch;
    if (!EncodeValues(data, *m_Mapper, entries, scratch)) {
        return false;
    }
    // Sent with NoReply, so a true result says that the message went out, not that a receiver
    // applied it.
    const int sent =
        m_Client->MarshalAndSend(H2H::ServiceId::TagExchange, H2H::NoReply, 1 + entries.ListSize(),
                                 [&](WriteStream& stream) {
                                     H2H::detail::MarshallWriteUInt8(stream, Function::Values);
                                     entries.Write(stream);
                                 });
    // A list far larger than a change's gives its storage back.
    if (entries.Count() > KeptPublishCount) {
        // Assigning a new object is needed here, since Clear would keep the capacity.
        entries = EncodedValues();
    }
    return sent == H2H::RpcClient::Sent;
}

bool Server::ForwardValues(int connectionId, const EncodedValues& entries)
{
    // The connection the values came from is left out, so a change is not sent back to its origin.
    m_Client->MarshalAndSendToAllBut(connectionId, H2H::ServiceId::TagExchange, H2H::NoReply,
                                     1 + entries.ListSize(), [&](WriteStream& stream) {
                                         H2H::detail::MarshallWriteUInt8(stream, Function::Values);
                                         entries.Write(stream);
                                     });
    return true;
}

// Answers a ReadValues request with one entry for each requested id, in the order of the request.
// Ids without a value keep their place as empty entries, because Client::ReadValues rejects an
// answer whose count differs from its request.
void Server::SendValues(int connectionId, H2H::Token token,
                        const std::vector<std::pair<std::uint32_t, DataModel::DataAbs*>>& values)
{
    EncodedValues entries;
    entries.Reserve(values.size(), 4 * values.size());
    Bytes scratch;
    for (const auto& [id, data] : values) {
        // No bytes: the web-server process leaves that value as it is.
        if (data == nullptr || !TryEncode(*data, scratch)) {
            // Without this, bytes left from the previous value or from a failed attempt would go
            // out under this id.
            scratch.clear();
        }
        entries.Add(id, scratch.data(), scratch.size());
    }
    // The 2 stands for the two status bytes ahead of the list. The client steps over the first and
    // takes the second as its sign of acceptance.
    m_Client->MarshalAndSendTo(connectionId, H2H::ServiceId::Reply, token, 2 + entries.ListSize(),
                               [&](WriteStream& stream) {
                                   H2H::detail::MarshallWriteUInt8(stream, 1);
                                   H2H::detail::MarshallWriteUInt8(stream, 1);
                                   entries.Write(stream);
                               });
}

// Tells the web-server process how a queued assignment ended, along with the last log record if
// there was one. Returns the answer of the other end, which is 1 when an assignment was waiting
// for the result, or 0 when the call did not go through.
std::uint8_t Server::SendAssignResult(int connectionId, bool result,
                                      const std::optional<PendingUserRecord>& record)
{
    std::string text = record ? record->text : std::string();
    if (text.size() > std::numeric_limits<std::uint16_t>::max()) {
        // The length of the text has to fit 16 bits, so a longer record text is cut to 65535 bytes
        // rather than losing the result.
        text.resize(std::numeric_limits<std::uint16_t>::max());
    }
    const std::uint8_t category = record ? static_cast<std::uint8_t>(record->category) : 0;
    std::uint8_t reply = 0;
    // The 4 counts function, result, presence flag and category. Without a record the last two are
    // 0 and the text is empty, so the layout is the same in both cases.
    const int sent = m_Client->CallTo(
        connectionId, H2H::ServiceId::TagExchange, 4 + H2H::detail::TextFieldSize(text.size()),
        [&](WriteStream& stream) {
            H2H::detail::MarshallWriteUInt8(stream, Function::AssignResult);
            H2H::detail::MarshallWriteUInt8(stream, result ? 1 : 0);
            H2H::detail::MarshallWriteUInt8(stream, record ? 1 : 0);
            H2H::detail::MarshallWriteUInt8(stream, category);
            H2H::detail::MarshallWriteText(stream, text);
        },
        [&](ReadStream& stream) { H2H::detail::MarshallReadUInt8(stream, reply); });
    return sent == H2H::RpcClient::Sent ? reply : 0;
}

// The first mapper is copied and the second moved from the same argument. Members are initialised
// in the order of their declaration, so m_Mapper has to be declared before m_PublishMapper or it
// would copy an emptied pointer.
Client::Client(std::shared_ptr<H2H::RpcClient> client, std::shared_ptr<IDMapper> mapper)
    : m_Client(std::move(client)), m_Mapper(mapper), m_PublishMapper(std::move(mapper))
{}

void Client::Start()
{
    m_Client->Start();
}

int Client::SendResult(int connectionId, H2H::Token token, std::uint8_t result)
{
    return m_Client->SendReply(connectionId, token, result) == H2H::RpcClient::Sent
               ? H2H::RpcClient::Sent
               : H2H::RpcClient::Failed;
}

// Shared by Subscribe and Unsubscribe, whose messages differ only in the function byte. True means
// that the other end answered 1, or that there was nothing to send.
bool Client::SendIds(std::uint8_t function, const DataList& data)
{
    if (data.empty()) {
        return true;
    }
    const std::vector<std::uint32_t> ids = ToIds(data, *m_Mapper);
    // Also true when none of the objects had a tag: ToIds has reported them already and no request
    // goes out.
    if (ids.empty()) {
        return true;
    }
    if (ids.size() > MaxListCount) {
        SystemMessage::PostError("tags: " + std::to_string(ids.size()) +
                                 " tags are too many for one request");
        return false;
    }
    std::uint8_t reply = 0;
    // Three bytes for the function and the count, then four for each id: two ids make 3 + 4 * 2 =
    // 11 bytes.
    const int sent = m_Client->Call(
        H2H::ServiceId::TagExchange, 3 + 4 * ids.size(),
        [&](WriteStream& stream) {
            H2H::detail::MarshallWriteUInt8(stream, function);
            WriteIdList(stream, ids);
        },
        [&](ReadStream& stream) { H2H::detail::MarshallReadUInt8(stream, reply); });
    return sent == H2H::RpcClient::Sent && reply == 1;
}

bool Client::Subscribe(const DataList& data)
{
    return SendIds(Function::Subscribe, data);
}

bool Client::Unsubscribe(const DataList& data)
{
    return SendIds(Function::Unsubscribe, data);
}

// Fetches the current values of the given tags and applies them before returning. True means that
// a complete answer arrived; single values may still have been refused by ApplyValues.
bool Client::ReadValues(const DataList& data)
{
    if (data.empty()) {
        return true;
    }
    const std::vector<std::uint32_t> ids = ToIds(data, *m_Mapper);
    if (ids.size() > MaxListCount) {
        SystemMessage::PostError("tags: " + std::to_string(ids.size()) +
                                 " tags are too many for one request");
        return false;
    }
    std::uint8_t accepted = 0;
    Bytes answer;
    const int sent = m_Client->Call(
        H2H::ServiceId::TagExchange, 3 + 4 * ids.size(),
        [&](WriteStream& stream) {
            H2H::detail::MarshallWriteUInt8(stream, Function::ReadValues);
            WriteIdList(stream, ids);
        },
        [&](ReadStream& stream) {
            std::uint8_t first = 0;
            // Read only to move the stream on to the second byte, which decides whether the answer
            // is used.
            H2H::detail::MarshallReadUInt8(stream, first);
            H2H::detail::MarshallReadUInt8(stream, accepted);
            // The payload lives only while the reader runs: the list is read on this thread.
            answer.assign(stream.position, stream.position + stream.left);
        });
    if (sent != H2H::RpcClient::Sent || accepted == 0) {
        return false;
    }
    // The entries will point into answer, so it has to stay untouched until ApplyValues is done.
    ReadStream stream(answer.data(), answer.size());
    std::vector<ValueEntry> entries;
    try {
        entries = ReadValuesList(stream);
    } catch (const H2H::detail::MarshallReadBufferUnderflow& error) {
        SystemMessage::PostError(std::string("tags: ") + error.what());
        return false;
    }
    // Checked before anything is applied, so an answer with a wrong count changes no tag. The
    // entries themselves are matched by id, not by position.
    if (entries.size() != ids.size()) {
        return false;
    }
    ApplyValues(entries, *m_Mapper, ApplyRule::Answer);
    return true;
}

void Client::TellNotShared(std::uint32_t id)
{
    // The five bytes are the function and a 32-bit id. No reply is requested, so the caller learns
    // nothing about the outcome.
    m_Client->MarshalAndSend(H2H::ServiceId::TagExchange, H2H::NoReply, 5,
                             [id](WriteStream& stream) {
                                 H2H::detail::MarshallWriteUInt8(stream, Function::NotShared);
                                 H2H::detail::MarshallWriteUInt32(stream, id);
                             });
}

// Asks the server process to write text to a tag. The reply 1 means only that the write was queued
// there; its outcome comes later as AssignResult. The result is 0 when the text exceeds 65535
// bytes, the call fails or the server refuses the tag.
std::uint8_t Client::AssignText(const DataModel::DataAbs* data, const std::string& text)
{
    const auto [found, id] = m_Mapper->GetTagId(data);
    const std::uint32_t tagId = found ? id : ValueManager::NoTag;
    if (text.size() > std::numeric_limits<std::uint16_t>::max()) {
        return 0;
    }
    std::uint8_t reply = 0;
    const int sent = m_Client->Call(
        H2H::ServiceId::TagExchange, 5 + H2H::detail::TextFieldSize(text.size()),
        [&](WriteStream& stream) {
            H2H::detail::MarshallWriteUInt8(stream, Function::AssignText);
            H2H::detail::MarshallWriteUInt32(stream, tagId);
            H2H::detail::MarshallWriteText(stream, text);
        },
        [&](ReadStream& stream) { H2H::detail::MarshallReadUInt8(stream, reply); });
    return sent == H2H::RpcClient::Sent ? reply : 0;
}

// Encodes on the calling thread, so the queued job carries its own bytes and never touches the
// data objects. True means queued; a later failure to send shows up only in the debug log.
bool Client::PublishAsync(DataSpan data, AsyncQueueAbs& queue)
{
    EncodedValues entries;
    Bytes scratch;
    if (!EncodeValues(data, *m_PublishMapper, entries, scratch)) {
        return false;
    }
    // The job holds the link weakly so that a waiting queue does not keep it alive. If the link is
    // gone when the job runs, the values are dropped.
    std::weak_ptr<H2H::RpcClient> link = m_Client;
    queue.Post([link, entries = std::move(entries)] {
        std::shared_ptr<H2H::RpcClient> client = link.lock();
        if (!client) {
            return;
        }
        if (SendValuesRequest(*client, entries) != 1) {
            HALYARD_LOG(kc::Logger::Log::Debug, "tag")
                << "publish operation not successful" << std::endl;
        }
    });
    return true;
}

// Sends on the calling thread and returns true only when the other end answered 1. If encoding
// fails, the && keeps the request from being sent.
bool Client::SendValuesSync(const DataList& data)
{
    EncodedValues entries;
    Bytes scratch;
    return EncodeValues(data, *m_Mapper, entries, scratch) &&
           SendValuesRequest(*m_Client, entries) == 1;
}

ServiceHandlerHalyard::ServiceHandlerHalyard(std::shared_ptr<Server> server,
                                             std::shared_ptr<Subscriber> subscriber,
                                             std::shared_ptr<AssignAndSyncWriteHalyard> syncWrite,
                                             std::shared_ptr<UserLoggerAbs> logger)
    : m_Server(std::move(server)), m_Subscriber(std::move(subscriber)),
      m_SyncWrite(std::move(syncWrite)), m_Logger(std::move(logger))
{}

void ClosableHandler::Close()
{
    // The flag is set under m_Running, so Close waits until whoever holds that mutex has released
    // it.
    std::lock_guard<std::mutex> lock(m_Running);
    m_Closed = true;
}

void ServiceHandlerHalyard::Handle(int connectionId, H2H::Token token, const std::uint8_t* payload,
                                   std::size_t length)
{
    WhileOpen([&] { HandleOpen(connectionId, token, payload, length); });
}

// Reads the function byte, runs the function and sends its result as the one reply to the token.
// HandleFunction sets answered when it has dealt with the reply itself, which prevents a second
// one.
void ServiceHandlerHalyard::HandleOpen(int connectionId, H2H::Token token,
                                       const std::uint8_t* payload, std::size_t length)
{
    ReadStream stream(payload, length);
    bool answered = false;
    std::uint8_t result = 0;
    try {
        std::uint8_t function = 0;
        H2H::detail::MarshallReadUInt8(stream, function);
        result = HandleFunction(function, connectionId, token, stream, answered);
    } catch (const H2H::detail::Exception&) {
        // The link reports the truncated message; its sender learns at once that it failed.
        if (token != H2H::NoReply) {
            m_Server->SendResult(connectionId, token, 0);
        }
        throw;
    }
    if (!answered && token != H2H::NoReply) {
        m_Server->SendResult(connectionId, token, result);
    }
}

namespace {

// Sets the log server to collect for the time of one assignment and drops what it collected.
class CollectedRecords
{
public:
    explicit CollectedRecords(UserLoggerAbs* logger) : m_Logger(logger)
    {
        if (m_Logger != nullptr) {
            m_Logger->SetLoggerState(1);
        }
    }
    // Runs on every way out of the scope, exceptions included. Collecting is switched off before
    // the records are cleared, so none can be added after the clearing.
    ~CollectedRecords()
    {
        if (m_Logger != nullptr) {
            m_Logger->SetLoggerState(0);
            m_Logger->ClearPendingRecords();
        }
    }
    // A copy would end the collecting when it is destroyed, while the first object still relies on
    // it.
    CollectedRecords(const CollectedRecords&) = delete;
    CollectedRecords& operator=(const CollectedRecords&) = delete;

    // Has to be called while the object is alive, since its destructor clears the records. With
    // three pending, the one at index 2 is returned; without a logger or a record the result is
    // empty.
    std::optional<PendingUserRecord> Last() const
    {
        if (m_Logger == nullptr || m_Logger->GetPendingCount() == 0) {
            return std::nullopt;
        }
        return m_Logger->GetPendingRecord(m_Logger->GetPendingCount() - 1);
    }

private:
    UserLoggerAbs* m_Logger;
};

} // namespace

// The return value is the reply byte: 1 for done or queued, 0 for refused. It is ignored once
// answered is set.
std::uint8_t ServiceHandlerHalyard::HandleFunction(std::uint8_t function, int connectionId,
                                                   H2H::Token token, ReadStream& stream,
                                                   bool& answered)
{
    switch (function) {
    case Function::Values: {
        // Only the entries that were taken go on to the other connections, copied out of the
        // payload first. The reply is 1 even when some entries were refused.
        const std::vector<ValueEntry> taken =
            ApplyValues(ReadValuesList(stream), *m_Server->GetMapper(), ApplyRule::SharedOnly);
        if (!taken.empty()) {
            m_Server->ForwardValues(connectionId, CopyEntries(taken));
        }
        return 1;
    }
    case Function::ReadValues: {
        const std::vector<std::uint32_t> ids = ReadIdList(stream);
        std::vector<std::pair<std::uint32_t, DataModel::DataAbs*>> values;
        values.reserve(ids.size());
        for (std::uint32_t id : ids) {
            // An id that is not found stays in the list with a null object, so that SendValues can
            // give it an empty entry.
            values.emplace_back(id, m_Server->GetMapper()->GetData(id));
        }
        if (token != H2H::NoReply) {
            m_Server->SendValues(connectionId, token, values);
        }
        // Set even when no reply was wanted; the 0 returned below is then never sent.
        answered = true;
        return 0;
    }
    case Function::Subscribe:
        m_Subscriber->Subscribe(ReadIdList(stream));
        return 1;
    case Function::Unsubscribe:
        m_Subscriber->Unsubscribe(ReadIdList(stream));
        return 1;
    case Function::AssignText: {
        std::uint32_t id = 0;
        std::string text;
        H2H::detail::MarshallReadUInt32(stream, id);
        H2H::detail::MarshallReadText(stream, text);
        const Value* value = m_Server->GetMapper()->GetValue(id);
        // Refused at once, before anything is queued, so the requester gets 0 and no AssignResult
        // will follow.
        if (value == nullptr || !value->HasFlag(Value::SyncWrite)) {
            return 0;
        }
        // The write waits for the PLC: it runs on the GUI thread, never here.
        std::weak_ptr<Server> server = m_Server;
        // Weak pointers let the exchange be taken down while the task is still waiting. If the
        // server or the writer is gone by then, the task ends without sending a result.
        std::weak_ptr<AssignAndSyncWriteHalyard> writer = m_SyncWrite;
        std::weak_ptr<UserLoggerAbs> logger = m_Logger;
        Tiller::Utility::TaskQueue::Instance().Post(
            [server, writer, logger, connectionId, id, text = std::move(text)] {
                const std::shared_ptr<Server> target = server.lock();
                const std::shared_ptr<AssignAndSyncWriteHalyard> write = writer.lock();
                if (!target || !write) {
                    return;
                }
                // May be null without stopping the write; CollectedRecords then does nothing and
                // the result goes out without a record.
                const std::shared_ptr<UserLoggerAbs> log = logger.lock();
                std::optional<PendingUserRecord> record;
                bool result = false;
                {
                    // The inner scope ends the collecting before the result is sent. The record
                    // has to be taken inside it, because leaving the scope clears the pending
                    // records.
                    const CollectedRecords collected(log.get());
                    // The value is looked up again by its id, so no Value pointer from the
                    // handler's thread has to survive the wait in the queue.
                    result = write->AssignAndSyncWrite(target->GetMapper()->GetValue(id), text);
                    record = collected.Last();
                }
                target->SendAssignResult(connectionId, result, record);
            });
        return 1;
    }
    case Function::NotShared: {
        std::uint32_t id = 0;
        H2H::detail::MarshallReadUInt32(stream, id);
        const Value* value = m_Server->GetMapper()->GetValue(id);
        if (value == nullptr || !IsRefusedToWebServer(*value)) {
            return 0;
        }
        // Only the id goes into the task, as the payload and the value pointer are not to be
        // relied on once this handler has returned.
        Tiller::Utility::TaskQueue::Instance().Post([id] { ReportNotShared(id); });
        return 1;
    }
    // A function byte that is not known gets the reply 0, the same as a refusal.
    default:
        return 0;
    }
}

ServiceHandlerHWS::ServiceHandlerHWS(std::shared_ptr<Client> client,
                                     std::shared_ptr<AssignAndSyncWriteHWS> syncWrite,
                                     std::shared_ptr<UserLoggerAbs> logger)
    : m_Client(std::move(client)), m_SyncWrite(std::move(syncWrite)), m_Logger(std::move(logger))
{}

void ServiceHandlerHWS::Handle(int connectionId, H2H::Token token, const std::uint8_t* payload,
                               std::size_t length)
{
    WhileOpen([&] { HandleOpen(connectionId, token, payload, length); });
}

// Takes values pushed by the server and the outcome of an earlier AssignText. Any other function
// leaves answer at 0, which the sender reads as failure.
void ServiceHandlerHWS::HandleOpen(int connectionId, H2H::Token token, const std::uint8_t* payload,
                                   std::size_t length)
{
    ReadStream stream(payload, length);
    std::uint8_t answer = 0;
    try {
        std::uint8_t function = 0;
        H2H::detail::MarshallReadUInt8(stream, function);
        if (function == Function::Values) {
            // The values stop here: unlike the server end, this one forwards nothing, and it sends
            // no reply.
            ApplyValues(ReadValuesList(stream), *m_Client->GetMapper(), ApplyRule::SharedOnly);
            return;
        }
        if (function == Function::AssignResult) {
            std::uint8_t result = 0;
            std::uint8_t present = 0;
            std::uint8_t category = 0;
            std::string text;
            // The order has to match what Server::SendAssignResult writes. All fields are present
            // even without a log record.
            H2H::detail::MarshallReadUInt8(stream, result);
            H2H::detail::MarshallReadUInt8(stream, present);
            H2H::detail::MarshallReadUInt8(stream, category);
            H2H::detail::MarshallReadText(stream, text);
            // The callback captures these locals by reference, so SetResult has to call it before
            // returning and must not keep it. A record is logged only when the sender marked one
            // as present and there is a logger.
            const bool waited = m_SyncWrite && m_SyncWrite->SetResult(result != 0, [&] {
                if (present != 0 && m_Logger) {
                    m_Logger->LogRecord(category, text);
                }
            });
            // 1 tells the server that an assignment here took the result; without a writer or a
            // waiting assignment it is 0.
            answer = waited ? 1 : 0;
        }
    } catch (const H2H::detail::Exception&) {
        if (token != H2H::NoReply) {
            m_Client->SendResult(connectionId, token, 0);
        }
        throw;
    }
    if (token != H2H::NoReply) {
        m_Client->SendResult(connectionId, token, answer);
    }
}

} // namespace Tag::Rpc
