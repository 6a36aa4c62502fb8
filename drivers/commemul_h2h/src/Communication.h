// The emulated communication of a web-server process: every priority read, priority write and
// command goes with the communication's index to the link object found under "Io"; tags and
// subscriptions stay here and succeed at once.
#pragma once

#include <commemul_h2h/IOAbs.h>

#include <manager/CommunicationAbs.h>

#include <memory>

namespace CommEmulH2H::Driver {

// The type the project's emulated communications carry in "CommunicationID".
constexpr unsigned int CommunicationTypeId = 0x0E0403;

class Communication final : public kc::Core::CommunicationAbs
{
public:
    // Each forwarding operation first looks up the communication's own index (see IndexOf) and
    // lets every exception of the lookup and of the link object through.
    bool Execute(const kc::Core::Command::Abs& command) override;
    bool PriorityReadSync(const kc::Core::DataList& list) override;
    bool PriorityReadAsync(const kc::Core::DataList& list,
                           kc::Core::Completion completion) override;
    bool PriorityWriteSync(const kc::Core::DataList& list) override;
    bool PriorityWriteAsync(const kc::Core::DataList& list,
                            kc::Core::Completion completion) override;
    // Takes "Io" out of the bag; 0, or the number of the stored error message when "Io" is
    // missing, holds no link object or holds a text.
    int Init(kc::Core::ConnectionProperties& properties) override;
    void SetPluginManager(const std::shared_ptr<kc::Plugin::Manager>&) override {}
    bool RegisterTag(const kc::Core::Tag::Special::Base&) override { return true; }
    bool RegisterTag(const kc::Core::AddressedTag&) override { return true; }
    void RegistrationFinished() override {}
    bool Subscribe(const kc::Core::DataList& subscribe, const kc::Core::DataList& unsubscribe,
                   kc::Core::Completion completion) override;
    bool Subscribe(const kc::Core::DataList& list, kc::Core::Completion completion) override;
    bool UnSubscribe(const kc::Core::DataList& list, kc::Core::Completion completion) override;
    bool UnSubscribeAll() override { return true; }
    bool isCommunicationEnabled() override { return true; }

private:
    std::shared_ptr<Rpc::IOAbs> m_Io;
};

// The index under which the manager lists the communication, among its first eight; throws
// std::logic_error "CommunicationIndexFinder: Cannot find communication" otherwise. Searched anew
// on every call: the manager's list moves when a communication before it is closed.
int IndexOf(const kc::Core::CommunicationAbs& communication);

std::shared_ptr<kc::Core::CommunicationAbs> CreateCommunication();

} // namespace CommEmulH2H::Driver
