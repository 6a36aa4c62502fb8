#include <startup/TagModule.h>

#include <controls/ControlServices.h>
#include <manager/Manager.h>
#include <plc/ControlStatusServices.h>
#include <services/ShutdownHooks.h>
#include <tags/AssignAndSyncWrite.h>
#include <tags/ConnectionStatus.h>
#include <tags/InternalValues.h>
#include <tags/PlcAccess.h>
#include <tags/SlaveSyncer.h>
#include <tags/Subscriptions.h>
#include <tags/SystemValueObservers.h>
#include <tags/SystemValues.h>
#include <tags/TagUsageRegistry.h>
#include <tags/ValueManager.h>

namespace Tag {

std::shared_ptr<SystemValue::Observer::Factory>
FactoryAbs::CreateSystemValueObserverFactory(Runtime&)
{
    return std::make_shared<SystemValue::Observer::FactoryHalyard>();
}

std::shared_ptr<CS::ServiceAbs> FactoryHalyard::CreateControlStatusService()
{
    return std::make_shared<CS::ServiceHalyard>(m_Touch);
}

std::shared_ptr<SystemValueCreatorAbs> FactoryHalyard::CreateSystemValueFactory(Runtime& runtime)
{
    return std::make_shared<SystemValue::FactoryHalyard>(runtime,
                                                         CreateSystemValueObserverFactory(runtime));
}

std::shared_ptr<CS::ServiceAbs> FactoryHalyardDaemon::CreateControlStatusService()
{
    return std::make_shared<CS::ServiceHalyard>(m_Touch);
}

std::shared_ptr<SystemValueCreatorAbs>
FactoryHalyardDaemon::CreateSystemValueFactory(Runtime& runtime)
{
    return std::make_shared<SystemValue::FactoryHalyardDaemon>(
        runtime, CreateSystemValueObserverFactory(runtime), m_UserCount);
}

std::shared_ptr<CS::ServiceAbs> FactoryHWS::CreateControlStatusService()
{
    return std::make_shared<CS::ServiceHWS>(m_Touch);
}

std::shared_ptr<SystemValueCreatorAbs> FactoryHWS::CreateSystemValueFactory(Runtime& runtime)
{
    return std::make_shared<SystemValue::FactoryHWS>(runtime,
                                                     CreateSystemValueObserverFactory(runtime));
}

namespace detail {

ModuleCommon::ModuleCommon(std::shared_ptr<CS::ServiceAbs> service)
    : m_Service(std::move(service)),
      m_ConnectionStatus(std::make_shared<ConnectionStatus>(m_Service.get()))
{
    SystemValue::CreateInternalValues();
}

ModuleCommon::~ModuleCommon()
{
    Tiller::Utility::ShutdownHooks::Instance().RunAll();
    PlcAccess::Instance().GetSlaveSyncer().Shutdown();
    if (m_Service)
        m_Service->ReleaseCommunications();
    // A communication lives as long as a proxy of it: PlcAccess lets go of its record first, so
    // that the manager's end stops the drivers' threads before the state values they write go.
    PlcAccess::Instance().SetNumberOfCommunications(0);
    PlcAccess::Instance().SetCommunicationRecord(nullptr);
    kc::Manager::Instance().FreeLibrariesOnDestruction(false);
    kc::Manager::Destroy();
    ValueManager::Release();
    m_ConnectionStatus.reset();
    m_Service.reset();
    m_TextTable.reset();
}

} // namespace detail

namespace {

void InstallControlsSyncWrite(AssignAndSyncWriteAbs* writer)
{
    Controls::Services services = Controls::GetServices();
    services.syncWrite = writer;
    Controls::SetServices(services);
}

} // namespace

ModuleHalyard::ModuleHalyard(std::shared_ptr<CS::ServiceAbs> service)
    : m_Common(std::move(service)), m_SyncWrite(std::make_shared<AssignAndSyncWriteHalyard>())
{
    TagUsageRegistry::Instance().SetImplementation(std::make_unique<SubscriptionsHalyard>());
    PlcAccess::Instance().SetAssignAndSyncWriteService(m_SyncWrite);
    // The buttons that write at once (momentary bit buttons) go the same way as the keyboards.
    InstallControlsSyncWrite(m_SyncWrite.get());
}

ModuleHalyard::~ModuleHalyard()
{
    if (Controls::GetServices().syncWrite == m_SyncWrite.get())
        InstallControlsSyncWrite(nullptr);
}

void ModuleHalyard::SetTextTable(std::shared_ptr<Tiller::Utility::StringMap> texts)
{
    m_Common.m_TextTable = std::move(texts);
}

std::shared_ptr<CS::ServiceAbs> ModuleHalyard::GetControlStatusService() const
{
    return m_Common.m_Service;
}

std::shared_ptr<ConnectionStatus> ModuleHalyard::GetConnectionStatus() const
{
    return m_Common.m_ConnectionStatus;
}

} // namespace Tag
