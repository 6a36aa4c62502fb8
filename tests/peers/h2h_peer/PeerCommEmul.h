// The communication-emulation commands of h2h_peer (see PeerCommEmul.cpp).
#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace H2H {
class RpcClient;
}

using PeerPrint = std::function<void(const std::string&)>;

// False for a command that is not one of them.
bool HandleCommEmul(const std::string& command, std::istringstream& words,
                    const std::shared_ptr<H2H::RpcClient>& link, const PeerPrint& print);
// Before the link goes.
void EndCommEmul();
