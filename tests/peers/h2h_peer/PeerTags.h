// The tag exchange's commands of h2h_peer.
#pragma once

#include <h2h/RpcClient.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

using PrintLine = std::function<void(const std::string&)>;

// True when the command was one of the tag exchange's.
bool PeerTagsCommand(const std::shared_ptr<H2H::RpcClient>& link, const std::string& command,
                     std::istringstream& words, const PrintLine& print);
// Before the link goes.
void PeerTagsEnd();
