#include <sf/RemoteLink.h>

#include <services/SystemMessages.h>

#include <limits>

namespace SF {

namespace {

using namespace H2H::detail;

constexpr const char* TextTooLong = "H2H: text too long for the link";

void WriteParam(WriteStream& stream, const Param& param)
{
    MarshallWriteUInt32(stream, param.number);
    MarshallWriteText(stream, param.text);
}

Param ReadParam(ReadStream& stream)
{
    std::uint32_t number = 0;
    std::string text;
    MarshallReadUInt32(stream, number);
    MarshallReadText(stream, text);
    return Param::FromNumberAndText(number, std::move(text));
}

SystemMessage::Action KnownAction(std::uint32_t value)
{
    switch (value) {
    case 1:
        return SystemMessage::Action::ShutDown;
    case 2:
        return SystemMessage::Action::Abort;
    default:
        return SystemMessage::Action::Continue;
    }
}

struct Reply
{
    std::uint8_t result = 0;
    std::vector<SystemMessage::Record> messages;
};

} // namespace

bool LinkRpcClient::Execute(std::uint16_t id, const Param& first, const Param& second,
                            std::uint16_t value, Caller caller)
{
    constexpr std::size_t Longest = std::numeric_limits<std::uint16_t>::max();
    if (first.text.size() > Longest || second.text.size() > Longest) {
        SystemMessage::PostError(TextTooLong);
        return false;
    }
    if (!m_Link) {
        return false;
    }
    Reply reply;
    const int outcome = m_Link->Call(
        H2H::ServiceId::SpecialFunctions, detail::RequestSize(first, second),
        [&](WriteStream& stream) {
            MarshallWriteUInt16(stream, id);
            WriteParam(stream, first);
            WriteParam(stream, second);
            MarshallWriteUInt16(stream, value);
            MarshallWriteUInt8(stream, Bits(caller));
        },
        [&](ReadStream& stream) {
            Reply read;
            std::uint16_t count = 0;
            MarshallReadUInt8(stream, read.result);
            MarshallReadUInt16(stream, count);
            for (std::uint16_t i = 0; i < count; ++i) {
                SystemMessage::Record record;
                std::uint32_t number = 0;
                std::uint8_t informational = 0;
                std::uint32_t action = 0;
                MarshallReadUInt32(stream, number);
                MarshallReadText(stream, record.text);
                MarshallReadUInt8(stream, informational);
                MarshallReadUInt32(stream, action);
                record.number = static_cast<int>(number);
                record.informational = informational != 0;
                record.action = KnownAction(action);
                read.messages.push_back(std::move(record));
            }
            reply = std::move(read);
        });
    if (outcome != H2H::RpcClient::Sent) {
        return false;
    }
    for (const SystemMessage::Record& message : reply.messages) {
        SystemMessage::PostByNumber(message.number, message.text, message.informational,
                                    message.action);
    }
    return reply.result != 0;
}

namespace detail {

std::size_t RequestSize(const Param& first, const Param& second)
{
    return 2 + 4 + H2H::detail::TextFieldSize(first.text.size()) + 4 +
           H2H::detail::TextFieldSize(second.text.size()) + 2 + 1;
}

int SendReply(H2H::RpcClient& link, int connectionId, H2H::Token token, bool result,
              const std::vector<SystemMessage::Record>& messages)
{
    std::size_t size = 3;
    std::size_t count = 0;
    // Texts the link cannot carry are left out, and so are records beyond the count's range.
    for (const SystemMessage::Record& message : messages) {
        if (message.text.size() <= std::numeric_limits<std::uint16_t>::max() &&
            count < std::numeric_limits<std::uint16_t>::max()) {
            size += 11 + message.text.size();
            ++count;
        }
    }
    return link.MarshalAndSendTo(
        connectionId, H2H::ServiceId::Reply, token, size, [&](WriteStream& stream) {
            MarshallWriteUInt8(stream, result ? 1 : 0);
            MarshallWriteUInt16(stream, static_cast<std::uint16_t>(count));
            std::size_t written = 0;
            for (const SystemMessage::Record& message : messages) {
                if (written == count ||
                    message.text.size() > std::numeric_limits<std::uint16_t>::max()) {
                    continue;
                }
                MarshallWriteUInt32(stream, static_cast<std::uint32_t>(message.number));
                MarshallWriteText(stream, message.text);
                MarshallWriteUInt8(stream, message.informational ? 1 : 0);
                MarshallWriteUInt32(stream, static_cast<std::uint32_t>(message.action));
                ++written;
            }
        });
}

void RpcServiceHandler::Handle(int connectionId, H2H::Token token, const std::uint8_t* payload,
                               std::size_t length)
{
    ReadStream stream(payload, length);
    std::uint16_t id = 0;
    std::uint16_t value = 0;
    std::uint8_t caller = 0;
    MarshallReadUInt16(stream, id);
    Param first = ReadParam(stream);
    Param second = ReadParam(stream);
    MarshallReadUInt16(stream, value);
    MarshallReadUInt8(stream, caller);
    m_Queue.Post([self = shared_from_this(), connectionId, token, id, first = std::move(first),
                  second = std::move(second), caller, value] {
        self->Execute(connectionId, token, id, first, second, static_cast<Caller>(caller), value);
    });
}

void RpcServiceHandler::Execute(int connectionId, H2H::Token token, std::uint16_t id,
                                const Param& first, const Param& second, Caller caller,
                                std::uint16_t value)
{
    bool result = false;
    SystemMessage::BeginCollecting();
    try {
        if (auto registry = m_Registry.lock()) {
            result = registry->ExecuteRemote(id, first, second, caller, value);
        }
    } catch (...) {
        // The web side gets an answer whatever happened: false with what was collected.
        result = false;
    }
    SystemMessage::EndCollecting();
    const std::vector<SystemMessage::Record> collected = SystemMessage::GetCollected();
    SystemMessage::ClearCollected();
    try {
        SendReply(*m_Link, connectionId, token, result, collected);
    } catch (...) {
        SendReply(*m_Link, connectionId, token, false, {});
    }
}

} // namespace detail
} // namespace SF
