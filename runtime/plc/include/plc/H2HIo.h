// The link object of the runtime-to-runtime emulation driver, shared by every communication of the
// web-server process. The driver comes with the web visualisation; the builder only hands the
// object on in the connection properties.
#pragma once

namespace CommEmulH2H::Rpc {

class IOAbs
{
public:
    virtual ~IOAbs() = default;
};

} // namespace CommEmulH2H::Rpc
