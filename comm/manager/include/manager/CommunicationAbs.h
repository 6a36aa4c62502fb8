// The interface of one PLC communication, implemented by the driver plug-ins.
#pragma once

#include <manager/CoreTypes.h>

#include <memory>

namespace kc::Core {

// After RegistrationFinished every operation is called from several threads at once.
class CommunicationAbs
{
public:
    // Ends whatever Init started (threads, connections); may run right after a successful Init.
    virtual ~CommunicationAbs() = default;

    // Runs the command through the communication's executor before returning.
    virtual bool Execute(const Command::Abs& command) = 0;
    // Reads the objects from the device ahead of cyclic work; returns when done, with the outcome.
    virtual bool PriorityReadSync(const DataList& list) = 0;
    // Queues the read and returns at once whether it was accepted; the completion tells the
    // outcome.
    virtual bool PriorityReadAsync(const DataList& list, Completion completion) = 0;
    // Writes the objects' current values to the device ahead of cyclic work.
    virtual bool PriorityWriteSync(const DataList& list) = 0;
    virtual bool PriorityWriteAsync(const DataList& list, Completion completion) = 0;
    // Called once, after SetPluginManager and before anything else. Takes out every property it
    // understands; whatever stays makes the manager discard the communication. Returns 0, or the
    // number of the error message it stored.
    virtual int Init(ConnectionProperties& properties) = 0;
    // The loader that holds this driver's code; keeping the pointer keeps the library loaded.
    virtual void SetPluginManager(const std::shared_ptr<kc::Plugin::Manager>& manager) = 0;
    // Called for every tag before RegistrationFinished; false refuses the tag.
    virtual bool RegisterTag(const Tag::Special::Base& tag) = 0;
    virtual bool RegisterTag(const AddressedTag& tag) = 0;
    // From here on the communication serves reads, writes and subscriptions.
    virtual void RegistrationFinished() = 0;
    // Adds the first list to the cyclically read set and removes the second, in one request.
    // Requests whose lists are all empty complete at once with true.
    virtual bool Subscribe(const DataList& subscribe, const DataList& unsubscribe,
                           Completion completion) = 0;
    virtual bool Subscribe(const DataList& list, Completion completion) = 0;
    virtual bool UnSubscribe(const DataList& list, Completion completion) = 0;
    virtual bool UnSubscribeAll() = 0;
    // A disabled communication answers priority reads and writes with false.
    virtual bool isCommunicationEnabled() = 0;

protected:
    CommunicationAbs() = default;
    CommunicationAbs(const CommunicationAbs&) = default;
    CommunicationAbs& operator=(const CommunicationAbs&) = default;
};

} // namespace kc::Core
