// Log output over one TCP connection (the text after "tcp://" names the peer).
#pragma once

#include "logger/OutputAbs.h"

#include <memory>
#include <string>

namespace kc::Logger {

// Connects in the background at once; lines are queued and written whole, one after the other,
// by the output's own thread, and wait in the queue while the connect is under way. A failed
// connect or send drops the queued and all later lines; there is no reconnect. Close lets the
// queue drain for a short while, then shuts the connection down. Throws when the host is not a
// numeric address or the thread cannot start. A specification with too many fields has its
// error text sent as the first line.
std::unique_ptr<OutputAbs> MakeNetworkOutput(const std::string& networkSpecification);

} // namespace kc::Logger
