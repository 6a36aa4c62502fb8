// One Modbus communication: the driver framework's scheduler over the Modbus client.
#pragma once

#include "Parameters.h"
#include "Policies.h"
#include "SpecialTagBlock.h"
#include "TagTree.h"

#include <core/scheduler/ImplicitWriteObserver.h>
#include <core/scheduler/SchedulerAO.h>
#include <error/ObserverAbs.h>
#include <error/Proxy.h>
#include <manager/CommunicationAbs.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace kc::Driver::Modbus {

class CommunicationImpl final : public kc::Core::CommunicationAbs
{
public:
    using AO = kc::Scheduler::SchedulerAO<Scheduler>;
    using BoolFuture = AO::BoolFuture;
    using WriteObserver = kc::Scheduler::ImplicitWriteObserver<AO>;

    explicit CommunicationImpl(Variant variant);
    ~CommunicationImpl() override;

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
    bool isCommunicationEnabled() override { return m_Enabled.load(); }

    // --- used by the command executor ---
    // A future that holds true at once when nothing changes.
    BoolFuture SetEnabled(bool enabled, uint32_t delaySeconds);
    kc::Error::Proxy& ErrorProxy() { return m_ErrorProxy; }
    SpecialTagBlock& Block() { return m_Block; }
    const Parameters& GetParameters() const { return m_Parameters; }
    AO* GetScheduler() const { return m_Scheduler.get(); }
    ClientAdapter* GetClient() const { return m_Client.get(); }
    // The observer of the data object, or null when it was not registered as writable.
    WriteObserver* FindWriteObserver(DataModel::DataAbs* data);
    // Logs every published error into the file logger; one observer per communication.
    void EnableErrorLog();

private:
    int DoInit(kc::Core::ConnectionProperties& properties);
    bool PriorityRequest(const kc::Core::DataList& list, bool sync, bool read,
                         const kc::Core::Completion& completion);
    std::shared_ptr<TransportCreatorAbs> MakeTransportCreator() const;

    const Variant m_Variant;
    std::atomic<bool> m_Enabled{false};
    Parameters m_Parameters;
    std::shared_ptr<kc::Plugin::Manager> m_ManagerHandle;
    SpecialTagBlock m_Block;
    kc::Error::Proxy m_ErrorProxy;
    std::shared_ptr<kc::Error::ObserverAbs> m_ErrorLog;
    // Its stop ends every wait of the transports it made; the destructor gives it first.
    std::shared_ptr<TransportCreatorAbs> m_TransportCreator;
    std::shared_ptr<ClientAdapter> m_Client;
    std::shared_ptr<AO::RunnerType> m_Runner;
    std::shared_ptr<AO> m_Scheduler;
    // The stations of the registered tags, connected in the background on enabling.
    std::mutex m_StationsMutex;
    std::set<uint8_t> m_Stations;
    std::mutex m_WriteObserversMutex;
    std::unordered_map<DataModel::DataAbs*, std::shared_ptr<WriteObserver>> m_WriteObservers;
};

} // namespace kc::Driver::Modbus
