// The link object through which an emulated communication reaches the communication of the same
// index in the web daemon: the web-server process's request client, or the daemon's own runner.
// Shared by the runtime and the emulation driver under the connection property "Io".
#pragma once

#include <manager/CoreTypes.h>

namespace CommEmulH2H::Rpc {

// Default visibility: the driver library finds the runtime's object in the property bag by its
// type, which must be one type on both sides of the library boundary.
class __attribute__((visibility("default"))) IOAbs
{
public:
    virtual ~IOAbs() = default;

    // Each operation takes the communication index first; false is the failure of the
    // operation, never of a wait that went on for ever.
    virtual bool PriorityReadSync(int index, const kc::Core::DataList& list) = 0;
    virtual bool PriorityWriteSync(int index, const kc::Core::DataList& list) = 0;
    // True when the operation was started; the completion (may be empty) then tells its outcome
    // exactly once. False: it was not started and the completion is never called.
    virtual bool PriorityReadAsync(int index, const kc::Core::DataList& list,
                                   const kc::Core::Completion& completion) = 0;
    virtual bool PriorityWriteAsync(int index, const kc::Core::DataList& list,
                                    const kc::Core::Completion& completion) = 0;
    virtual bool Execute(int index, const kc::Core::Command::Abs& command) = 0;
};

} // namespace CommEmulH2H::Rpc
