// Log output over one TCP connection (the text after "tcp://" names the peer).
#pragma once

#include "logger/OutputAbs.h"

#include <memory>
#include <string>

namespace kc::Logger {

// Connects in the background at once; lines are queued and written by the output's own thread,
// everything queued going out in one write, and wait in the queue while the connect is under
// way. The queue is capped (1 MiB while connecting, 16 MiB once connected); a line that does not
// fit is dropped, and the next line that fits is preceded by "Logger: N lines dropped". A failed
// connect or send drops the queued and all later lines; there is no reconnect. Close lets the
// queue drain up to the drain timeout (Dynamic::SetNetworkDrainTimeout), then shuts the connection
// down; the lines it had to drop are counted and said on stderr and, when the socket still takes
// it, in a last line to the peer. Throws when the host is not a numeric address or the thread
// cannot start. A specification with too many fields has its error text sent as the first line.
std::unique_ptr<OutputAbs> MakeNetworkOutput(const std::string& networkSpecification);

} // namespace kc::Logger
