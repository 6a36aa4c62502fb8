// The link's transport over TCP on 127.0.0.1: the daemon's server and the web-server process's
// client, each with one I/O thread. Boost.Asio stays inside the source.
#pragma once

#include <h2h/Hello.h>
#include <h2h/Marshal.h>
#include <h2h/Transport.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace H2H {

struct LinkSettings
{
    // The largest payload a header may announce and a sender may send (Halyard.ini
    // H2H.MaxMessageSize).
    std::size_t maxMessageSize = 16777216;
    // How long a new connection has for its hello, and a client for the daemon's proof.
    std::chrono::milliseconds helloTimeout{2000};
};

namespace BAsio {

class CannotOpenSocket : public detail::Exception, public std::runtime_error
{
public:
    explicit CannotOpenSocket(const std::string& text)
        : std::runtime_error("Cannot open socket: " + text)
    {}
};

class BindingToAddressFailed : public detail::Exception, public std::runtime_error
{
public:
    BindingToAddressFailed(const std::string& text, int code)
        : std::runtime_error("Binding to address failed: " + text + " (" + std::to_string(code) +
                             ")")
    {}
};

class ListenFailed : public detail::Exception, public std::runtime_error
{
public:
    explicit ListenFailed(const std::string& text)
        : std::runtime_error("Listen to address failed: " + text)
    {}
};

// Listens at once on 127.0.0.1:port (0: a port the system chooses) and accepts the web-server
// processes whose secrets are in peers; throws one of the three above.
std::shared_ptr<TransportAbs> CreateServer(std::uint16_t port, std::shared_ptr<PeerSecrets> peers,
                                           const LinkSettings& settings);

// Connects to the daemon and answers its challenge before returning (the hello's deadline
// runs now, not when the I/O thread starts). A failure is posted as system message 1 and gives
// a transport whose link is down.
std::shared_ptr<TransportAbs> CreateClient(std::uint16_t port, const Credentials& credentials,
                                           const LinkSettings& settings);

} // namespace BAsio
} // namespace H2H
