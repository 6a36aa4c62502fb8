// The messages of the communication emulation (service 5 of the link): requests of the web-server
// process, the daemon's callbacks, and the command forms by function id. Every payload opens with
// the request type and the function id (0 where the type has none).
#pragma once

#include <h2h/Marshal.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace CommEmulH2H::Rpc {

namespace RequestType {
constexpr std::uint8_t ReadSync = 0;
constexpr std::uint8_t ReadAsync = 1;
constexpr std::uint8_t WriteSync = 2;
constexpr std::uint8_t WriteAsync = 3;
constexpr std::uint8_t Callback = 4;
constexpr std::uint8_t Command = 5;
} // namespace RequestType

// The function ids of command requests.
namespace Function {
constexpr std::uint8_t DisableCommunication = 2;
constexpr std::uint8_t DisableErrorReporting = 3;
constexpr std::uint8_t EnableCommunication = 5;
constexpr std::uint8_t EnableErrorReporting = 7;
constexpr std::uint8_t IsCommunicationEnabled = 10;
constexpr std::uint8_t GetCommunicationName = 11;
constexpr std::uint8_t ReadAllRegisteredTags = 13;
constexpr std::uint8_t ResetValueCounters = 16;
constexpr std::uint8_t SetBreakTime = 18;
constexpr std::uint8_t RestoreBreakTime = 19;
} // namespace Function

// The callback id that names nobody: the outcome is not waited for.
constexpr std::uint16_t NoCallback = 0xFFFF;

// A priority read or write (types 0 to 3).
struct DataRequest
{
    std::uint8_t type = RequestType::ReadSync;
    // The low 8 bits of the communication index.
    std::uint8_t index = 0;
    std::uint16_t completionId = NoCallback;
    std::uint16_t acknowledgementId = NoCallback;
    std::vector<std::uint32_t> tagIds;
};

// A command (type 5). Which fields travel depends on the function (CommandPayloadSize).
struct CommandRequest
{
    std::uint8_t function = 0;
    std::uint8_t index = 0;
    // The id of the second outcome: the future (2, 5), the output flag (10), the read's
    // completion (13).
    std::uint16_t otherId = NoCallback;
    std::uint16_t resultId = NoCallback;
    // The delay (2, 5), the break time (18).
    std::uint32_t value = 0;
    // The state asked for (10).
    std::uint8_t flag = 0;
};

struct Callback
{
    std::uint8_t index = 0;
    std::uint16_t id = NoCallback;
    bool result = false;
};

constexpr std::size_t CallbackPayloadSize = 6;

// 9 + 4n. A list of more than 65535 tag ids cannot travel and throws std::length_error.
std::size_t DataRequestPayloadSize(std::size_t tagCount);
// The whole payload; the stream must hold DataRequestPayloadSize bytes.
void WriteDataRequest(H2H::detail::WriteStream& stream, const DataRequest& request);
// The body after type and function id (the type is not read here).
void ReadDataBody(H2H::detail::ReadStream& stream, DataRequest& request);

// The payload bytes of the command, 0 for a function id that has no command form.
std::size_t CommandPayloadSize(std::uint8_t function);
void WriteCommand(H2H::detail::WriteStream& stream, const CommandRequest& request);
// The body after type and function id, by request.function, which must have a command form.
void ReadCommandBody(H2H::detail::ReadStream& stream, CommandRequest& request);

void WriteCallback(H2H::detail::WriteStream& stream, const Callback& callback);
// The body after type and function id.
void ReadCallbackBody(H2H::detail::ReadStream& stream, Callback& callback);

// Command kinds the link does not carry.
class LogicException : public std::logic_error
{
public:
    LogicException() : std::logic_error("Command not supported") {}
};

class EnableFileLoggerNotSupported : public LogicException
{
};
class DisableFileLoggerNotSupported : public LogicException
{
};
class SetFileLoggerLevelNotSupported : public LogicException
{
};
class EnableErrorLogInFileLoggerNotSupported : public LogicException
{
};
class SuspendThreadNotSupported : public LogicException
{
};
class ResumeThreadNotSupported : public LogicException
{
};

} // namespace CommEmulH2H::Rpc
