// Result codes of the client sockets' Connect.
#pragma once

namespace kc::Protocol::Socket {

enum ConnectError : int
{
    BindFailed = -10,          // binding to the start point failed
    AlreadyConnecting = -9,    // a background connect is still going on
    WaitEndedUnready = -8,     // the wait ended without the socket being writable
    SameHost = -7,             // Connect to the endpoint already connected
    InvalidEndpoint = -6,      // the endpoint given is not valid
    InternalError = -5,        // not produced
    SelectError = -4,          // the connect wait reported an error (refused, reset, ...)
    ConnectFailed = -3,        // connect failed at once
    NonBlockingFailed = -2,    // the socket could not be switched to non-blocking mode
    SocketCreationFailed = -1, // no socket could be created
    Connected = 0,
    Timeout = 1,         // time-out; the host answers echo requests, or no echo handle
    HostUnreachable = 2, // time-out; the host did not answer an echo request
};

} // namespace kc::Protocol::Socket
