// A communication that answers from memory, with a worker thread for its completions.
#pragma once

#include "FakeProbe.h"

#include <manager/CommunicationAbs.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace Halyard::Test {

class FakeCommunication final : public kc::Core::CommunicationAbs
{
public:
    FakeCommunication() = default;
    ~FakeCommunication() override;

    bool Execute(const kc::Core::Command::Abs& command) override;
    bool PriorityReadSync(const kc::Core::DataList& list) override;
    bool PriorityReadAsync(const kc::Core::DataList& list,
                           kc::Core::Completion completion) override;
    bool PriorityWriteSync(const kc::Core::DataList& list) override;
    bool PriorityWriteAsync(const kc::Core::DataList& list,
                            kc::Core::Completion completion) override;
    int Init(kc::Core::ConnectionProperties& properties) override;
    void SetPluginManager(const std::shared_ptr<kc::Plugin::Manager>& manager) override;
    bool RegisterTag(const kc::Core::Tag::Special::Base& tag) override;
    bool RegisterTag(const kc::Core::AddressedTag& tag) override;
    void RegistrationFinished() override;
    bool Subscribe(const kc::Core::DataList& subscribe, const kc::Core::DataList& unsubscribe,
                   kc::Core::Completion completion) override;
    bool Subscribe(const kc::Core::DataList& list, kc::Core::Completion completion) override;
    bool UnSubscribe(const kc::Core::DataList& list, kc::Core::Completion completion) override;
    bool UnSubscribeAll() override;
    bool isCommunicationEnabled() override;

private:
    void Count();
    bool Queue(kc::Core::Completion completion, bool outcome);
    void Work();

    std::shared_ptr<kc::Plugin::Manager> m_PluginManager;
    std::shared_ptr<FakeProbe> m_Probe;
    bool m_Result = true;
    bool m_Enabled = true;

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::pair<kc::Core::Completion, bool>> m_Pending;
    bool m_Stopping = false;
    bool m_Running = false;
    std::thread m_Worker;
};

} // namespace Halyard::Test
