#include "FakeCommunication.h"

#include <error/Manager.h>
#include <error/MessageAbs.h>

#include <stdexcept>

namespace Halyard::Test {

namespace {

class FakeInitMessage : public kc::Error::MessageAbs
{
public:
    explicit FakeInitMessage(const std::string& text)
        : MessageAbs(kc::Error::ECL(7), kc::Error::NoECN)
    {
        AddMessage(kc::Error::Language::Default, text);
    }
};

} // namespace

FakeCommunication::~FakeCommunication()
{
    std::deque<std::pair<kc::Core::Completion, bool>> left;
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    if (m_Worker.joinable()) {
        m_Worker.join();
    }
    left.swap(m_Pending);
    for (auto& [completion, outcome] : left) {
        completion(false);
    }
    if (m_Probe) {
        --m_Probe->alive;
        ++m_Probe->destroyed;
    }
}

int FakeCommunication::Init(kc::Core::ConnectionProperties& properties)
{
    properties.Take(FakeDriver::ProbeKey, m_Probe);
    if (m_Probe) {
        ++m_Probe->alive;
        m_Probe->gotPluginManager = m_PluginManager != nullptr;
    }
    std::string text;
    if (properties.Take(FakeDriver::ThrowFromInitKey, text)) {
        throw std::runtime_error(text);
    }
    if (properties.Take(FakeDriver::FailInitKey, text)) {
        return kc::Error::Manager::Instance().Add(std::make_shared<FakeInitMessage>(text));
    }
    properties.Take(FakeDriver::ResultKey, m_Result);
    properties.Take(FakeDriver::EnabledKey, m_Enabled);

    std::lock_guard lock(m_Mutex);
    m_Running = true;
    m_Worker = std::thread([this] { Work(); });
    return 0;
}

void FakeCommunication::SetPluginManager(const std::shared_ptr<kc::Plugin::Manager>& manager)
{
    m_PluginManager = manager;
}

void FakeCommunication::Count()
{
    if (m_Probe) {
        ++m_Probe->calls;
    }
}

bool FakeCommunication::Queue(kc::Core::Completion completion, bool outcome)
{
    Count();
    {
        std::lock_guard lock(m_Mutex);
        if (m_Running && !m_Stopping) {
            if (completion) {
                m_Pending.emplace_back(std::move(completion), outcome);
            }
            m_Wake.notify_one();
            return true;
        }
    }
    if (completion) {
        completion(false);
    }
    return false;
}

void FakeCommunication::Work()
{
    std::unique_lock lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_Stopping || !m_Pending.empty(); });
        if (m_Stopping) {
            return;
        }
        auto [completion, outcome] = std::move(m_Pending.front());
        m_Pending.pop_front();
        lock.unlock();
        completion(outcome);
        lock.lock();
    }
}

bool FakeCommunication::Execute(const kc::Core::Command::Abs&)
{
    Count();
    return m_Result;
}

bool FakeCommunication::PriorityReadSync(const kc::Core::DataList&)
{
    Count();
    return m_Enabled && m_Result;
}

bool FakeCommunication::PriorityReadAsync(const kc::Core::DataList&,
                                          kc::Core::Completion completion)
{
    return Queue(std::move(completion), m_Enabled && m_Result);
}

bool FakeCommunication::PriorityWriteSync(const kc::Core::DataList&)
{
    Count();
    return m_Enabled && m_Result;
}

bool FakeCommunication::PriorityWriteAsync(const kc::Core::DataList&,
                                           kc::Core::Completion completion)
{
    return Queue(std::move(completion), m_Enabled && m_Result);
}

bool FakeCommunication::RegisterTag(const kc::Core::Tag::Special::Base&)
{
    Count();
    return true;
}

bool FakeCommunication::RegisterTag(const kc::Core::AddressedTag&)
{
    Count();
    return true;
}

void FakeCommunication::RegistrationFinished()
{
    Count();
}

bool FakeCommunication::Subscribe(const kc::Core::DataList& subscribe,
                                  const kc::Core::DataList& unsubscribe,
                                  kc::Core::Completion completion)
{
    if (subscribe.empty() && unsubscribe.empty()) {
        Count();
        if (completion) {
            completion(true);
        }
        return true;
    }
    return Queue(std::move(completion), true);
}

bool FakeCommunication::Subscribe(const kc::Core::DataList& list, kc::Core::Completion completion)
{
    return Subscribe(list, {}, std::move(completion));
}

bool FakeCommunication::UnSubscribe(const kc::Core::DataList& list, kc::Core::Completion completion)
{
    return Subscribe({}, list, std::move(completion));
}

bool FakeCommunication::UnSubscribeAll()
{
    Count();
    return true;
}

bool FakeCommunication::isCommunicationEnabled()
{
    Count();
    return m_Enabled;
}

} // namespace Halyard::Test
