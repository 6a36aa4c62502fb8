// The parsed form of a network output's specification (the text after "tcp://").
#pragma once

#include <logger/export.h>

#include <cstdint>
#include <string>

namespace kc::Logger {

// host[:port], or [IPv6 host][:port]. The port is read like atoi and cut to 16 bits; 34223 when
// missing or empty. The host is not checked here: the output takes numeric addresses only.
class KC_LOGGER_EXPORT NetworkSpecification
{
public:
    static constexpr uint16_t DefaultPort = 34223;

    explicit NetworkSpecification(const std::string& specification);

    const std::string& Host() const { return m_Host; }
    uint16_t Port() const { return m_Port; }
    // Empty for a valid specification, else the line sent first over the connection.
    const std::string& ErrorText() const { return m_ErrorText; }

private:
    std::string m_Host;
    uint16_t m_Port = DefaultPort;
    std::string m_ErrorText;
};

} // namespace kc::Logger
