// The driver's error ids, one row each with class and text, and the message every id raises.
#pragma once

#include <error/Exception.h>
#include <error/MessageAbs.h>

#include <initializer_list>
#include <string>
#include <type_traits>
#include <variant>

namespace kc::Driver::Modbus::detail {

using MessageArgument = std::variant<long long, unsigned long long, std::string>;

template <class T> MessageArgument ToArgument(const T& value)
{
    if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return static_cast<long long>(value);
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<unsigned long long>(value);
    } else {
        return std::string(value);
    }
}

// printf-style: %s a text, %i and %d decimal, %#x hexadecimal with 0x, %% a percent sign.
std::string FormatMessage(const char* text, std::initializer_list<MessageArgument> arguments);

// The message of one id: the id's class, no number yet, and its text for the default language
// formatted with the arguments.
template <class Id> class ErrorMessage : public kc::Error::MessageAbs
{
public:
    template <class... Args>
    explicit ErrorMessage(const Args&... args)
        : MessageAbs(kc::Error::ECL(Id::Class), kc::Error::NoECN)
    {
        AddMessage(kc::Error::Language::Default, FormatMessage(Id::Text, {ToArgument(args)...}));
    }
};

} // namespace kc::Driver::Modbus::detail

#define KC_MODBUS_DECLARE_ERROR(id, errorClass, text)                                              \
    struct id                                                                                      \
    {                                                                                              \
        static constexpr int Class = errorClass;                                                   \
        static constexpr const char* Text = text;                                                  \
        using Message = ::kc::Driver::Modbus::detail::ErrorMessage<id>;                            \
    };                                                                                             \
    using ErrorMsg_##id##__Class = ::kc::Driver::Modbus::detail::ErrorMessage<id>;

// clang-format off
#define KC_MODBUS_DRIVER_ERRORS(X)                                                                                         \
    X(E_NOT_CONNECTED, 5, "Try to communicate on a not connected channel.")                                              \
    X(E_SEND, 5, "Send")                                                                                                 \
    X(E_RECEIVE, 5, "Socket: Receive failure")                                                                           \
    X(E_RECEIVE_TIMEOUT, 5, "Socket: Receive timeout")                                                                   \
    X(E_RECEIVE_CLOSED, 5, "Socket: Connection closed by the peer during receive")                                       \
    X(E_TRANSPORT_CREATION_FAILED, 4, "Transport layer could not be created")                                            \
    X(E_NOT_SUPPORTED_ERROR, 4, "Not supported")                                                                         \
    X(E_INVALID_IP_ADDRESS, 4, "Invalid IP address %s")                                                                  \
    X(E_SOCKET_CANNOT_CONNECT_NO_REASON, 4, "Socket: Connect to %s:%d failed")                                           \
    X(E_SOCKET_CANNOT_CONNECT, 4, "Socket: Connect to %s:%d failed: %s.")                                                \
    X(E_SOCKET_CONNECTION_TIMEOUT, 4, "Socket: Connect to %s:%d failed: Connection timeout")                             \
    X(E_SOCKET_CONNECTION_TIMEOUT_HOST_NOT_REACHABLE, 4,                                                                 \
      "Socket: Connect to %s:%d failed: Connection timeout because host not reachable")                                  \
    X(E_FUNCTION_CODE_ERROR, 4, "Function code error")                                                                   \
    X(E_ACK_HEADER_UNITID_MISMATCH_2, 5, "Ack header modbus unit ID mismatch (req:%#x, res:%#x)")                        \
    X(E_ACK_HEADER_PROTOCOL_MISMATCH, 5, "Ack header don't have modbus tcp protocol number")                             \
    X(E_ACK_HEADER_UNITID_MISMATCH, 5, "Ack header modbus unit ID mismatch")                                             \
    X(E_ACK_HEADER_TRANSACTION_NUMBER_MISMATCH, 5, "Ack header has different transaction number (%i) than request (%i)") \
    X(E_READ_LENGTH_MISMATCH, 5, "Read data length mismatch")                                                            \
    X(E_WRITE_LENGTH_MISMATCH, 5, "Write data length mismatch")                                                          \
    X(E_WRITE_DATA_MISMATCH, 5, "Write data mismatch")                                                                   \
    X(E_PROTOCOL_ERROR, 5, "Protocol error")                                                                             \
    X(E_TAG_ZERO_SIZE, 5, "Tag with zero size")                                                                          \
    X(E_TAG_SIZE_MISMATCH_BUFFER_SIZE, 4, "Tag size (%i bits) mismatches buffer size (%i bytes)")                        \
    X(E_WIRTE_MEM_TYPE_NOT_SUPPORTED, 4, "Write operation not supported for memory type '%s'")                           \
    X(E_REQUEST_SIZE_TO_LARGE, 5, "Request size to large (%i > %i)")                                                     \
    X(E_MODBUS_EXCEPTION, 5, "Tag: %s Modbus exception: %s")                                                             \
    X(E_CHECKSUMM_ERROR, 4, "Serial checksum error")                                                                     \
    X(E_NOT_LYRACOMM, 5, "No LYRA-K2 communication device detected!.")                                                   \
    X(E_SERIAL_WRITE, 5, "Serial: Write failure")                                                                        \
    X(E_SERIAL_READ, 5, "Serial: Read failure")                                                                          \
    X(E_SERIAL_WRITE_TIMEOUT, 5, "Serial: Write timeout")                                                                \
    X(E_SERIAL_READ_TIMEOUT, 5, "Serial: Read timeout")                                                                  \
    X(E_SERIAL_REQUEST_FAILED, 5, "Serial: request failed: %s")                                                          \
    X(E_UNEXPECTED_EXCEPTION, 5, "Request failed: %s")

#define KC_MODBUS_CORE_ERRORS(X)                                                                                           \
    X(E_STRING__BUFFER_TOO_SMALL_FOR_PASCAL_SIZE_INFORMATION, 5,                                                         \
      "String value: Buffer too small to contain the size information (Pascal string).")                                 \
    X(E_STRING__PASCAL_LENGTH_FIELD_TOO_LARGE, 5, "String value: Received data size %i, but expected at least %i + %i")  \
    X(E_STRING__STR_SIZE_EXCEEDS_VALID_RANGE, 5,                                                                         \
      "String value: The string size (%i) is too large to be communicated (max allowd %i).")                             \
    X(E_STRING__UTF_CONVERSION, 5, "String conversion failed: %s")                                                       \
    X(E_DURATION_NOT_SUPPORTED, 5, "Duration not supported")                                                             \
    X(E_VALUE__DATA_TOO_SHORT, 5, "Value: Received data size %i, but expected %i")
// clang-format on

namespace kc::Driver::Modbus {
KC_MODBUS_DRIVER_ERRORS(KC_MODBUS_DECLARE_ERROR)
using kc::Error::Raise;
} // namespace kc::Driver::Modbus

namespace kc::Core {
KC_MODBUS_CORE_ERRORS(KC_MODBUS_DECLARE_ERROR)
} // namespace kc::Core
