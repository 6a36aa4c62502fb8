#include <commemul/Messages.h>

#include <limits>

namespace CommEmulH2H::Rpc {

using namespace H2H::detail;

std::size_t DataRequestPayloadSize(std::size_t tagCount)
{
    return 9 + 4 * tagCount;
}

void WriteDataRequest(WriteStream& stream, const DataRequest& request)
{
    if (request.tagIds.size() > std::numeric_limits<std::uint16_t>::max()) {
        throw std::length_error("Communication emulation: more than 65535 tags in one request");
    }
    MarshallWriteUInt8(stream, request.type);
    MarshallWriteUInt8(stream, 0);
    MarshallWriteUInt8(stream, request.index);
    MarshallWriteUInt16(stream, request.completionId);
    MarshallWriteUInt16(stream, request.acknowledgementId);
    MarshallWriteUInt16(stream, static_cast<std::uint16_t>(request.tagIds.size()));
    for (std::uint32_t id : request.tagIds) {
        MarshallWriteUInt32(stream, id);
    }
}

void ReadDataBody(ReadStream& stream, DataRequest& request)
{
    MarshallReadUInt8(stream, request.index);
    MarshallReadUInt16(stream, request.completionId);
    MarshallReadUInt16(stream, request.acknowledgementId);
    std::uint16_t count = 0;
    MarshallReadUInt16(stream, count);
    // The count is checked against the bytes there before anything is allocated for it.
    if (stream.left < 4u * count) {
        throw MarshallReadBufferUnderflow();
    }
    request.tagIds.resize(count);
    for (std::uint32_t& id : request.tagIds) {
        MarshallReadUInt32(stream, id);
    }
}

std::size_t CommandPayloadSize(std::uint8_t function)
{
    switch (function) {
    case Function::DisableCommunication:
    case Function::EnableCommunication:
        return 11;
    case Function::DisableErrorReporting:
    case Function::EnableErrorReporting:
    case Function::ResetValueCounters:
    case Function::RestoreBreakTime:
        return 5;
    case Function::IsCommunicationEnabled:
        return 8;
    case Function::GetCommunicationName:
        return 3;
    case Function::ReadAllRegisteredTags:
        return 7;
    case Function::SetBreakTime:
        return 9;
    default:
        return 0;
    }
}

void WriteCommand(WriteStream& stream, const CommandRequest& request)
{
    MarshallWriteUInt8(stream, RequestType::Command);
    MarshallWriteUInt8(stream, request.function);
    MarshallWriteUInt8(stream, request.index);
    switch (request.function) {
    case Function::DisableCommunication:
    case Function::EnableCommunication:
        MarshallWriteUInt16(stream, request.otherId);
        MarshallWriteUInt16(stream, request.resultId);
        MarshallWriteUInt32(stream, request.value);
        break;
    case Function::IsCommunicationEnabled:
        MarshallWriteUInt16(stream, request.otherId);
        MarshallWriteUInt16(stream, request.resultId);
        MarshallWriteUInt8(stream, request.flag);
        break;
    case Function::ReadAllRegisteredTags:
        MarshallWriteUInt16(stream, request.otherId);
        MarshallWriteUInt16(stream, request.resultId);
        break;
    case Function::SetBreakTime:
        MarshallWriteUInt16(stream, request.resultId);
        MarshallWriteUInt32(stream, request.value);
        break;
    case Function::GetCommunicationName:
        break;
    default:
        MarshallWriteUInt16(stream, request.resultId);
        break;
    }
}

void ReadCommandBody(ReadStream& stream, CommandRequest& request)
{
    MarshallReadUInt8(stream, request.index);
    switch (request.function) {
    case Function::DisableCommunication:
    case Function::EnableCommunication:
        MarshallReadUInt16(stream, request.otherId);
        MarshallReadUInt16(stream, request.resultId);
        MarshallReadUInt32(stream, request.value);
        break;
    case Function::IsCommunicationEnabled:
        MarshallReadUInt16(stream, request.otherId);
        MarshallReadUInt16(stream, request.resultId);
        MarshallReadUInt8(stream, request.flag);
        break;
    case Function::ReadAllRegisteredTags:
        MarshallReadUInt16(stream, request.otherId);
        MarshallReadUInt16(stream, request.resultId);
        break;
    case Function::SetBreakTime:
        MarshallReadUInt16(stream, request.resultId);
        MarshallReadUInt32(stream, request.value);
        break;
    case Function::GetCommunicationName:
        break;
    default:
        MarshallReadUInt16(stream, request.resultId);
        break;
    }
}

void WriteCallback(WriteStream& stream, const Callback& callback)
{
    MarshallWriteUInt8(stream, RequestType::Callback);
    MarshallWriteUInt8(stream, 0);
    MarshallWriteUInt8(stream, callback.index);
    MarshallWriteUInt16(stream, callback.id);
    MarshallWriteUInt8(stream, callback.result ? 1 : 0);
}

void ReadCallbackBody(ReadStream& stream, Callback& callback)
{
    MarshallReadUInt8(stream, callback.index);
    MarshallReadUInt16(stream, callback.id);
    std::uint8_t result = 0;
    MarshallReadUInt8(stream, result);
    callback.result = result != 0;
}

} // namespace CommEmulH2H::Rpc
